/*
 * Keeps the bubble's position per display and layout in one JSON file and looks it up again.
 * Nothing is cached between calls: read() parses the file afresh into a Loaded that holds both the
 * checked slots and the raw document. Readers treat a missing or damaged result as empty, while
 * writers go through readForChange(), which throws on damage, then writeSlot() and writeFile().
 * The caller's display ids pass through wantedID and its layout names through slotKey before they
 * are compared or stored, so different spellings of one layout share a slot.
 */
#include "Studio/BubbleLayouts.hpp"

#include "Home/HomeFiles.hpp"
#include "Home/LegacyPaths.hpp"
#include "Studio/BubbleShapeStore.hpp"
#include "Studio/StudioLayout.hpp"
#include "Support/AtomicFile.hpp"
#include "Support/FileManager.hpp"
#include "Support/JSONFile.hpp"
#include "Support/Text.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

constexpr std::string_view fileName = HomeFiles::bubbleLayoutPositions;

// damaged is kept apart from missing because a change may create a missing file but must not
// replace a damaged one. slots[i] describes document["slots"][i]; writeSlot relies on those
// indexes staying in step.
struct Loaded {
    enum class Kind { missing, damaged, loaded };
    Kind kind = Kind::missing;
    bool remember = false;
    std::vector<BubbleLayouts::Slot> slots;
    nlohmann::json document = nlohmann::json::object(); // every key, for writing back
};

// Falls back to 1 for an absent, non-numeric, negative, fractional or too large id, so a bad id
// does not make the file damaged. 3 and 3.0 both reach wantedID as 3, while 2.5, -4 and 4294967296
// give 1.
std::uint32_t slotDisplay(const nlohmann::json* value)
{
    if (!value || !value->is_number())
        return 1;
    const double number = value->get<double>();
    if (value->is_number_unsigned() && value->get<std::uint64_t>() <= 4294967295u)
        return BubbleShapeStore::wantedID(static_cast<std::uint32_t>(value->get<std::uint64_t>()));
    // The range is tested before the cast because converting a double that does not fit the
    // integer type is undefined in C++.
    if (value->is_number_float() && std::isfinite(number) && number >= 0 && number <= 4294967295.0
        && std::floor(number) == number)
        return BubbleShapeStore::wantedID(static_cast<std::uint32_t>(number));
    if (value->is_number_integer() && !value->is_number_unsigned()) {
        const auto whole = value->get<std::int64_t>();
        if (whole >= 0 && whole <= 4294967295)
            return BubbleShapeStore::wantedID(static_cast<std::uint32_t>(whole));
    }
    return 1;
}

