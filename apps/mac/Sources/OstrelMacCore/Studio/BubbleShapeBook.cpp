/*
 * Stores one shared look per bubble shape in a file that has a row per display. mergePresent()
 * folds the rows into a Book with one entry per shape, and stamp() copies the Book back into each
 * row, so the displays agree. Readers go through sharedLooks(), which itself writes the file when
 * the rows differ from the merge. Writers call rowsForWrite(), merge, change the entry of one
 * shape, fill gaps with seedMissing(), then stamp and persist. Sized shapes carry a full entry,
 * widescreen and portrait only the background keys.
 */
#include "Studio/BubbleShapeBook.hpp"

#include "Composite/CutoutMath.hpp"
#include "Home/HomeFiles.hpp"
#include "Home/LegacyPaths.hpp"
#include "Studio/BubbleShapeStore.hpp"
#include "Studio/BubbleSize.hpp"
#include "Support/FileManager.hpp"
#include "Support/JSONFile.hpp"
#include "Support/StudioFile.hpp"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace ostrel {

namespace {

using Entry = nlohmann::json;
using Book = std::map<std::string, Entry>;
using Rows = std::vector<nlohmann::json>;

// These carry all of entryKeys; size, border, outline and paint are stored for them alone.
constexpr BubbleShape::Case sizedShapes[] = {
    BubbleShape::circle, BubbleShape::roundedSquare, BubbleShape::square, BubbleShape::cutout};
constexpr BubbleShape::Case backgroundShapes[] = {BubbleShape::widescreen, BubbleShape::portrait};
// The three background keys must stay first: mergeKeys takes a prefix of this list, and
// backgroundKeyCount cuts it there for the background shapes. A key added here also needs a
// default in seed(), or mergeKeys would start from null.
constexpr std::string_view entryKeys[] = {"background_mode", "background_blur", "background_image", "border", "crop",
    "edge", "feather", "feather_opacity", "outline_color", "outline_width", "pan_x", "pan_y", "radius", "scale",
    "shadow", "size", "threshold"};
constexpr std::size_t backgroundKeyCount = 3;

bool isSized(BubbleShape shape)
{
    return std::find(std::begin(sizedShapes), std::end(sizedShapes), shape) != std::end(sizedShapes);
}

double limitedSize(double size)
{
    return BubbleSize::clamp(size);
}

bool isPlainNumber(const nlohmann::json& value)
{
    return value.is_number();
}

// The merge's idea of "the same": equal Booleans, or finite numbers less than 1e-6 apart. Texts
// are never the same, so the first row that holds a text gives it.
bool sameValue(const nlohmann::json& a, const nlohmann::json& b)
{
    // A Boolean equals only a Boolean, so true and 1 differ.
    if (a.is_boolean() || b.is_boolean())
        return a.is_boolean() && b.is_boolean() && a.get<bool>() == b.get<bool>();
    if (isPlainNumber(a) && isPlainNumber(b)) {
        const double x = a.get<double>();
        const double y = b.get<double>();
        return std::isfinite(x) && std::isfinite(y) && std::abs(x - y) < 0.000001;
    }
    return false;
}

// Whether a row already holds the book's value: as sameValue, but every other pair (texts
// included) is compared by equality, so a book that is already stamped is not written again.
bool holdsValue(const nlohmann::json& stored, const nlohmann::json& wanted)
{
    if (stored.is_boolean() || wanted.is_boolean() || (isPlainNumber(stored) && isPlainNumber(wanted)))
        return sameValue(stored, wanted);
    return stored == wanted;
}

// An empty optional leaves the stored background alone. A default CameraBackground, as seed()
// passes, writes values for all three keys.
void writeBackground(const std::optional<CameraBackground>& background, Entry& entry)
{
    if (!background)
        return;
    entry["background_mode"] = std::string(background->mode());
    entry["background_blur"] = background->strength();
    entry["background_image"] = background->imageID();
}

// Sets a default for every key in entryKeys. In mergePresent these are the values a row must
// differ from to count; in seedMissing they are the starting look of a shape with nothing stored.
Entry seed(BubbleShape shape, double size, bool border)
{
    Entry entry = nlohmann::json::object();
    writeBackground(CameraBackground(), entry);
    const BubbleShapeLook::Paint look = BubbleShapeLook::standard(shape);
    entry["border"] = border;
    entry["crop"] = look.crop;
    entry["edge"] = look.edge;
    entry["feather"] = look.feather;
    entry["feather_opacity"] = look.featherOpacity;
    entry["outline_color"] = "#FFFFFF";
    entry["outline_width"] = 0;
    entry["pan_x"] = look.panX;
    entry["pan_y"] = look.panY;
    entry["radius"] = look.radius;
    entry["scale"] = look.scale;
    entry["shadow"] = look.shadow;
    entry["size"] = size;
    entry["threshold"] = look.threshold;
    return entry;
}

// A shape value that is not an object counts as absent.
const nlohmann::json* shapeObject(const nlohmann::json& row, BubbleShape shape)
{
    const nlohmann::json* object = member(row, shape.rawValue());
    return object && object->is_object() ? object : nullptr;
}

// For each key the first row, in display order, whose value differs from the default already in
// entry wins; if none does, the default stays. With a default size of 0.22 and rows holding 0.22,
// 0.3 and 0.4, the result is 0.3. Keys are decided separately, so one entry can combine values
// from several displays.
void mergeKeys(Entry& entry, const Rows& sorted, BubbleShape shape, std::size_t keyCount)
{
    for (std::size_t index = 0; index < keyCount; ++index) {
        const std::string key(entryKeys[index]);
        nlohmann::json value = entry[key];
        for (const auto& row : sorted) {
            const nlohmann::json* object = shapeObject(row, shape);
            const nlohmann::json* stored = object ? member(*object, key) : nullptr;
            if (stored && !sameValue(*stored, value)) {
                value = *stored;
                break;
            }
        }
        entry[key] = std::move(value);
    }
}

// Shapes that no row holds stay out of the book, so readers fall back for them instead of
// reporting seeded defaults as stored values.
Book mergePresent(const Rows& rows)
{
    Rows sorted = rows;
    // Display order decides which differing value wins; the stable sort leaves rows with equal ids
    // in file order, so the same file gives the same merge.
    std::stable_sort(sorted.begin(), sorted.end(), [](const nlohmann::json& a, const nlohmann::json& b) {
        return BubbleShapeStore::id(member(a, "display_id")) < BubbleShapeStore::id(member(b, "display_id"));
    });
    const auto present = [&](BubbleShape shape) {
        return std::any_of(sorted.begin(), sorted.end(), [&](const auto& row) { return shapeObject(row, shape); });
    };
    Book book;
    for (const BubbleShape shape : sizedShapes) {
        if (!present(shape))
            continue;
        Entry entry = seed(shape, BubbleSize::standard, false);
        mergeKeys(entry, sorted, shape, std::size(entryKeys));
        book.emplace(std::string(shape.rawValue()), std::move(entry));
    }
    for (const BubbleShape shape : backgroundShapes) {
        if (!present(shape))
            continue;
        Entry entry = nlohmann::json::object();
        writeBackground(CameraBackground(), entry);
        mergeKeys(entry, sorted, shape, backgroundKeyCount);
        book.emplace(std::string(shape.rawValue()), std::move(entry));
    }
    return book;
}

// Keys outside the book are ignored, and numbers may differ by less than 1e-6. A match keeps
// sharedLooks() from rewriting the file on each read.
bool matches(const Rows& rows, const Book& book)
{
    for (const auto& row : rows) {
        for (const auto& [name, entry] : book) {
            const nlohmann::json* object = member(row, name);
            if (!object || !object->is_object())
                return false;
            for (const auto& [key, value] : entry.items()) {
                const nlohmann::json* stored = member(*object, key);
                if (!stored || !holdsValue(*stored, value))
                    return false;
            }
        }
    }
    return true;
}

Rows stamp(Rows rows, const Book& book)
{
    for (auto& row : rows) {
        for (const auto& [name, entry] : book) {
            nlohmann::json& object = row[name];
            // row[name] is a new null for a shape the row lacks; that, like any other non-object,
            // becomes an empty object before keys are set.
            if (!object.is_object())
                object = nlohmann::json::object();
            for (const auto& [key, value] : entry.items())
                object[key] = value;
        }
    }
    return rows;
}

// Turns the message that a failed write returns into a ShapeError, the type sharedLooks() catches.
void persist(const Rows& rows, const std::filesystem::path& home, FileManager& fileManager)
{
    if (auto message = StudioFile::write(BubbleShapeBook::file(home), nlohmann::json(rows),
            "The camera shape could not be saved.", fileManager))
        throw BubbleShapeStore::ShapeError(*message);
}

// Reading can bring the file into line: rows that disagree with the merge are stamped and saved,
// so the readers need a writable FileManager. No value means readRows gave no rows; an empty book
// means no shape is stored. Callers treat both as having no entry.
std::optional<Book> sharedLooks(const std::filesystem::path& home, FileManager& fileManager)
{
    const auto rows = BubbleShapeStore::readRows(BubbleShapeBook::file(home), fileManager);
    if (!rows)
        return std::nullopt;
    Book book = mergePresent(*rows);
    if (!rows->empty() && !matches(*rows, book)) {
        try {
            persist(stamp(*rows, book), home, fileManager);
        } catch (const BubbleShapeStore::ShapeError&) {
            // A reader still answers from the merged book; the rows stay as they were.
        }
    }
    return book;
}

// A refused file throws before any write. A display without a row gets one with only its id, so
// stamp() has a place to write even when the file had no rows.
Rows rowsForWrite(std::uint32_t displayID, const std::filesystem::path& home, const FileManager& fileManager)
{
    auto [rows, refused] = BubbleShapeStore::rowsForWrite(BubbleShapeBook::file(home), fileManager);
    if (refused)
        throw BubbleShapeStore::ShapeError(std::string(BubbleShapeBook::damaged));
    if (!BubbleShapeStore::displayRow(rows, displayID))
        rows.push_back({{"display_id", BubbleShapeStore::wantedID(displayID)}});
    // rows is a structured binding, which return does not move by itself; without std::move the
    // whole vector would be copied.
    return std::move(rows);
}

// The book's entry for a square-boxed shape, or nullptr.
const Entry* sizedEntry(const std::optional<Book>& book, BubbleShape shape)
{
    // The result points into the book, so callers keep the book in a local variable while they use
    // it.
    if (!book || !isSized(shape))
        return nullptr;
    const auto found = book->find(std::string(shape.rawValue()));
    return found == book->end() ? nullptr : &found->second;
}

// emplace leaves existing entries alone, so only sized shapes without one take this size and
// border.
void seedMissing(Book& book, double size, bool border)
{
    for (const BubbleShape shape : sizedShapes)
        book.emplace(std::string(shape.rawValue()), seed(shape, size, border));
}

// An absent value keeps what is stored, so a caller that gives only the width does not reset the
// colour. outlineWidth() limits the width when it is read.
void setOutline(Entry& entry, const std::optional<std::string>& outlineColor, std::optional<double> outlineWidth)
{
    if (outlineColor)
        entry["outline_color"] = *outlineColor;
    if (outlineWidth)
        entry["outline_width"] = *outlineWidth;
}

} // namespace

