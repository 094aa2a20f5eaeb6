/*
 * Converts between the catalog's loosely typed JSON rows and the studio's typed presets. Reading
 * is forgiving: list() hands each row to record(), which gathers devices, screens and setup, and a
 * field of the wrong type becomes a default or stays unset without costing the rest of the row.
 * Writing changes an existing row key by key, so unrelated top-level keys survive. Both directions
 * use the same cleaning functions for device names, device ids and screens, and no state is kept
 * between calls.
 */
#include "Studio/StudioPresetEditDetail.hpp"

#include "Home/StudioPresetError.hpp"
#include "Library/LibraryDesk.hpp"
#include "Library/LibraryRules.hpp"
#include "Studio/BubbleSize.hpp"
#include "Studio/NameBook.hpp"
#include "Studio/SmartFollow.hpp"
#include "Studio/StudioPresetEdit.hpp"
#include "Support/JSONFile.hpp"
#include "Support/Text.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ostrel {

namespace {

constexpr double outlineWidest = 32;

// The integer part of a finite number within the 64-bit range, as the row's numbers are counted.
std::optional<std::int64_t> integerValue(const nlohmann::json* value)
{
    // nlohmann reports unsigned values as integers too, so the two kinds are told apart here. Both
    // integer branches avoid double, which cannot hold every integer above 2^53 exactly.
    if (value && value->is_number_integer() && !value->is_number_unsigned())
        return value->get<std::int64_t>();
    if (value && value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        // A value above the signed maximum has no counterpart in the result type, so it counts as
        // no integer.
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(number);
    }
    const auto number = detail::number(value);
    // Casting a double outside the 64-bit range is undefined behaviour; 9.2e18 lies just under
    // 2^63, so whatever passes fits. The fraction is then cut toward zero: 29.97 gives 29.
    if (!number || !std::isfinite(*number) || std::fabs(*number) >= 9.2e18)
        return std::nullopt;
    return static_cast<std::int64_t>(std::trunc(*number));
}

// The fit decides whether there is a frame at all: without a known one the whole object is
// dropped, while an unknown crop merely falls back to center.
std::optional<FramePicture> frame(const nlohmann::json* value)
{
    if (!value || !value->is_object())
        return std::nullopt;
    const auto fit = frameFitFromRawValue(detail::token(member(*value, "fit")));
    if (!fit)
        return std::nullopt;
    FramePicture picture;
    picture.fit = *fit;
    const std::string crop = detail::token(member(*value, "crop"));
    picture.crop = crop == "top" ? FillCrop::top : crop == "left" ? FillCrop::left : FillCrop::center;
    picture.aspect = fillAspectFromStored(detail::token(member(*value, "aspect")));
    return picture;
}

std::optional<std::string> text(const nlohmann::json* value)
{
    if (value && value->is_string())
        return value->get<std::string>();
    return std::nullopt;
}

// std::clamp lets a NaN straight through, so the callers that clamp take their numbers from here.
std::optional<double> finiteNumber(const nlohmann::json* value)
{
    const auto found = detail::number(value);
    if (!found || !std::isfinite(*found))
        return std::nullopt;
    return found;
}

// Each key stands alone, so a bad size does not cost the shape or the outline. The background
// differs: once the row has a bubble object, it is built even when its three keys are absent.
void readBubble(const nlohmann::json* bubble, LookSetup& setup)
{
    if (!bubble || !bubble->is_object())
        return;
    if (const auto shape = text(member(*bubble, "shape")))
        setup.bubbleShape = BubbleShape::parse(*shape);
    if (const auto size = finiteNumber(member(*bubble, "size")))
        setup.bubbleSize = std::clamp(*size, BubbleSize::floor, BubbleSize::ceiling);
    setup.background = CameraBackground(text(member(*bubble, "backgroundMode")),
        detail::number(member(*bubble, "backgroundBlur")), text(member(*bubble, "backgroundImage")));
    setup.bubbleBorder = detail::flag(member(*bubble, "border"));
    // Accepted are texts that start with # and have seven graphemes, such as #1A2B3C; #FFF has
    // four and leaves the colour unset.
    if (const auto color = text(member(*bubble, "outlineColor")); color && color->rfind('#', 0) == 0
        && graphemeCount(*color) == 7)
        setup.outlineColor = color;
    if (const auto width = finiteNumber(member(*bubble, "outlineWidth")))
        setup.outlineWidth = std::clamp(*width, 0.0, outlineWidest);
}

// A pick is recognised by exact equality with its long edge, the number writeSetup() stores; a
// value that matches none leaves the output unset.
std::optional<OutputPick> output(const nlohmann::json* value)
{
    const auto edge = integerValue(value);
    if (!edge)
        return std::nullopt;
    for (const OutputPick pick : OutputPicks::allCases) {
        if (OutputPicks::longEdge(pick) == *edge)
            return pick;
    }
    return std::nullopt;
}

void writeBubble(nlohmann::json& row, const LookSetup& setup)
{
    const auto* stored = member(row, "bubble");
    const bool storedBackground = stored && stored->is_object() && stored->contains("backgroundMode");
    // A setup that leaves the bubble alone normally adds no bubble key. If the row already stores
    // a background mode, the function goes on, because otherwise the old background would stay in
    // the row after the setup has dropped it.
    if (setup.leavesBubbleAlone() && !storedBackground)
        return;
    nlohmann::json bubble = stored && stored->is_object() ? *stored : nlohmann::json::object();
    if (setup.bubbleShape)
        bubble["shape"] = std::string(setup.bubbleShape->rawValue());
    if (setup.bubbleSize && std::isfinite(*setup.bubbleSize))
        bubble["size"] = std::clamp(*setup.bubbleSize, BubbleSize::floor, BubbleSize::ceiling);
    if (setup.bubbleBorder)
        bubble["border"] = *setup.bubbleBorder;
    if (setup.outlineColor)
        bubble["outlineColor"] = *setup.outlineColor;
    if (setup.outlineWidth && std::isfinite(*setup.outlineWidth))
        bubble["outlineWidth"] = *setup.outlineWidth;
    bubble["backgroundMode"] = std::string(setup.background.mode());
    bubble["backgroundBlur"] = setup.background.strength();
    bubble["backgroundImage"] = setup.background.imageID();
    row["bubble"] = std::move(bubble);
}

} // namespace

