// The camera bubble's look: shape, size, outline, background and the per-shape picture paint,
// with the publishing into the focused compositor and the outline store. A command that needs a
// focused studio does nothing without one; a busy studio (recording or live) refuses silently,
// except for the size, which is still remembered.
#include "Controllers/BubbleController.hpp"

#include "Controllers/WindowRegistry.hpp"

#include "Capture/DisplayPreview.hpp"
#include "Capture/SourceBoard.hpp"
#include "Composite/BackgroundLibrary.hpp"
#include "Composite/Compositor.hpp"
#include "Composite/CutoutMath.hpp"
#include "Studio/BubbleShapeBook.hpp"
#include "Studio/BubbleShapeStore.hpp"
#include "Studio/BubbleSize.hpp"
#include "Studio/BubbleSizeStore.hpp"
#include "Studio/LookSetup.hpp"
#include "Support/FileManager.hpp"
#include "Support/StoredFile.hpp"

#include <fmt/format.h>

#include <cmath>
#include <exception>
#include <utility>

namespace ostrel {

namespace {

// Two size fractions closer than this count as equal when a shape change finds no screen to
// measure on.
constexpr double sameSize = 0.000001;

// Brings a colour text into one spelling, so colours can be compared as strings: channels 255, 0
// and 128 become "#FF0080".
std::string hexColor(std::string_view text)
{
    const auto rgb = CutoutMath::outlineRGB(text);
    return fmt::format("#{:02X}{:02X}{:02X}", rgb[0], rgb[1], rgb[2]);
}

} // namespace

BubbleController::BubbleController(Studio studio, bool rememberLayouts, QObject* parent)
    : StudioConcern(parent)
    , m_studio(std::move(studio))
    , m_rememberBubbleLayouts(rememberLayouts)
{
}

void BubbleController::noteChange(DisplayPreview& preview)
{
    preview.noteStudioChanged();
    bump();
}

// Turns a width in points into a share of the screen's logical width: 320 points on a screen 1600
// wide give 0.2, which is then clamped. Points that are zero, negative or not finite stand for the
// standard size. A screen of width zero makes the division non-finite, and that too ends at the
// standard size.
double BubbleController::fractionFromPoints(double points, const BubbleScreen& screen)
{
    const double width = static_cast<double>(screen.logicalWidth);
    const double chosen = std::isfinite(points) && points > 0 ? points : BubbleSize::standard * width;
    const double fraction = chosen / width;
    if (!std::isfinite(fraction))
        return BubbleSize::standard;
    return BubbleSize::clamp(fraction);
}

// The way back from fractionFromPoints, without its clamp: 0.2 of a screen 1600 wide is 320
// points. A fraction that is not finite counts as the standard one.
double BubbleController::sizePoints(double fraction, const BubbleScreen& screen)
{
    return (std::isfinite(fraction) ? fraction : BubbleSize::standard) * static_cast<double>(screen.logicalWidth);
}

void BubbleController::publishBubbleShape()
{
    const auto studio = m_studio.windows.current();
    if (!studio || isBusy(studio->preview->compositor()))
        return;
    Compositor& compositor = studio->preview->compositor();
    compositor.setBubbleShape(m_bubbleShape);
    compositor.setCutoutQuality(m_cutoutQuality);
}

void BubbleController::publishBubbleSize()
{
    const auto studio = m_studio.windows.current();
    if (!studio || isBusy(studio->preview->compositor()))
        return;
    studio->preview->compositor().setBubbleSize(m_bubbleSize, /*keepsPoints=*/true);
}

// Border, colour, width and background travel together in the compositor's cutout look. The look
// is read first and only these four fields are replaced, so the feather, edge, threshold and
// shadow set by publishShapeLook survive. When all four already match, nothing is sent.
void BubbleController::publishBubbleBorder()
{
    const auto studio = m_studio.windows.current();
    if (!studio || isBusy(studio->preview->compositor()))
        return;
    Compositor& compositor = studio->preview->compositor();
    CutoutLook look = compositor.cutoutLook();
    const std::string color = hexColor(m_outlineColor);
    if (look.border == m_bubbleBorder && look.outlineColor == color && look.outlineWidth == m_outlineWidth
        && look.background == m_background)
        return;
    look.border = m_bubbleBorder;
    look.outlineColor = color;
    look.outlineWidth = m_outlineWidth;
    look.background = m_background;
    compositor.setCutout(look);
}

// Sends the paint every time, but the cutout fields only when asked to, or when this compositor is
// not the one served last and the shape remembers its size. The previous compositor is kept for
// comparing addresses and is not dereferenced here.
void BubbleController::publishShapeLook(bool cutoutFields)
{
    const auto studio = m_studio.windows.current();
    if (!studio || isBusy(studio->preview->compositor()))
        return;
    Compositor& compositor = studio->preview->compositor();
    const Compositor* previous = m_lookCompositor;
    compositor.setShapePaint(m_bubbleLook);
    m_lookCompositor = &compositor;
    // A compositor that has not had this look yet also needs its cutout fields.
    if (!cutoutFields && (previous == &compositor || !m_bubbleShape.remembersItsSize()))
        return;
    CutoutLook look = compositor.cutoutLook();
    if (look.feather == m_bubbleLook.feather && look.featherOpacity == m_bubbleLook.featherOpacity
        && look.edge == m_bubbleLook.edge && look.threshold == m_bubbleLook.threshold
        && look.shadow == m_bubbleLook.shadow)
        return;
    // The counterpart of publishBubbleBorder: it replaces these five fields and leaves border,
    // outline and background as the compositor has them.
    look.feather = m_bubbleLook.feather;
    look.featherOpacity = m_bubbleLook.featherOpacity;
    look.edge = m_bubbleLook.edge;
    look.threshold = m_bubbleLook.threshold;
    look.shadow = m_bubbleLook.shadow;
    compositor.setCutout(look);
}

// Writes the current shape's outline, background, size and border to the shape book. A failure
// becomes the bubble message and does not undo what is already on screen.
void BubbleController::storeOutline(const std::filesystem::path& home)
{
    try {
        BubbleShapeBook::remember(m_bubbleShape, m_bubbleSize, m_bubbleBorder, m_studio.windows.studioDisplayID(), home,
            FileManager::standard(), m_outlineColor, m_outlineWidth, m_background);
        setText(m_bubbleMessage, "");
    } catch (const std::exception& error) {
        setText(m_bubbleMessage, StoredFile::failure(error));
    }
}

// Switches shape in a fixed order: store what belongs to the old shape, read what the new one had,
// save the choice, and only then change members and compositor. Asking for the shape already in
// use does nothing.
void BubbleController::setBubbleShape(BubbleShape shape, const std::filesystem::path& home)
{
    const auto studio = m_studio.windows.current();
    if (!studio || isBusy(studio->preview->compositor()) || shape == m_bubbleShape)
        return;
    Compositor& compositor = studio->preview->compositor();
    FileManager& files = FileManager::standard();
    const BubbleShape old = m_bubbleShape;
    const std::uint32_t display = m_studio.windows.studioDisplayID();
    const std::optional<BubbleScreen> screen = bubbleScreen(display, *studio->sources);

    if (old.remembersItsSize()) {
        // The compositor's own point size is preferred. Without one it is worked out from the
        // fraction, so 0.2 on a screen 1600 wide is saved as 320. With neither points nor a
        // screen, nothing is saved for the old shape.
        double points = compositor.bubblePointSize();
        if (points <= 0 && screen)
            points = sizePoints(m_bubbleSize, *screen);
        if (points > 0 || screen) {
            try {
                BubbleSizeStore::saveLookPoints(old, points, home, files);
            } catch (const std::exception&) {
                // Losing the old shape's size in points only costs its size next time.
            }
        }
    }
    double size = m_bubbleSize;
    bool border = m_bubbleBorder;
    // Everything that can refuse the switch happens here, while the members still describe the old
    // shape. If reading or saving throws, the method leaves with the shape, paint and outline as
    // they were and only the message changed.
    try {
        BubbleShapeBook::remember(old, m_bubbleSize, m_bubbleBorder, display, home, files);
        size = BubbleShapeBook::size(shape, m_bubbleSize, home, files);
        border = BubbleShapeBook::border(shape, m_bubbleBorder, home, files);
        BubbleShapeStore::save(shape, display, home, files);
    } catch (const std::exception& error) {
        setText(m_bubbleMessage, StoredFile::failure(error));
        return;
    }

    // Has to come before the calls below: placeBubblePoints, setBubbleSize and setBubbleBorder
    // store under m_bubbleShape, and would otherwise write the new shape's values under the old
    // one.
    assign(m_bubbleShape, shape);
    publishBubbleShape();
    assign(m_bubbleLook, BubbleShapeBook::paint(shape, BubbleShapeLook::standard(shape), home, files));
    publishShapeLook(/*cutoutFields=*/true);
    setText(m_bubbleMessage, "");

    // Without a screen, points cannot be converted, so only the fraction is applied, and only if
    // it really differs: 0.2 against 0.2000001 is left alone.
    if (!screen) {
        if (std::abs(size - m_bubbleSize) >= sameSize)
            setBubbleSize(size, home);
    } else {
        // Points remembered for the shape win over its fraction, so the bubble keeps its width
        // when the screen differs: 320 points are 0.2 of a screen 1600 wide but 0.25 of one 1280
        // wide.
        placeBubblePoints(*studio,
            BubbleSizeStore::loadLookPoints(shape, home, files).value_or(sizePoints(size, *screen)), *screen, home);
    }

    assign(m_outlineColor, BubbleShapeBook::outlineColor(shape, home, files));
    assign(m_outlineWidth, BubbleShapeBook::outlineWidth(shape, home, files));
    assign(m_background, BubbleShapeBook::background(shape, home, files));
    setText(m_backgroundImportProblem, "");
    // setBubbleBorder returns at once when the border is unchanged, so the colour, width and
    // background just read have to be published from here. In the other case it publishes all four
    // itself.
    if (border == m_bubbleBorder) {
        publishBubbleBorder();
        bump();
        return;
    }
    setBubbleBorder(border, home);
}

// Applies a width in points to the given studio and then saves it. A failed save leaves the bubble
// at its new size.
void BubbleController::placeBubblePoints(const WindowStudio& studio, double points, const BubbleScreen& screen,
    const std::filesystem::path& home)
{
    Compositor& compositor = studio.preview->compositor();
    const double fraction = fractionFromPoints(points, screen);
    compositor.setBubbleSize(fraction, /*keepsPoints=*/true);
    // The last argument is the screen's width in pixels: a logical width of 1600 at scale 2 gives
    // 3200.
    compositor.setBubblePoints(points, screen.scale, screen.logicalWidth * screen.scale);
    // The member describes the focused studio, so it takes the new fraction only if this studio
    // still has the focus.
    const auto still = m_studio.windows.current();
    if (still && still->preview == studio.preview)
        assign(m_bubbleSize, fraction);
    FileManager& files = FileManager::standard();
    try {
        // A shape that remembers its size keeps the points under its own name, and the shared
        // record is saved with the fraction and no new points. For other shapes the points go into
        // the shared record itself.
        if (m_bubbleShape.remembersItsSize()) {
            BubbleSizeStore::saveLookPoints(m_bubbleShape, points, home, files);
            BubbleSizeStore::save(fraction, screen.id, home, std::nullopt, /*keepPoints=*/true, files);
        } else {
            BubbleSizeStore::save(fraction, screen.id, home, points, /*keepPoints=*/false, files);
        }
    } catch (const std::exception&) {
        // The size applies now; only its memory for the next start is lost.
    }
}

// Split in two so that a size can be applied without touching the disk. Storing follows only when
// resizeBubble reports a change made with a studio in focus.
void BubbleController::setBubbleSize(double size, const std::filesystem::path& home)
{
    if (resizeBubble(size))
        storeBubbleSize(home);
}

bool BubbleController::resizeBubble(double size)
{
    if (!std::isfinite(size)) {
        setText(m_bubbleMessage, std::string(BubbleSize::finite));
        return false;
    }
    // Clamping comes before the comparison, so pushing on past a limit gives the same fraction
    // again and counts as no change.
    const double fraction = BubbleSize::clamp(size);
    if (fraction == m_bubbleSize)
        return false;
    assign(m_bubbleSize, fraction);
    const auto studio = m_studio.windows.current();
    // The new fraction stays in the member, but false tells the caller that there is no studio to
    // store it for.
    if (!studio)
        return false;
    Compositor& compositor = studio->preview->compositor();
    // A busy compositor is left untouched, yet the result is still true, so setBubbleSize goes on
    // to store the size.
    if (!isBusy(compositor)) {
        const std::optional<BubbleScreen> screen = bubbleScreen(m_studio.windows.studioDisplayID(), *studio->sources);
        if (screen) {
            compositor.setBubbleSize(fraction, /*keepsPoints=*/true);
            compositor.setBubblePoints(fraction * static_cast<double>(screen->logicalWidth), screen->scale,
                screen->logicalWidth * screen->scale);
        } else {
            compositor.setBubbleSize(fraction, /*keepsPoints=*/false);
        }
    }
    return true;
}

// Saves the member as it stands, whatever resizeBubble did with the compositor. Success clears the
// bubble message, failure fills it, and both end in bump().
void BubbleController::storeBubbleSize(const std::filesystem::path& home)
{
    const auto studio = m_studio.windows.current();
    if (!studio)
        return;
    const double fraction = m_bubbleSize;
    FileManager& files = FileManager::standard();
    const bool busy = isBusy(studio->preview->compositor());
    const std::uint32_t display = m_studio.windows.studioDisplayID();
    const std::optional<BubbleScreen> screen = bubbleScreen(display, *studio->sources);
    const double points = screen ? fraction * static_cast<double>(screen->logicalWidth) : 0;
    try {
        // While the studio is busy, or with no screen to measure on, only the fraction is saved.
        // This branch also keeps the placeholder 0 points from ever being written.
        if (busy || !screen) {
            BubbleSizeStore::save(fraction, display, home, std::nullopt, /*keepPoints=*/busy, files);
        } else if (m_bubbleShape.remembersItsSize()) {
            BubbleSizeStore::saveLookPoints(m_bubbleShape, points, home, files);
            BubbleSizeStore::save(fraction, screen->id, home, std::nullopt, /*keepPoints=*/true, files);
        } else {
            BubbleSizeStore::save(fraction, screen->id, home, points, /*keepPoints=*/false, files);
        }
        setText(m_bubbleMessage, "");
    } catch (const std::exception& error) {
        setText(m_bubbleMessage, StoredFile::failure(error));
    }
    bump();
}

// Edits a copy of the paint, clamps it as a whole and compares it with the current one, so a value
// beyond its limit changes nothing once the field sits at that limit. The new paint is applied for
// every shape, but written to the shape book only for those that remember their size.
void BubbleController::setShapeField(BubbleShapeLook::Field field, double value, const std::filesystem::path& home)
{
    const auto studio = m_studio.windows.current();
    if (!studio || isBusy(studio->preview->compositor()))
        return;
    BubbleShapeLook::Paint paint = m_bubbleLook;
    switch (field) {
    case BubbleShapeLook::Field::crop: paint.crop = value; break;
    case BubbleShapeLook::Field::scale: paint.scale = value; break;
    case BubbleShapeLook::Field::panX: paint.panX = value; break;
    case BubbleShapeLook::Field::panY: paint.panY = value; break;
    case BubbleShapeLook::Field::radius: paint.radius = value; break;
    case BubbleShapeLook::Field::feather: paint.feather = value; break;
    case BubbleShapeLook::Field::featherOpacity: paint.featherOpacity = value; break;
    case BubbleShapeLook::Field::edge: paint.edge = value; break;
    case BubbleShapeLook::Field::threshold: paint.threshold = value; break;
    // The one yes-or-no field arrives as a number like the others: 0.5 and above switch the shadow
    // on, 0.4 leaves it off.
    case BubbleShapeLook::Field::shadow: paint.shadow = value >= 0.5; break;
    }
    paint = BubbleShapeLook::clamp(paint);
    if (paint == m_bubbleLook)
        return;
    assign(m_bubbleLook, paint);
    publishShapeLook(/*cutoutFields=*/true);
    if (m_bubbleShape.remembersItsSize()) {
        try {
            BubbleShapeBook::save(m_bubbleShape, m_bubbleLook, m_bubbleSize, m_bubbleBorder, m_studio.windows.studioDisplayID(), home,
                FileManager::standard());
            setText(m_bubbleMessage, "");
        } catch (const std::exception& error) {
            setText(m_bubbleMessage, StoredFile::failure(error));
        }
    }
    noteChange(*studio->preview);
}

// The border is stored twice: as the current setting for the display, and in the shape book, from
// which setBubbleShape reads it when this shape is chosen again.
void BubbleController::setBubbleBorder(bool on, const std::filesystem::path& home)
{
    const auto studio = m_studio.windows.current();
    if (!studio || isBusy(studio->preview->compositor()) || on == m_bubbleBorder)
        return;
    assign(m_bubbleBorder, on);
    publishBubbleBorder();
    const std::uint32_t display = m_studio.windows.studioDisplayID();
    try {
        BubbleShapeStore::saveBorder(on, display, home, FileManager::standard());
        BubbleShapeBook::remember(m_bubbleShape, m_bubbleSize, on, display, home, FileManager::standard(),
            m_outlineColor, m_outlineWidth, m_background);
        setText(m_bubbleMessage, "");
    } catch (const std::exception& error) {
        setText(m_bubbleMessage, StoredFile::failure(error));
    }
    noteChange(*studio->preview);
}

void BubbleController::setOutlineColor(const std::string& text, const std::filesystem::path& home)
{
    const auto studio = m_studio.windows.current();
    if (!studio || isBusy(studio->preview->compositor()))
        return;
    // Normalised before the comparison, so another spelling of the colour in use is not taken for
    // a change and writes nothing.
    std::string color = hexColor(text);
    if (color == m_outlineColor)
        return;
    assign(m_outlineColor, std::move(color));
    publishBubbleBorder();
    storeOutline(home);
    noteChange(*studio->preview);
}

void BubbleController::setOutlineWidth(double width, const std::filesystem::path& home)
{
    const auto studio = m_studio.windows.current();
    if (!studio || isBusy(studio->preview->compositor()))
        return;
    // 40 becomes 32 and -3 becomes 0. A width that is not finite, even positive infinity, becomes
    // 0 and not the upper limit.
    const double clamped = std::isfinite(width) ? std::clamp(width, 0.0, 32.0) : 0.0;
    if (clamped == m_outlineWidth)
        return;
    assign(m_outlineWidth, clamped);
    publishBubbleBorder();
    storeOutline(home);
    noteChange(*studio->preview);
}

void BubbleController::setBackground(const CameraBackground& background, const std::filesystem::path& home)
{
    const auto studio = m_studio.windows.current();
    if (!studio || isBusy(studio->preview->compositor()))
        return;
    // The background is fitted to the shape in use, so a caller that changes both has to set the
    // shape first.
    assign(m_background, background.forShape(m_bubbleShape));
    setText(m_backgroundImportProblem, "");
    publishBubbleBorder();
    storeOutline(home);
    noteChange(*studio->preview);
}

// A cutout bubble takes no imported picture. If the import throws, the present background stays
// and the reason is kept for backgroundProblem(); on success setBackground clears that reason
// again.
void BubbleController::importBackground(const std::filesystem::path& file, const std::filesystem::path& home)
{
    const auto studio = m_studio.windows.current();
    if (!studio || isBusy(studio->preview->compositor()) || m_bubbleShape == BubbleShape::cutout)
        return;
    std::string id;
    try {
        id = BackgroundLibrary(home).importImage(file);
    } catch (const std::exception& error) {
        setText(m_backgroundImportProblem, StoredFile::failure(error));
        bump();
        return;
    }
    setBackground(CameraBackground::replaced(std::move(id)), home);
}

// A failed import comes first, and hides a problem of the compositor until a background is set or
// the shape changes.
std::string BubbleController::backgroundProblem() const
{
    if (!m_backgroundImportProblem.empty())
        return m_backgroundImportProblem;
    if (const auto studio = m_studio.windows.current())
        return studio->preview->compositor().backgroundProblem();
    return {};
}

void BubbleController::applyLook(const LookSetup& setup, const std::filesystem::path& home)
{
    // Read before the shape below can bring its own size and border from the shape book.
    const double size = setup.bubbleSize.value_or(m_bubbleSize);
    const bool border = setup.bubbleBorder.value_or(m_bubbleBorder);
    if (setup.outlineColor)
        assign(m_outlineColor, *setup.outlineColor);
    if (setup.outlineWidth)
        assign(m_outlineWidth, *setup.outlineWidth);
    if (setup.bubbleShape)
        setBubbleShape(*setup.bubbleShape, home);
    // Follows the shape, because setBackground fits the background to whichever shape is current.
    setBackground(setup.background, home);
    setBubbleSize(size, home);
    setBubbleBorder(border, home);
    publishBubbleBorder();
    // setBackground has already stored once, with the size and border of that moment. Storing
    // again puts the final ones into the shape book.
    storeOutline(home);
}

} // namespace ostrel