std::filesystem::path BubbleShapeBook::file(const std::filesystem::path& home)
{
    return LegacyPaths {home}.dotOstrel() / HomeFiles::cameraShapeSettings;
}

// The stored size and the fallback are both limited, so callers get a size within the same bounds
// whichever is used.
double BubbleShapeBook::size(BubbleShape shape, double current, const std::filesystem::path& home,
    FileManager& fileManager)
{
    const auto book = sharedLooks(home, fileManager);
    if (const Entry* entry = sizedEntry(book, shape)) {
        if (const auto stored = BubbleShapeLook::number(member(*entry, "size")))
            return limitedSize(*stored);
    }
    return limitedSize(current);
}

// Falls back to current for a shape without an entry, and also when the stored flag cannot be read
// as one.
bool BubbleShapeBook::border(BubbleShape shape, bool current, const std::filesystem::path& home,
    FileManager& fileManager)
{
    const auto book = sharedLooks(home, fileManager);
    if (const Entry* entry = sizedEntry(book, shape))
        return BubbleShapeStore::flag(member(*entry, "border")).value_or(current);
    return current;
}

// Parses the stored text and formats it again, so callers get one upper-case form: channels 255,
// 128 and 0 give #FF8000. White is the answer when no text is stored.
std::string BubbleShapeBook::outlineColor(BubbleShape shape, const std::filesystem::path& home,
    FileManager& fileManager)
{
    const auto book = sharedLooks(home, fileManager);
    const Entry* entry = sizedEntry(book, shape);
    const nlohmann::json* colour = entry ? member(*entry, "outline_color") : nullptr;
    if (!colour || !colour->is_string())
        return "#FFFFFF";
    const auto rgb = CutoutMath::outlineRGB(colour->get<std::string>());
    return fmt::format("#{:02X}{:02X}{:02X}", rgb[0], rgb[1], rgb[2]);
}