std::optional<std::string> detail::presetString(const nlohmann::json* value)
{
    return LibraryRules::string(value);
}

std::string detail::storedText(const nlohmann::json* value, std::string_view fallback)
{
    std::string found = trimmed(presetString(value).value_or(""));
    return found.empty() ? std::string(fallback) : found;
}

std::string detail::token(const nlohmann::json* value)
{
    if (!value || !value->is_string())
        return {};
    return lowercased(trimmed(value->get<std::string>()));
}

std::optional<double> detail::number(const nlohmann::json* value)
{
    if (!value || !value->is_number())
        return std::nullopt;
    return value->get<double>();
}

std::optional<bool> detail::flag(const nlohmann::json* value)
{
    if (!value || !value->is_boolean())
        return std::nullopt;
    return value->get<bool>();
}

std::string detail::presetName(std::string_view name)
{
    std::string checked = trimmed(name);
    if (checked.empty())
        throw StudioPresetError("a preset needs a name");
    // The count is in code points after trimming, not bytes: forty two-byte letters take 80 bytes
    // and still pass. Control characters and malformed UTF-8 are turned away with the same message
    // as an overlong name.
    if (scalarCount(checked) > 40 || hasControlCharacter(checked))
        throw StudioPresetError("a preset name is at most 40 letters");
    return checked;
}

nlohmann::json detail::presetRows(const nlohmann::json& catalog)
{
    const auto* rows = member(catalog, "presets");
    if (!rows)
        return nlohmann::json::array();
    // list() reads the same value as an empty list; throwing here keeps a caller from mistaking it
    // for a catalog without presets.
    if (!rows->is_array())
        throw StudioPresetError(LibraryDesk::damagedCatalog);
    return *rows;
}

bool detail::isRow(const nlohmann::json& element, std::string_view id)
{
    // An element without a usable id gives an empty optional, which equals no id, not even an
    // empty one.
    return element.is_object() && presetString(member(element, "id")) == id;
}

