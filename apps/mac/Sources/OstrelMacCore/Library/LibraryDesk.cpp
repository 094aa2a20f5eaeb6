/*
 * Finds, checks, reads and writes the JSON catalog of the library. Reads go through lookUp(),
 * which tries a document already held by the file listing, then the memo by file stamp, then the
 * memo by bytes, and parses only when these fail. holdsCatalog() judges the result whichever way
 * it came. readSharedCatalog() and readCatalog() are for looking; catalogToEdit() gives a document
 * of the caller's own to change, and writeCatalog() stores one. Missing and damaged stay apart: an
 * edit may start from defaultCatalog() when the file is missing, but gets nothing when it is
 * damaged.
 */
#include "Library/LibraryDesk.hpp"

#include "Library/BrandKit.hpp"
#include "Library/CatalogMemo.hpp"
#include "Home/LegacyPaths.hpp"
#include "Library/LibraryRules.hpp"
#include "Library/LibraryShortcut.hpp"

#include "Support/AtomicFile.hpp"
#include "Support/FileManager.hpp"
#include "Support/FileStamp.hpp"
#include "Support/JSONFile.hpp"
#include "Support/ListedFiles.hpp"
#include "Support/StoredFile.hpp"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdint>
#include <memory>

namespace ostrel {

// Reads a yes or no leniently: a boolean as it is, a number as true unless it is zero. An absent
// value, null, text, a list or an object is false, so the text "true" is false too.
bool LibraryDesk::flag(const nlohmann::json* value)
{
    if (!value)
        return false;
    if (value->is_boolean())
        return value->get<bool>();
    // Asked before is_number_integer(), which is true for unsigned numbers as well; each number is
    // thus read in the type it is stored in.
    if (value->is_number_unsigned())
        return value->get<std::uint64_t>() != 0;
    if (value->is_number_integer())
        return value->get<std::int64_t>() != 0;
    if (value->is_number_float())
        return value->get<double>() != 0.0;
    return false;
}

// The parameter is taken by value: a caller that passes an lvalue gets a full copy, one that moves
// its document in gets it back without a copy.
nlohmann::json LibraryDesk::deepValue(nlohmann::json value)
{
    return value;
}

std::filesystem::path LibraryDesk::catalogURL(const LegacyPaths& paths, const FileManager& fileManager)
{
    return paths.catalogFile(paths.settingsText(fileManager));
}

static bool isListOrAbsent(const nlohmann::json& document, const char* key)
{
    const auto* value = member(document, key);
    return !value || value->is_array();
}

// The checks a parsed catalog passes beyond being an object.
static bool holdsCatalog(const nlohmann::json& document)
{
    // An absent or null counter is accepted. Any other must be readable as an unsigned number,
    // since coverSequence() would take an unreadable one for 0.
    const auto* seq = member(document, "seq");
    if (seq && !seq->is_null() && !LibraryRules::uint(seq))
        return false;
    // One of these holding something other than a list makes the whole catalog count as damaged.
    // The other keys of defaultCatalog() are not checked here.
    for (const auto* key : {"projects", "folders", "categories", "rows", "trash", "kits", "presets"}) {
        if (!isListOrAbsent(document, key))
            return false;
    }
    return true;
}

namespace {

// A read of the catalog with its document shared (to look at) or the caller's own (to change).
struct Looked {
    CatalogRead::Kind kind = CatalogRead::Kind::missing;
    StoredFile::Kind stored = StoredFile::Kind::text; // why a damaged catalog is damaged
    // lookUp() fills at most one of these two. The shared one is const because the memo and other
    // readers may hold the same document.
    std::shared_ptr<const nlohmann::json> shared;
    std::optional<nlohmann::json> own;

