/*
 * Models the bubble's toolbar as data: specs gives the buttons, control turns a tag into an
 * enabled button, and applied returns the state after a press, from which buttonTitle makes the
 * new titles. layout wraps the same specs into rows, and origin places a toolbar of a given size
 * beside the bubble. The load and save functions go through displayValue and saveKey to one
 * display's row in the bubble shape file. Apart from the constant button table nothing is held
 * here, so the caller keeps the state.
 */
#include "Studio/LiveBubbleToolbar.hpp"

#include "Studio/BubbleShapeStore.hpp"
#include "Studio/BubbleSize.hpp"
#include "Support/StudioFile.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

using LiveBubbleToolbar::Control;

constexpr double rowHeight = 32;
constexpr double gap = 4;
// The sum of the margins at both ends of a row. Buttons start at firstX, 6 points in, which leaves
// 6 points on the right; a change to one constant needs the other changed too.
constexpr double rowStart = 12;
constexpr double firstX = 6;
constexpr double narrowest = 360;

std::string marked(std::string_view title)
{
    return "\u25CF " + std::string(title);
}

std::string markedWhen(bool on, std::string_view title)
{
    return on ? marked(title) : std::string(title);
}

double finiteOr(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

// The returned pointer points into `rows`, which the caller owns for that reason: it must outlive
// every use of the pointer. Null covers unreadable rows, no row for the display and a row without
// the key.
const nlohmann::json* displayValue(std::string_view key, std::uint32_t displayID, const std::filesystem::path& home,
    const FileManager& fileManager, std::optional<std::vector<nlohmann::json>>& rows)
{
    rows = BubbleShapeStore::readRows(BubbleShapeStore::file(home), fileManager);
    if (!rows)
        return nullptr;
    const nlohmann::json* row = BubbleShapeStore::displayRow(*rows, displayID);
    if (!row)
        return nullptr;
    const auto found = row->find(std::string(key));
    return found == row->end() ? nullptr : &*found;
}

std::optional<std::string> saveKey(std::string_view key, const nlohmann::json& value, std::uint32_t displayID,
    const std::filesystem::path& home, FileManager& fileManager)
{
    const auto file = BubbleShapeStore::file(home);
    auto [rows, refused] = BubbleShapeStore::rowsForWrite(file, fileManager);
    // Returning here, before any write, is what leaves a refused file as it was.
    if (refused)
        return std::string(LiveBubbleToolbar::damaged);
    // An existing row gets just this key set and keeps its others. A display without a row gets a
    // new one, started with the standard cutout quality, before the key is set; for
    // "cutout_quality" the given value then replaces that start value.
    if (nlohmann::json* row = BubbleShapeStore::displayRow(rows, displayID)) {
        (*row)[std::string(key)] = value;
    } else {
        nlohmann::json created = BubbleShapeStore::newRow(displayID, CutoutQuality(CutoutQuality::standard).rawValue());
        created[std::string(key)] = value;
        rows.push_back(std::move(created));
    }
    return StudioFile::write(file, nlohmann::json(rows), "The camera bubble could not be saved.", fileManager);
}

} // namespace

const std::array<LiveBubbleToolbar::Spec, 16>& LiveBubbleToolbar::specs()
{
    // The order must match the Control enum, because control uses the tag as an index into this
    // array. Tag 4 gives smaller, and tag 5 gives size, which is turned away as not enabled.
    static const std::array<Spec, 16> all {{
        {Control::circle, 86, true},
        {Control::round, 80, true},
        {Control::square, 90, true},
        {Control::cutout, 92, true},
        {Control::smaller, 28, true},
        {Control::size, 72, false},
        {Control::larger, 28, true},
        {Control::border, 90, true},
        {Control::flip, 72, true},
        {Control::hide, 84, true},
        {Control::quality, 112, true},
        {Control::topLeft, 44, true},
        {Control::topRight, 44, true},
        {Control::bottomLeft, 44, true},
        {Control::bottomRight, 44, true},
        {Control::reset, 72, true},
    }};
    return all;
}

bool LiveBubbleToolbar::shows(bool, bool, bool, bool, bool, StudioLayout, bool, bool)
{
    return false;
}

std::optional<Control> LiveBubbleToolbar::control(std::int64_t tag)
{
    // The range is tested while the tag is still signed; a negative tag cast to size_t would
    // become a huge index.
    if (tag < 0 || tag >= static_cast<std::int64_t>(specs().size()))
        return std::nullopt;
    const Spec& spec = specs()[static_cast<std::size_t>(tag)];
    if (!spec.enabled)
        return std::nullopt;
    return spec.control;
}