// The position counts every element of the raw list, including those record() rejects, so it can
// differ from the position in list().presets. With duplicate ids the first row wins.
std::optional<std::size_t> detail::index(std::string_view id, const nlohmann::json& rows)
{
    for (std::size_t position = 0; position < rows.size(); ++position) {
        if (isRow(rows[position], id))
            return position;
    }
    return std::nullopt;
}

StudioPresetList detail::list(const nlohmann::json& catalog)
{
    StudioPresetList result;
    if (const auto* rows = member(catalog, "presets"); rows && rows->is_array()) {
        for (const auto& row : *rows) {
            if (auto preset = record(row))
                result.presets.push_back(std::move(*preset));
        }
    }
    result.activeID = presetString(member(catalog, "active_preset")).value_or("");
    return result;
}

std::optional<StudioPresetRecord> detail::record(const nlohmann::json& row)
{
    if (!row.is_object())
        return std::nullopt;
    StudioPresetRecord preset;
    preset.id = presetString(member(row, "id")).value_or("");
    if (preset.id.empty())
        return std::nullopt;
    preset.name = presetString(member(row, "name")).value_or("");
    preset.layout = storedText(member(row, "layout"), "pip");
    preset.scene = storedText(member(row, "scene"), "screen");
    preset.displayNames = displayNames(row);
    auto camera = presetString(member(row, "cameraId"));
    // The second spelling is read only when the first key gives no text at all; an empty text
    // under cameraId already ends the lookup.
    if (!camera)
        camera = presetString(member(row, "camera_id"));
    preset.cameraID = StudioPresetEdit::deviceID(camera.value_or(""));
    preset.microphoneIDs = microphoneIDs(row);
    if (const auto* screens = member(row, "displays"); screens && screens->is_array())
        preset.smartScreens = screenIDs(*screens);
    preset.setup = setup(row);
    return preset;
}

std::map<std::string, std::string> detail::displayNames(const nlohmann::json& row)
{
    const auto* names = member(row, "displayNames");
    // The second spelling is tried only when the first holds no object, so the two are never
    // merged. microphoneIDs() chooses between its two keys in the same way.
    if (!names || !names->is_object())
        names = member(row, "display_names");
    std::map<std::string, std::string> texts;
    if (!names || !names->is_object())
        return texts;
    for (const auto& [key, name] : names->items()) {
        if (name.is_string())
            texts[key] = name.get<std::string>();
    }
    return StudioPresetEdit::sanitizedDisplayNames(texts);
}

std::vector<std::string> detail::microphoneIDs(const nlohmann::json& row)
{
    const auto* list = member(row, "microphoneIds");
    if (!list || !list->is_array())
        list = member(row, "microphone_ids");
    std::vector<std::string> ids;
    if (!list || !list->is_array())
        return ids;
    for (const auto& element : *list) {
        // Booleans count as the numbers 1 and 0 here, as older rows stored them.
        if (element.is_boolean())
            ids.push_back(element.get<bool>() ? "1" : "0");
        else if (auto id = presetString(&element))
            ids.push_back(std::move(*id));
    }
    return StudioPresetEdit::deviceIDs(ids);
}

std::vector<std::uint32_t> detail::screenIDs(const nlohmann::json& list)
{
    std::vector<std::uint32_t> ids;
    if (!list.is_array())
        return ids;
    for (const auto& element : list) {
        const auto id = integerValue(&element);
        // The range is checked on the 64-bit value before narrowing; otherwise 4294967297 would
        // wrap to 1 and pass for a real screen. As a trace, [3, 3, 0, 2.9] becomes 3, 3, 2, and
        // eligible() then drops the repeat.
        if (id && *id >= 1 && *id <= std::numeric_limits<std::uint32_t>::max())
            ids.push_back(static_cast<std::uint32_t>(*id));
    }
    return SmartFollow::eligible(ids);
}