    [[nodiscard]] const nlohmann::json* document() const { return shared ? shared.get() : own ? &*own : nullptr; }
};

// With `change`, a document that is found is always in `own`. With `look` it may be in either, so
// those callers test for both.
enum class Use { look, change };

} // namespace

// A pass that already holds the document hands it over; bytes the memo knows spare the parse.
static Looked lookUp(const std::filesystem::path& url, const FileManager& fileManager, Use use)
{
    using Kind = CatalogRead::Kind;
    Looked looked;
    if (const auto* listed = dynamic_cast<const ListedFiles*>(&fileManager)) {
        // A held value that is neither an object nor a list is ignored and the file is read
        // instead. A list is accepted here but found damaged by the check at the end.
        if (auto held = listed->takeDocument(url); held && (held->is_object() || held->is_array()))
            looked.own = std::move(*held);
    }
    // A look at the catalog as the memo holds it, by its stamp, reads none of its bytes.
    std::optional<FileStamp> stamp;
    // The stamp is taken from the disk itself, so it says something about the catalog only when
    // the file manager reads the disk too. An edit skips this way because it yields a shared
    // document.
    if (!looked.own && use == Use::look && ListedFiles::readsTheDisk(fileManager)) {
        stamp = FileStamp::of(url);
        if (stamp)
            looked.shared = CatalogMemo::stamped(url, *stamp);
    }
    if (!looked.document()) {
        StoredFile stored = StoredFile::read(url, fileManager, StoredFile::largestLibraryFile);
        switch (stored.kind) {
        case StoredFile::Kind::missing:
            return {};
        case StoredFile::Kind::unreadable:
        case StoredFile::Kind::tooLarge:
        case StoredFile::Kind::notPlainFile:
            // The file is there but gives no usable text. The reason travels along so that
            // readSharedCatalog() can word its refusal.
            return {Kind::damaged, stored.kind, nullptr, std::nullopt};
        case StoredFile::Kind::text:
            break;
        }
        if (use == Use::change)
            looked.own = CatalogMemo::take(url, stored.bytes);
        else
            looked.shared = CatalogMemo::shared(url, stored.bytes);
        if (!looked.document()) {
            auto file = JSONFile::parse(stored.bytes);
            if (!file.isValue()) {
                // Text that does not parse is reported as `text`, meaning that the file could be
                // read and its content is at fault; only the size limit has a reason of its own.
                const auto kind = file.damage == JSONFile::Damage::tooLarge ? StoredFile::Kind::tooLarge : StoredFile::Kind::text;
                return {Kind::damaged, kind, nullptr, std::nullopt};
            }
            // An edit keeps what it writes instead.
            if (use == Use::change)
                looked.own = std::move(file.value);
            else {
                // The stamp goes with the bytes only when the file stood still while they were read.
                const bool settled = stamp && stamp->isSettled() && FileStamp::of(url) == stamp;
                // A document whose file may have changed during the read is still kept, but
                // without a stamp.
                looked.shared = CatalogMemo::keep(url, std::move(stored.bytes), std::move(file.value),
                    settled ? stamp : std::nullopt);
            }
        }
    }
    const nlohmann::json& document = *looked.document();
    // Documents from the memo are checked as well, because anything that parses is kept there
    // before its shape is known.
    looked.kind = document.is_object() && holdsCatalog(document) ? Kind::document : Kind::damaged;
    return looked;
}

// None means a damaged catalog, and the caller must not write in its place. Handing out the
// default there would let the next write replace content that might still be rescued.
std::optional<nlohmann::json> LibraryDesk::catalogToEdit(const std::filesystem::path& url, const FileManager& fileManager)
{
    auto looked = lookUp(url, fileManager, Use::change);
    switch (looked.kind) {
    case CatalogRead::Kind::damaged:
        return std::nullopt;
    case CatalogRead::Kind::missing:
        return defaultCatalog();
    case CatalogRead::Kind::document:
        return std::move(looked.own);
    }
    return std::nullopt;
}

SharedCatalogRead LibraryDesk::readSharedCatalog(const std::filesystem::path& url, const FileManager& fileManager)
{
    auto looked = lookUp(url, fileManager, Use::look);
    // A StoredFile made of the reason alone is enough to word the refusal. A missing catalog
    // carries no refusal.
    if (looked.kind == CatalogRead::Kind::damaged)
        return {looked.kind, nullptr, StoredFile {looked.stored, {}, {}}.refusal(url)};
    if (looked.kind != CatalogRead::Kind::document)
        return {looked.kind, nullptr};
    // A document from the file listing is the caller's own; it is moved into shared form without a
    // copy.
    if (!looked.shared)
        looked.shared = std::make_shared<const nlohmann::json>(std::move(*looked.own));
    return {looked.kind, std::move(looked.shared)};
}

CatalogRead LibraryDesk::readCatalog(const std::filesystem::path& url, const FileManager& fileManager)
{
    auto looked = lookUp(url, fileManager, Use::look);
    if (looked.kind != CatalogRead::Kind::document)
        return {looked.kind, nullptr};
    if (looked.own)
        return {looked.kind, deepValue(std::move(*looked.own))};
    // Others may hold the shared document, so the caller gets a full copy. Code that only looks is
    // cheaper with readSharedCatalog().
    return {looked.kind, deepValue(*looked.shared)};
}

std::string LibraryDesk::writeCatalog(const nlohmann::json& catalog, const std::filesystem::path& url, FileManager& fileManager)
{
    // The file it replaces says about how long the text will be; a little more leaves room to grow.
    const auto previous = fileManager.fileSize(url).value_or(0);
    // The size is only a hint: a previous file of 16000 bytes gives 17000, and an unknown size
    // gives 0. The text is made before the first attempt, so both attempts write the same bytes.
    auto text = AtomicFile::jsonText(catalog, static_cast<std::size_t>(previous + previous / 16));
    // What the presenter recorded and named is theirs alone, as the data folder is.
    constexpr auto ownerOnly = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
    // One file-system error is forgiven by a second attempt; an error in that one reaches the
    // caller.
    try {
        AtomicFile::write(url, text, fileManager, ownerOnly);
    } catch (const std::filesystem::filesystem_error&) {
        AtomicFile::write(url, text, fileManager, ownerOnly);
    }
    return text;
}

nlohmann::json LibraryDesk::defaultCatalog()
{
    nlohmann::json bindings = nlohmann::json::object();
    for (const auto& [action, chord] : defaultShortcuts)
        bindings[action] = chord;
    // The lists are built with array() so that they are arrays even while empty, as holdsCatalog()
    // demands of those it checks.
    return {
        {"seq", 0},
        {"current_project", ""},
        {"projects", nlohmann::json::array()},
        {"folders", nlohmann::json::array()},
        {"categories", nlohmann::json::array()},
        {"rows", nlohmann::json::array()},
        {"trash", nlohmann::json::array()},
        {"discarded", nlohmann::json::array()},
        {"kits", nlohmann::json::array({LibraryRules::brandJSON(BrandKit::ostrel)})},
        {"shortcuts", {{"bindings", bindings}}},
        {"recovery", nlohmann::json::array()},
        {"settings", {{"recording_folder", ""}, {"camera_default", ""}, {"displays", nlohmann::json::array()}}},
        {"captions", nlohmann::json::object()},
        {"presets", nlohmann::json::array()},
        {"active_preset", ""},
    };
}

// Compares the compact text. Objects keep their keys sorted, so key order in a file makes no
// difference, but 1 and 1.0 count as different. Text that is not valid UTF-8 makes dump() throw,
// and such a value equals nothing, not even itself.
bool LibraryDesk::sameJSON(const nlohmann::json& one, const nlohmann::json& other)
{
    try {
        return one.dump() == other.dump();
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

// Walks objects and lists to any depth and appends each object's non-empty text `id` before those
// of its children. `ids` is not cleared, and duplicates stay.
void LibraryDesk::collectIDs(const nlohmann::json& value, std::vector<std::string>& ids)
{
    if (value.is_object()) {
        const auto id = LibraryRules::string(member(value, "id"));
        if (id && !id->empty())
            ids.push_back(*id);
        for (const auto& [key, child] : value.items()) {
            if (key != "id")
                collectIDs(child, ids);
        }
        return;
    }
    if (value.is_array()) {
        for (const auto& element : value)
            collectIDs(element, ids);
    }
}

// The number after the last dash: "take-12" gives 12 and "a-3-007" gives 7, while "take", "take-"
// and "take-1b" give none.
static std::optional<std::uint64_t> idNumber(const std::string& id)
{
    const auto dash = id.rfind('-');
    if (dash == std::string::npos)
        return std::nullopt;
    const std::string_view suffix(id.data() + dash + 1, id.size() - dash - 1);
    if (suffix.empty())
        return std::nullopt;
    for (const char character : suffix) {
        if (character < '0' || character > '9')
            return std::nullopt;
    }
    std::uint64_t number = 0;
    const auto result = std::from_chars(suffix.data(), suffix.data() + suffix.size(), number);
    // With digits alone left, only overflow can fail: 18446744073709551616 is one too many for 64
    // bits and gives none.
    if (result.ec != std::errc() || result.ptr != suffix.data() + suffix.size())
        return std::nullopt;
    return number;
}

// Raises `seq` to the highest number among the project's ids and never lowers it. With ids
// "take-12" and "clip-9", a `seq` of 7 becomes 12 and one of 20 stays.
void LibraryDesk::coverSequence(nlohmann::json& catalog, const nlohmann::json& project)
{
    const auto counter = LibraryRules::uint(member(catalog, "seq")).value_or(0);
    auto highest = counter;
    std::vector<std::string> ids;
    collectIDs(project, ids);
    for (const auto& id : ids) {
        const auto number = idNumber(id);
        if (number && *number > highest)
            highest = *number;
    }
    // The catalog is left untouched when no id is higher, so an absent `seq` is not added just to
    // hold 0.
    if (highest != counter)
        catalog["seq"] = highest;
}

} // namespace ostrel