// An empty result makes read() call the whole file damaged, unlike a bad display id. The range is
// not judged here: clamping to lowest and highest happens in writeSlot.
std::optional<double> coordinate(const nlohmann::json* value)
{
    if (!value || !value->is_number())
        return std::nullopt;
    const double number = value->get<double>();
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

// All or nothing: one entry that is not an object, or lacks a text layout or a finite x or y,
// makes the result damaged with no slots at all. Since no entry is ever skipped, the indexes of
// slots and document stay aligned.
Loaded read(const std::filesystem::path& home, const FileManager& fileManager)
{
    const JSONFile file = JSONFile::load(BubbleLayouts::file(home), fileManager);
    if (file.isMissing())
        return {};
    Loaded damaged {Loaded::Kind::damaged};
    if (file.isDamaged() || !file.value.is_object())
        return damaged;
    Loaded loaded {Loaded::Kind::loaded};
    loaded.document = file.value;
    loaded.remember = BubbleShapeStore::flag(member(file.value, "remember")).value_or(false);
    const nlohmann::json* slots = member(file.value, "slots");
    // A file without slots is valid and has nothing stored yet; writeSlot or writeFile adds the
    // array later.
    if (!slots)
        return loaded;
    if (!slots->is_array())
        return damaged;
    for (const auto& object : *slots) {
        if (!object.is_object())
            return damaged;
        const nlohmann::json* layout = member(object, "layout");
        const auto x = coordinate(member(object, "x"));
        const auto y = coordinate(member(object, "y"));
        if (!layout || !layout->is_string() || !x || !y)
            return damaged;
        loaded.slots.push_back({slotDisplay(member(object, "display_id")), layout->get<std::string>(), *x, *y});
    }
    return loaded;
}

// A missing file passes, with an empty object as its document, so the change can build a new file.
// Damage throws before anything is written.
Loaded readForChange(const std::filesystem::path& home, const FileManager& fileManager)
{
    Loaded loaded = read(home, fileManager);
    if (loaded.kind == Loaded::Kind::damaged)
        throw BubbleLayouts::LayoutError(std::string(fileName) + " is damaged and was not replaced");
    return loaded;
}

// The first match wins, and writeSlot updates that same first match, so duplicates in the file do
// not make the two disagree. The pointer leads into loaded.slots and is valid only as long as that
// vector is unchanged.
const BubbleLayouts::Slot* findSlot(const Loaded& loaded, std::uint32_t displayID, std::string_view layout)
{
    const std::uint32_t wanted = BubbleShapeStore::wantedID(displayID);
    const std::string key = BubbleLayouts::slotKey(layout);
    for (const auto& slot : loaded.slots) {
        if (slot.displayID == wanted && slot.layout == key)
            return &slot;
    }
    return nullptr;
}

// Checks the name and point before touching loaded, then changes the matching slot in both the
// list and the document, or appends it to both. Nothing reaches the disk until writeFile.
void writeSlot(Loaded& loaded, std::uint32_t displayID, std::string_view layout, BubbleLayouts::Point point)
{
    const std::string key = BubbleLayouts::slotKey(layout);
    if (key.empty())
        throw BubbleLayouts::LayoutError(std::string(BubbleLayouts::emptyLayout));
    // std::clamp lets NaN through, and nlohmann serialises NaN as null, which coordinate() would
    // refuse on the next read.
    if (!std::isfinite(point.x) || !std::isfinite(point.y))
        throw BubbleLayouts::LayoutError(std::string(BubbleLayouts::finite));
    // The bubble may hang past an edge by at most its own size: 2.7 is stored as 2 and -1.4 as -1.
    const double x = std::clamp(point.x, BubbleLayouts::lowest, BubbleLayouts::highest);
    const double y = std::clamp(point.y, BubbleLayouts::lowest, BubbleLayouts::highest);
    const std::uint32_t wanted = BubbleShapeStore::wantedID(displayID);

    nlohmann::json& objects = loaded.document["slots"];
    if (!objects.is_array())
        objects = nlohmann::json::array();
    for (std::size_t index = 0; index < loaded.slots.size(); ++index) {
        auto& slot = loaded.slots[index];
        if (slot.displayID != wanted || slot.layout != key)
            continue;
        slot.x = x;
        slot.y = y;
        // Only these four keys are set, so other keys of the stored object survive.
        nlohmann::json& object = objects[index];
        object["display_id"] = wanted;
        object["layout"] = key;
        object["x"] = x;
        object["y"] = y;
        return;
    }
    loaded.slots.push_back({wanted, key, x, y});
    objects.push_back({{"display_id", wanted}, {"layout", key}, {"x", x}, {"y", y}});
}

// Takes remember as an argument because set() may be changing it; loaded.remember still holds the
// value that was read. Other top-level keys go back as they came.
void writeFile(Loaded& loaded, bool remember, const std::filesystem::path& home, FileManager& fileManager)
{
    loaded.document["remember"] = remember;
    if (!loaded.document.contains("slots"))
        loaded.document["slots"] = nlohmann::json::array();
    AtomicFile::writeJSON(BubbleLayouts::file(home), loaded.document, fileManager);
}

bool remembering(const Loaded& loaded)
{
    return loaded.kind == Loaded::Kind::loaded && loaded.remember;
}

} // namespace

std::filesystem::path BubbleLayouts::file(const std::filesystem::path& home)
{
    return LegacyPaths {home}.dotOstrel() / fileName;
}

// Separators are unified before matching: "Full-Screen" becomes full_screen and then "full". The
// trimmed original is tried too, for catalog names that lower-casing or underscores would miss. A
// name no layout matches keeps its hyphens and spaces, so " My-Layout " gives "my-layout".
std::string BubbleLayouts::slotKey(std::string_view name)
{
    const std::string trimmedName = trimmed(name);
    const std::string lower = lowercased(trimmedName);
    std::string key = lower;
    std::replace(key.begin(), key.end(), '-', '_');
    std::replace(key.begin(), key.end(), ' ', '_');
    if (key == "picture_in_picture")
        return "pip";
    if (key == "full_screen")
        return "full";
    if (const auto layout = StudioLayout::fromCatalogName(key))
        return std::string(layout->catalogName());
    if (const auto layout = StudioLayout::fromCatalogName(trimmedName))
        return std::string(layout->catalogName());
    return lower;
}