// Works on a copy and changes at most one field, so the caller's state stays as it was until it
// adopts the result. Size leaves everything equal, and reset moves the bubble to the same corner
// as bottomRight.
LiveBubbleToolbar::Chrome LiveBubbleToolbar::applied(Control control, const Chrome& chrome)
{
    Chrome next = chrome;
    switch (control) {
    case Control::circle: next.shape = BubbleShape::circle; break;
    case Control::round: next.shape = BubbleShape::roundedSquare; break;
    case Control::square: next.shape = BubbleShape::square; break;
    case Control::cutout: next.shape = BubbleShape::cutout; break;
    case Control::smaller: next.size = BubbleSize::stepped(chrome.size, -BubbleSize::step); break;
    case Control::size: break;
    case Control::larger: next.size = BubbleSize::stepped(chrome.size, BubbleSize::step); break;
    case Control::border: next.border = !chrome.border; break;
    case Control::flip: next.mirrored = !chrome.mirrored; break;
    case Control::hide: next.hidden = !chrome.hidden; break;
    case Control::quality: next.quality = chrome.quality.next(); break;
    case Control::topLeft: next.point = {0, 0}; break;
    case Control::topRight: next.point = {1, 0}; break;
    case Control::bottomLeft: next.point = {0, 1}; break;
    case Control::bottomRight:
    case Control::reset: next.point = {1, 1}; break;
    }
    return next;
}

// A leading dot marks what is on: the current shape, the outline and the flip. The size read-out
// has it at all times, and the hide button reads "Show" with a dot while the camera is hidden. The
// quality has a title of its own only for the cutout shape.
std::string LiveBubbleToolbar::buttonTitle(Control control, const Chrome& chrome)
{
    switch (control) {
    case Control::circle: return markedWhen(chrome.shape == BubbleShape::circle, "Circle");
    case Control::round: return markedWhen(chrome.shape == BubbleShape::roundedSquare, "Round");
    case Control::square: return markedWhen(chrome.shape == BubbleShape::square, "Square");
    case Control::cutout: return markedWhen(chrome.shape == BubbleShape::cutout, "Cutout");
    case Control::smaller: return "\u2212";
    case Control::size: return marked(BubbleSize::percent(chrome.size));
    case Control::larger: return "+";
    case Control::border: return markedWhen(chrome.border, "Outline");
    case Control::flip: return markedWhen(chrome.mirrored, "Flip");
    case Control::hide: return chrome.hidden ? marked("Show") : "Hide";
    case Control::quality:
        return chrome.shape == BubbleShape::cutout ? std::string(chrome.quality.title()) : "No cutout";
    case Control::topLeft: return "TL";
    case Control::topRight: return "TR";
    case Control::bottomLeft: return "BL";
    case Control::bottomRight: return "BR";
    case Control::reset: return "Reset";
    }
    return {};
}

// The views point at string literals and the constant qualityTip, so they stay valid for the whole
// run.
std::string_view LiveBubbleToolbar::accessibilityLabel(Control control)
{
    switch (control) {
    case Control::circle: return "Circle";
    case Control::round: return "Rounded square";
    case Control::square: return "Square";
    case Control::cutout: return "Cut out the person";
    case Control::smaller: return "Smaller";
    case Control::size: return "Bubble size, as a percent of the frame width";
    case Control::larger: return "Larger";
    case Control::border: return "Outline around the bubble";
    case Control::flip: return "Flip the camera picture";
    case Control::hide: return "Hide the camera";
    case Control::quality: return qualityTip;
    case Control::topLeft: return "Snap to the top left";
    case Control::topRight: return "Snap to the top right";
    case Control::bottomLeft: return "Snap to the bottom left";
    case Control::bottomRight: return "Snap to the bottom right";
    case Control::reset: return "Reset position. Size and shape stay.";
    }
    return {};
}

LiveBubbleToolbar::Layout LiveBubbleToolbar::layout(double displayWidth)
{
    // A NaN or infinite width becomes 0 and is then raised to 360, so the narrowest layout is also
    // the fallback.
    const double width = std::max(finiteOr(displayWidth, 0), narrowest);
    std::vector<std::vector<Spec>> rows(1);
    double position = rowStart;
    for (const Spec& spec : specs()) {
        // Wraps when the button and its trailing gap would pass the width, but not in an empty
        // row, so no row is left without a button. At 360 the first three buttons end at 280;
        // cutout would reach 376 and opens the second row. That width gives four rows of 3, 5, 4
        // and 4 buttons, while 1158 points or more hold all sixteen in one.
        if (width < position + spec.width + gap && !rows.back().empty()) {
            rows.emplace_back();
            position = rowStart;
        }
        rows.back().push_back(spec);
        position += spec.width + gap;
    }
    Layout result;
    result.height = static_cast<double>(rows.size()) * rowHeight + 8;
    double widest = 0;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        // y grows upwards, so the first row gets the largest value. Four rows make a height of 136
        // and sit at 104, 72, 40 and 8.
        const double y = result.height - rowHeight - rowHeight * static_cast<double>(index);
        double x = firstX;
        // Starts one gap short because the loop adds a gap after the last button too. The total is
        // then both margins, the buttons and the gaps between them: 338 points for the widest row
        // at a display width of 360.
        double rowWidth = rowStart - gap;
        for (const Spec& spec : rows[index]) {
            result.placed.push_back({spec, x, y});
            x += spec.width + gap;
            rowWidth += spec.width + gap;
        }
        widest = std::max(widest, rowWidth);
    }
    result.width = std::min(widest, width);
    return result;
}