LookSetup detail::setup(const nlohmann::json& row)
{
    LookSetup setup;
    setup.frame = frame(member(row, "frame"));
    readBubble(member(row, "bubble"), setup);
    setup.showsCursor = flag(member(row, "showCursor"));
    setup.systemAudio = flag(member(row, "systemAudio"));
    setup.micNoiseReduction = flag(member(row, "micNoiseReduction"));
    setup.output = output(member(row, "longEdge"));
    // The rate goes through integerValue(), so 29.97 reaches fromFPS() as 29; zero and negative
    // values never get there.
    if (const auto fps = integerValue(member(row, "fps")); fps && *fps > 0)
        setup.rate = RecordRates::fromFPS(*fps);
    if (const auto high = flag(member(row, "highQuality")))
        setup.quality = *high ? RecordQuality::high : RecordQuality::standard;
    const std::string codec = token(member(row, "codec"));
    // Checking the name before parsing leaves the codec unset for an unknown one, whatever parse()
    // would make of it.
    if (codec == "h264" || codec == "hevc")
        setup.codec = RecordCodecs::parse(codec);
    return setup;
}

void detail::writeDevices(nlohmann::json& row, const std::optional<std::map<std::string, std::string>>& displayNames,
    const std::optional<std::string>& cameraID, const std::optional<std::vector<std::string>>& microphoneIDs)
{
    // An absent argument leaves its key alone, while one that is empty after cleaning removes it.
    // The emptiness test must follow the cleaning, or names that are all cleaned away would leave
    // an empty object behind.
    if (displayNames) {
        const auto names = StudioPresetEdit::sanitizedDisplayNames(*displayNames);
        if (names.empty())
            row.erase("displayNames");
        else
            row["displayNames"] = names;
    }
    if (cameraID) {
        const std::string id = StudioPresetEdit::deviceID(*cameraID);
        if (id.empty())
            row.erase("cameraId");
        else
            row["cameraId"] = id;
    }
    if (microphoneIDs) {
        const auto ids = StudioPresetEdit::deviceIDs(*microphoneIDs);
        if (ids.empty())
            row.erase("microphoneIds");
        else
            row["microphoneIds"] = ids;
    }
}

void detail::writeScreensInUse(nlohmann::json& row, const std::optional<std::vector<std::uint32_t>>& screens,
    const nlohmann::json& catalog)
{
    const nlohmann::json* inCatalog = nullptr;
    if (const auto* settings = member(catalog, "settings"); settings && settings->is_object()) {
        if (const auto* displays = member(*settings, "displays"); displays && displays->is_array())
            inCatalog = displays;
    }
    // An explicit choice wins; without one the row takes a cleaned copy of the catalog's list. An
    // empty choice is written as [] only where the catalog has a list, and otherwise the row stays
    // as it was.
    if (screens) {
        if (!inCatalog && screens->empty())
            return;
        row["displays"] = screenList(SmartFollow::eligible(*screens));
        return;
    }
    if (inCatalog)
        row["displays"] = screenList(screenIDs(*inCatalog));
}

void detail::writeSetup(nlohmann::json& row, const LookSetup& setup)
{
    if (setup.frame) {
        // The frame is replaced as a whole, unlike the bubble, so other keys inside the stored
        // frame are dropped.
        row["frame"] = {{"fit", std::string(rawValue(setup.frame->fit))},
            {"crop", std::string(rawValue(setup.frame->crop))}, {"aspect", std::string(stored(setup.frame->aspect))}};
    }
    writeBubble(row, setup);
    if (setup.showsCursor)
        row["showCursor"] = *setup.showsCursor;
    if (setup.systemAudio)
        row["systemAudio"] = *setup.systemAudio;
    if (setup.micNoiseReduction)
        row["micNoiseReduction"] = *setup.micNoiseReduction;
    if (setup.output)
        row["longEdge"] = OutputPicks::longEdge(*setup.output);
    if (setup.rate)
        row["fps"] = RecordRates::rawValue(*setup.rate);
    if (setup.quality)
        row["highQuality"] = *setup.quality == RecordQuality::high;
    if (setup.codec)
        row["codec"] = std::string(RecordCodecs::rawValue(*setup.codec));
}

nlohmann::json detail::screenList(const std::vector<std::uint32_t>& ids)
{
    // A default json value is null; starting from array() makes an empty id list come out as [],
    // which record() still recognises as a list.
    nlohmann::json list = nlohmann::json::array();
    for (const std::uint32_t id : ids)
        list.push_back(id);
    return list;
}

} // namespace ostrel