double BubbleShapeBook::outlineWidth(BubbleShape shape, const std::filesystem::path& home, FileManager& fileManager)
{
    const auto book = sharedLooks(home, fileManager);
    const Entry* entry = sizedEntry(book, shape);
    const nlohmann::json* width = entry ? member(*entry, "outline_width") : nullptr;
    if (!width || !width->is_number() || !std::isfinite(width->get<double>()))
        return 0;
    // A stored 40 gives 32, and -3 gives 0.
    return std::clamp(width->get<double>(), 0.0, 32.0);
}

// Looks in the book directly because widescreen and portrait hold backgrounds too, and sizedEntry
// would answer nullptr for them.
CameraBackground BubbleShapeBook::background(BubbleShape shape, const std::filesystem::path& home,
    FileManager& fileManager)
{
    const auto book = sharedLooks(home, fileManager);
    if (!book)
        return {};
    const auto found = book->find(std::string(shape.rawValue()));
    if (found == book->end())
        return {};
    const auto text = [&](std::string_view key) -> std::optional<std::string> {
        const nlohmann::json* value = member(found->second, key);
        if (!value || !value->is_string())
            return std::nullopt;
        return value->get<std::string>();
    };
    return CameraBackground(text("background_mode"), BubbleShapeLook::number(member(found->second, "background_blur")),
        text("background_image"));
}