// The slots come back with the option off too; a missing or damaged file gives Book's defaults.
BubbleLayouts::Book BubbleLayouts::load(const std::filesystem::path& home, const FileManager& fileManager)
{
    const Loaded loaded = read(home, fileManager);
    if (loaded.kind != Loaded::Kind::loaded)
        return {};
    return {loaded.remember, loaded.slots};
}

bool BubbleLayouts::remember(const std::filesystem::path& home, const FileManager& fileManager)
{
    return remembering(read(home, fileManager));
}

// With on false the layout and point are not looked at, so a blank name does not throw then. With
// on true a bad argument throws in writeSlot, before writeFile, and the file keeps its old option.
void BubbleLayouts::set(bool on, std::uint32_t displayID, std::string_view layout, Point point,
    const std::filesystem::path& home, FileManager& fileManager)
{
    Loaded loaded = readForChange(home, fileManager);
    if (on)
        writeSlot(loaded, displayID, layout, point);
    writeFile(loaded, on, home, fileManager);
}

// With the option off this returns before writeSlot, so a blank name or non-finite point throws
// only while remembering. A damaged file throws either way, because its option cannot be read.
void BubbleLayouts::save(std::uint32_t displayID, std::string_view layout, Point point,
    const std::filesystem::path& home, FileManager& fileManager)
{
    if (!fileManager.exists(file(home)))
        return;
    Loaded loaded = readForChange(home, fileManager);
    if (!loaded.remember)
        return;
    writeSlot(loaded, displayID, layout, point);
    writeFile(loaded, true, home, fileManager);
}

// Empty when the option is off even if a matching slot exists, so switching off hides positions
// without deleting them.
std::optional<BubbleLayouts::Point> BubbleLayouts::stored(std::uint32_t displayID, std::string_view layout,
    const std::filesystem::path& home, const FileManager& fileManager)
{
    const Loaded loaded = read(home, fileManager);
    if (!remembering(loaded))
        return std::nullopt;
    if (const Slot* slot = findSlot(loaded, displayID, layout))
        return Point {slot->x, slot->y};
    return std::nullopt;
}

BubbleLayouts::Point BubbleLayouts::position(std::uint32_t displayID, std::string_view layout, Point current,
    const std::filesystem::path& home, const FileManager& fileManager)
{
    return stored(displayID, layout, home, fileManager).value_or(current);
}

std::vector<BubbleLayouts::Slot> BubbleLayouts::slots(std::uint32_t displayID, const std::filesystem::path& home,
    const FileManager& fileManager)
{
    const Loaded loaded = read(home, fileManager);
    std::vector<Slot> found;
    if (loaded.kind != Loaded::Kind::loaded)
        return found;
    const std::uint32_t wanted = BubbleShapeStore::wantedID(displayID);
    for (const auto& slot : loaded.slots) {
        if (slot.displayID == wanted)
            found.push_back(slot);
    }
    return found;
}

// An unchanged context returns early without reading the file, so a position the caller has moved
// since is not replaced by the stored one. Contexts compare by wanted id and slot key, so "Full
// Screen" and "full" are one context.
std::pair<BubbleLayouts::Context, BubbleLayouts::Point> BubbleLayouts::adopt(std::uint32_t displayID,
    std::string_view layout, const std::optional<Context>& holding, Point point, const std::filesystem::path& home,
    const FileManager& fileManager)
{
    Context context {BubbleShapeStore::wantedID(displayID), slotKey(layout)};
    if (holding && *holding == context)
        return {std::move(context), point};
    return {std::move(context), position(displayID, layout, point, home, fileManager)};
}

// The write comes before the lookup, so when from and to share a key and the option is on, the
// answer is the point just stored, after clamping: an x of 2.5 comes back as 2. Without a file,
// current is returned as it is.
BubbleLayouts::Point BubbleLayouts::moved(std::string_view from, std::string_view to, std::uint32_t displayID,
    Point current, const std::filesystem::path& home, FileManager& fileManager)
{
    if (fileManager.exists(file(home))) {
        Loaded loaded = readForChange(home, fileManager);
        if (loaded.remember) {
            writeSlot(loaded, displayID, from, current);
            writeFile(loaded, true, home, fileManager);
        }
    }
    return position(displayID, to, current, home, fileManager);
}

} // namespace ostrel