LiveBubbleToolbar::Origin LiveBubbleToolbar::origin(double bubbleX, double bubbleY, double bubbleWidth,
    double bubbleHeight, double toolbarWidth, double toolbarHeight, double displayX, double displayY,
    double displayWidth, double displayHeight)
{
    // Every input is made finite and every size at least 1 before the arithmetic, since a NaN
    // would pass through the comparisons and the clamp. An unusable bubble position falls back to
    // the display's corner, and an unusable display size to the toolbar's own.
    const double screenX = finiteOr(displayX, 0);
    const double screenY = finiteOr(displayY, 0);
    const double x = finiteOr(bubbleX, screenX);
    const double y = finiteOr(bubbleY, screenY);
    const double width = std::max(finiteOr(bubbleWidth, 1), 1.0);
    const double height = std::max(finiteOr(bubbleHeight, 1), 1.0);
    const double barWidth = std::max(finiteOr(toolbarWidth, 1), 1.0);
    const double barHeight = std::max(finiteOr(toolbarHeight, 1), 1.0);
    const double screenWidth = std::max(finiteOr(displayWidth, barWidth), 1.0);
    const double screenHeight = std::max(finiteOr(displayHeight, barHeight), 1.0);

    const double top = y + height;
    // A bubble at (100, 700) of 200 × 200 on a 1440 × 900 display has its top at 900. A toolbar of
    // 338 × 136 does not fit above it, so it goes below at y 564, with x 100 + (200 - 338) / 2 =
    // 31.
    const double placedY = top + barHeight > screenY + screenHeight ? y - barHeight : top;
    const double placedX = x + (width - barWidth) / 2;
    // The inner max keeps the upper bound from falling under the lower one, which std::clamp does
    // not allow. A toolbar larger than the display is therefore placed at the display's left or
    // lower edge.
    return {std::clamp(placedX, screenX, std::max(screenX, screenX + screenWidth - barWidth)),
        std::clamp(placedY, screenY, std::max(screenY, screenY + screenHeight - barHeight))};
}

bool LiveBubbleToolbar::pressIsClick(double distance)
{
    return std::isfinite(distance) && distance <= clickSlop;
}

// Exactly 4 points is still a click and no drag, so one finite distance is never both. Movement
// that is not finite is neither.
bool LiveBubbleToolbar::reportsDrag(double dx, double dy)
{
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return false;
    return std::hypot(dx, dy) > clickSlop;
}

// The leaving paint has no influence; zoom and pan do not carry over from the old shape.
BubbleShapeLook::Paint LiveBubbleToolbar::adoptedPaint(const BubbleShapeLook::Paint&,
    const BubbleShapeLook::Paint& arriving)
{
    return BubbleShapeLook::clamp(arriving);
}

CutoutQuality LiveBubbleToolbar::loadQuality(std::uint32_t displayID, const std::filesystem::path& home,
    const FileManager& fileManager)
{
    std::optional<std::vector<nlohmann::json>> rows;
    const nlohmann::json* value = displayValue("cutout_quality", displayID, home, fileManager, rows);
    if (!value || !value->is_string())
        return CutoutQuality::standard;
    // Text that parse does not know is treated like a missing value and gives the standard
    // quality.
    return CutoutQuality::parse(value->get<std::string>()).value_or(CutoutQuality::standard);
}

bool LiveBubbleToolbar::loadHidden(std::uint32_t displayID, const std::filesystem::path& home,
    const FileManager& fileManager)
{
    std::optional<std::vector<nlohmann::json>> rows;
    // `rows` is declared first so that the JSON value is still alive while flag reads it.
    return BubbleShapeStore::flag(displayValue("hidden", displayID, home, fileManager, rows)).value_or(false);
}

std::optional<std::string> LiveBubbleToolbar::saveQuality(CutoutQuality quality, std::uint32_t displayID,
    const std::filesystem::path& home, FileManager& fileManager)
{
    return saveKey("cutout_quality", std::string(quality.rawValue()), displayID, home, fileManager);
}

std::optional<std::string> LiveBubbleToolbar::saveHidden(bool hidden, std::uint32_t displayID,
    const std::filesystem::path& home, FileManager& fileManager)
{
    return saveKey("hidden", hidden, displayID, home, fileManager);
}

} // namespace ostrel