// The clamped current paint is the whole answer for a shape without an entry, and the fallback
// handed to reading() for one that has an entry.
BubbleShapeLook::Paint BubbleShapeBook::paint(BubbleShape shape, const BubbleShapeLook::Paint& current,
    const std::filesystem::path& home, FileManager& fileManager)
{
    const auto book = sharedLooks(home, fileManager);
    const BubbleShapeLook::Paint fallback = BubbleShapeLook::clamp(current);
    if (const Entry* entry = sizedEntry(book, shape))
        return BubbleShapeLook::reading(*entry, fallback);
    return fallback;
}

// Updates size, border and any given outline or background, but leaves paint keys such as crop and
// feather as merged. For widescreen and portrait only a given background is stored, yet missing
// sized shapes are still seeded with this size and border, and the file is written.
void BubbleShapeBook::remember(BubbleShape shape, double size, bool border, std::uint32_t displayID,
    const std::filesystem::path& home, FileManager& fileManager, const std::optional<std::string>& outlineColor,
    std::optional<double> outlineWidth, const std::optional<CameraBackground>& background)
{
    const double s = limitedSize(size);
    const Rows rows = rowsForWrite(displayID, home, fileManager);
    Book book = mergePresent(rows);
    const std::string name(shape.rawValue());
    if (isSized(shape)) {
        auto found = book.find(name);
        Entry entry = found == book.end() ? seed(shape, s, border) : found->second;
        entry["size"] = s;
        entry["border"] = border;
        setOutline(entry, outlineColor, outlineWidth);
        writeBackground(background, entry);
        book[name] = std::move(entry);
    } else if (background) {
        auto found = book.find(name);
        Entry entry = found == book.end() ? nlohmann::json::object() : found->second;
        writeBackground(background, entry);
        book[name] = std::move(entry);
    }
    // Comes after the shape's own entry is in the book, which emplace then leaves alone.
    seedMissing(book, s, border);
    persist(stamp(rows, book), home, fileManager);
}

// Unlike remember(), this replaces the whole paint, clamped first, and writes nothing for
// widescreen or portrait, not even a given background.
void BubbleShapeBook::save(BubbleShape shape, const BubbleShapeLook::Paint& paint, double size, bool border,
    std::uint32_t displayID, const std::filesystem::path& home, FileManager& fileManager,
    const std::optional<std::string>& outlineColor, std::optional<double> outlineWidth,
    const std::optional<CameraBackground>& background)
{
    if (!isSized(shape))
        return;
    const double s = limitedSize(size);
    const Rows rows = rowsForWrite(displayID, home, fileManager);
    Book book = mergePresent(rows);
    // Must come before the lookup by operator[], which would otherwise add a null entry that lacks
    // the outline and background keys whenever the caller gives none.
    seedMissing(book, s, border);
    Entry& entry = book[std::string(shape.rawValue())];
    const BubbleShapeLook::Paint p = BubbleShapeLook::clamp(paint);
    entry["border"] = border;
    setOutline(entry, outlineColor, outlineWidth);
    entry["crop"] = p.crop;
    entry["edge"] = p.edge;
    entry["feather"] = p.feather;
    entry["feather_opacity"] = p.featherOpacity;
    entry["pan_x"] = p.panX;
    entry["pan_y"] = p.panY;
    entry["radius"] = p.radius;
    entry["scale"] = p.scale;
    entry["shadow"] = p.shadow;
    entry["threshold"] = p.threshold;
    entry["size"] = s;
    writeBackground(background, entry);
    // displayID only made sure that its row exists; the look is saved for all displays alike.
    persist(stamp(rows, book), home, fileManager);
}

// A sized entry without a readable border flag gives false, where border() would return the
// caller's value. For widescreen and portrait the border stays as Held starts out, the outline is
// white with width 0, and the paint is the clamped current one.
BubbleLookShare::Held BubbleLookShare::held(BubbleShape shape, const BubbleShapeLook::Paint& current,
    const std::filesystem::path& home, FileManager& fileManager)
{
    Held result;
    result.paint = BubbleShapeBook::paint(shape, current, home, fileManager);
    if (isSized(shape)) {
        const auto book = sharedLooks(home, fileManager);
        if (const Entry* entry = sizedEntry(book, shape))
            result.border = BubbleShapeStore::flag(member(*entry, "border")).value_or(false);
    }
    result.outlineColor = BubbleShapeBook::outlineColor(shape, home, fileManager);
    result.outlineWidth = BubbleShapeBook::outlineWidth(shape, home, fileManager);
    return result;
}

} // namespace ostrel
