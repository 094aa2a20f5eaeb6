/*
 * Keeps the list of saved destinations in a JSON file and edits it one whole read-modify-write at
 * a time. Each edit takes the FileLock, loads all elements through loadEntries, changes them in
 * memory and hands them to write, which puts the complete list back. Damage found while loading
 * throws before anything is written, so the file stays as it was. Elements that cannot be shown
 * travel along unchanged, and unknown members of shown ones are carried over. Names are matched
 * without regard to ASCII case, and addresses in their cleaned form.
 */
#include "Live/StreamPresetEdit.hpp"

#include "Library/StreamDestination.hpp"
#include "Live/DestinationSecrets.hpp"
#include "Live/LiveText.hpp"
#include "Live/Publisher.hpp"
#include "Support/URLParts.hpp"
#include "Support/AtomicFile.hpp"
#include "Support/FileManager.hpp"
#include "Support/JSONFile.hpp"
#include "Support/StoredFile.hpp"
#include "Support/Text.hpp"
#include "Support/UUID.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace ostrel {
namespace {

constexpr std::string_view damaged = "stream-presets.json is damaged and was not replaced: ";
// The members that encoded sets itself. parse strips these from an element to find the unknown
// rest, so a name listed here but not set in encoded would vanish on the next write.
const std::vector<std::string> knownMembers
    = {"id", "name", "url", "enabled", "platform", "chatTarget", "lastTest", "lastTestUnixMs"};

// Holds an exclusive lock on "<file>.lock" for one read-modify-write.
class FileLock {
public:
    // Blocks without a time limit until the lock is free. A second FileLock on the same file waits
    // even within one process, because flock belongs to the open file description, so a method
    // holding one must not call another that takes it.
    explicit FileLock(const fs::path& file)
    {
        try {
            // A bare file name has an empty parent path, which stands for the current directory.
            FileManager::standard().createDirectories(file.parent_path().empty() ? fs::path(".") : file.parent_path());
        } catch (const std::exception& error) {
            // A data folder that went away, or one that cannot be made: said as the page says it.
            throw StreamPresetError(StoredFile::failure(error));
        }
        // A sibling file carries the lock, so it can be taken even when the list itself does not
        // exist yet.
        const fs::path lockPath = file.string() + ".lock";
        // O_CLOEXEC keeps a program started meanwhile from inheriting the descriptor and holding
        // the lock on. O_NOFOLLOW makes the open fail if the lock path is a symbolic link.
        m_fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0)
            throw StreamPresetError(std::error_code(errno, std::generic_category()).message());
        // A signal can interrupt the wait, which is then simply started again.
        while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    // Closing the descriptor releases the lock; the lock file itself stays on disk. When the
    // constructor throws, this does not run, so it does not see the -1.
    ~FileLock() { ::close(m_fd); }
    // A copy would close the same descriptor twice and drop the lock early.
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int m_fd = -1;
};

// One element of the file: a record this version shows, or an element kept exactly as read.
struct Entry {
    std::optional<StreamPresetRecord> record;
    // Written back only when record is empty; otherwise write encodes the record.
    json original;
};

bool accepted(std::string_view url)
{
    return url.starts_with("rtmp://") || url.starts_with("rtmps://") || url.starts_with("https://")
        || url.starts_with("http://");
}

// Throws on a missing or wrongly typed member, which makes loadEntries refuse the whole file
// rather than skip one element. Optional members are checked only when present.
StreamPresetRecord parse(const json& element)
{
    if (!element.is_object())
        throw StreamPresetError(std::string(damaged) + "expected an object");
    const json* id = member(element, "id");
    const json* name = member(element, "name");
    const json* url = member(element, "url");
    if (!id || !name || !url || !id->is_string() || !name->is_string() || !url->is_string())
        throw StreamPresetError(std::string(damaged) + "a destination needs an id, a name, and an address");
    const json* lastTest = member(element, "lastTest");
    if (lastTest && !lastTest->is_string())
        throw StreamPresetError(std::string(damaged) + "lastTest must be text");
    const json* lastTestUnixMs = member(element, "lastTestUnixMs");
    if (lastTestUnixMs && !integerNumber(lastTestUnixMs))
        throw StreamPresetError(std::string(damaged) + "lastTestUnixMs must be a number");
    const json* enabled = member(element, "enabled");
    if (enabled && !enabled->is_boolean())
        throw StreamPresetError(std::string(damaged) + "enabled must be a boolean");
    const json* chatTarget = member(element, "chatTarget");
    if (chatTarget && !chatTarget->is_string())
        throw StreamPresetError(std::string(damaged) + "chatTarget must be text");

    StreamPresetRecord record;
    record.id = id->get<std::string>();
    record.name = trimmed(name->get<std::string>());
    record.url = StreamPresetEdit::cleanAddress(url->get<std::string>());
    // A missing member means off.
    record.enabled = enabled && enabled->get<bool>();
    const json* platform = member(element, "platform");
    // A platform that is missing, not text or not one of the known raw values is not damage: it is
    // inferred from the address as stored, before cleaning.
    const auto known = platform && platform->is_string() ? StreamPlatforms::fromRawValue(platform->get<std::string>())
                                                         : std::nullopt;
    record.platform = known.value_or(StreamPlatforms::infer(url->get<std::string>()));
    record.chatTarget = chatTarget ? chatTarget->get<std::string>() : "";
    record.lastTest = lastTest ? lastTest->get<std::string>() : "";
    record.lastTestUnixMs = lastTestUnixMs ? *integerNumber(lastTestUnixMs) : 0;
    // What is left after removing the known members is kept as JSON text. An element with an extra
    // "color": "red" yields {"color":"red"}, which encoded later uses as its starting object.
    json unknown = element;
    for (const auto& known : knownMembers)
        unknown.erase(known);
    if (!unknown.empty())
        record.unknownFields = unknown.dump();
    return record;
}

// Decides whether an element becomes a record or stays a hidden original. A blank name or another
// scheme hides it without an error.
bool visible(const StreamPresetRecord& record)
{
    return !record.name.empty() && accepted(record.url);
}

// Where the text stops being JSON, in lines and characters a person counts from 1. The parser's
// own message is left out: it quotes the file's bytes, which may hold a stream key.
std::string notJSON(std::string_view bytes, std::size_t failedAt)
{
    const std::string_view read = bytes.substr(0, std::min(failedAt > 0 ? failedAt - 1 : 0, bytes.size()));
    const std::size_t lineStart = read.rfind('\n');
    const auto line = std::count(read.begin(), read.end(), '\n') + 1;
    const std::size_t column = (lineStart == std::string_view::npos ? read.size() : read.size() - lineStart - 1) + 1;
    return fmt::format("the text is not JSON (line {}, column {})", line, column);
}

// The order of the elements is kept, hidden ones included, so that write can restore the file in
// full.
std::vector<Entry> loadEntries(const fs::path& file)
{
    StoredFile stored = StoredFile::read(file, FileManager::standard());
    // No file yet is an empty list, which lets the first save create it. An existing but blank
    // file is refused further down instead.
    if (stored.kind == StoredFile::Kind::missing)
        return {};
    // Named as the other stored files are, with the system's own words for why.
    if (stored.kind == StoredFile::Kind::unreadable)
        throw StreamPresetError(StoredFile::named(file) + " cannot be read: " + stored.error);
    if (!stored.isText())
        throw StreamPresetError(stored.refusal(file));
    const std::string bytes = std::move(stored.bytes);
    if (bytes.empty() || (LiveText::isValidUTF8(bytes) && isBlank(bytes)))
        throw StreamPresetError("stream-presets.json is empty and was not replaced");
    json document;
    try {
        document = json::parse(bytes);
    } catch (const json::parse_error& error) {
        throw StreamPresetError(std::string(damaged) + notJSON(bytes, error.byte));
    }
    if (!document.is_array())
        throw StreamPresetError(std::string(damaged) + "expected a list");
    std::vector<Entry> entries;
    for (const auto& element : document) {
        // Hidden elements are parsed too, so a malformed one still refuses the file.
        StreamPresetRecord record = parse(element);
        if (visible(record))
            entries.push_back({std::move(record), element});
        else
            entries.push_back({std::nullopt, element});
    }
    // Edits look records up by id, so each shown record needs an id of its own. Hidden elements
    // are left out of this check.
    std::vector<std::string> ids;
    for (const auto& entry : entries) {
        if (!entry.record)
            continue;
        if (entry.record->id.empty() || std::find(ids.begin(), ids.end(), entry.record->id) != ids.end())
            throw StreamPresetError("stream-presets.json has missing or duplicate destination ids and was not replaced");
        ids.push_back(entry.record->id);
    }
    return entries;
}

std::vector<StreamPresetRecord> records(const std::vector<Entry>& entries)
{
    std::vector<StreamPresetRecord> list;
    for (const auto& entry : entries)
        if (entry.record)
            list.push_back(*entry.record);
    return list;
}

// Starts from the unknown members and sets the known ones afterwards, so a known value wins if
// both hold the same name.
json encoded(const StreamPresetRecord& record)
{
    json object = json::object();
    if (!record.unknownFields.empty()) {
        json unknown = json::parse(record.unknownFields);
        if (unknown.is_object())
            object = std::move(unknown);
    }
    object["id"] = record.id;
    object["name"] = record.name;
    object["url"] = record.url;
    object["lastTest"] = record.lastTest;
    object["lastTestUnixMs"] = record.lastTestUnixMs;
    object["enabled"] = record.enabled;
    object["platform"] = std::string(StreamPlatforms::rawValue(record.platform));
    object["chatTarget"] = record.chatTarget;
    return object;
}

void write(const fs::path& file, const std::vector<Entry>& entries)
{
    try {
        json array = json::array();
        for (const auto& entry : entries)
            array.push_back(entry.record ? encoded(*entry.record) : entry.original);
        // Bytes that are not valid UTF-8 become the replacement character here; the default
        // handler would throw and block the save.
        const std::string text = array.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
        // Readable and writable by the owner only.
        AtomicFile::write(file, text, FileManager::standard(), fs::perms::owner_read | fs::perms::owner_write);
    } catch (const StreamPresetError&) {
        // Passed on as it is, so that the handler below does not wrap its message again.
        throw;
    } catch (const std::exception& error) {
        throw StreamPresetError(StoredFile::failure(error));
    }
}

// The pointer leads into the vector and goes stale once an entry is added or erased. Hidden
// elements are never found.
Entry* findID(std::vector<Entry>& entries, const std::string& id)
{
    for (auto& entry : entries)
        if (entry.record && entry.record->id == id)
            return &entry;
    return nullptr;
}

Entry* findName(std::vector<Entry>& entries, std::string_view name)
{
    for (auto& entry : entries)
        if (entry.record && StreamPresetEdit::asciiEqual(entry.record->name, name))
            return &entry;
    return nullptr;
}

} // namespace

// Applied both to addresses read from the file and to those entered, so comparing two of them
// compares like with like. A rewrite therefore stores the cleaned address for each shown record.
std::string StreamPresetEdit::cleanAddress(std::string_view url)
{
    return redactDestination(Publisher::whipEndpoint(url).url);
}

std::string StreamPresetEdit::asciiLower(std::string_view text)
{
    return asciiLowercased(text);
}

bool StreamPresetEdit::asciiEqual(std::string_view lhs, std::string_view rhs)
{
    return asciiLower(lhs) == asciiLower(rhs);
}

std::vector<StreamPresetRecord> StreamPresetEdit::load(const fs::path& file)
{
    return records(loadEntries(file));
}

// Updates the record that has this name or this address, or adds a new one. With "Main" saved, the
// name "main" and a new address change its address and spelling, while the same address under a
// new name renames it.
std::vector<StreamPresetRecord> StreamPresetEdit::save(const fs::path& file, std::string_view name, std::string_view url)
{
    const std::string cleaned = cleanAddress(url);
    if (!accepted(cleaned) || cleaned == "rtmp://" || cleaned == "rtmps://")
        throw StreamPresetError("Enter an rtmp://, rtmps://, or https:// address before saving a destination.");
    const std::string trimmedName = trimmed(name);
    if (trimmedName.empty())
        throw StreamPresetError("Name the destination.");
    // Taken after the input checks, so refused input neither waits nor touches the disk.
    FileLock lock(file);
    auto entries = loadEntries(file);
    Entry* byName = findName(entries, trimmedName);
    Entry* byAddress = nullptr;
    for (auto& entry : entries)
        if (entry.record && entry.record->url == cleaned) {
            byAddress = &entry;
            break;
        }
    // Merging them would have to discard one of the two records, so the save is refused.
    if (byName && byAddress && byName != byAddress)
        throw StreamPresetError("That name and address belong to two different destinations.");
    if (Entry* target = byName ? byName : byAddress) {
        StreamPresetRecord& record = *target->record;
        record.name = trimmedName;
        // A test result describes the old address and must not outlive it. A mere rename keeps it.
        if (record.url != cleaned) {
            record.lastTest.clear();
            record.lastTestUnixMs = 0;
        }
        record.url = cleaned;
    } else {
        StreamPresetRecord record;
        record.id = makeUUID();
        record.name = trimmedName;
        record.url = cleaned;
        // The empty original is never written, because this entry has a record.
        entries.push_back({record, json()});
    }
    write(file, entries);
    return records(entries);
}

StreamPresetRecord StreamPresetEdit::save(const fs::path& file, std::string_view name, std::string_view url,
    StreamPlatform platform, std::string_view chatTarget)
{
    // Checked before the first save, since update asks for a host too and would otherwise fail
    // after the file had already been written.
    if (!URLParts::hasHost(cleanAddress(url)))
        throw StreamPresetError("Enter a usable server address before saving a destination.");
    // This call has released its lock by the time it returns, so update can take its own. The list
    // is thus written twice, and an edit by someone else can come in between.
    const auto list = save(file, name, url);
    const std::string trimmedName = trimmed(name);
    // The id of a new record is made inside save, so the record is found again by its name, which
    // save has just stored.
    for (const auto& record : list)
        if (asciiEqual(record.name, trimmedName))
            return update(file, record.id, record.name, record.url, platform, std::string(chatTarget));
    throw StreamPresetError("The destination could not be saved.");
}

// Changes the record with this id and throws if it is gone. Without a chatTarget the stored one
// stays, whereas empty text clears it.
StreamPresetRecord StreamPresetEdit::update(const fs::path& file, const std::string& id, std::string_view name,
    std::string_view url, StreamPlatform platform, const std::optional<std::string>& chatTarget)
{
    FileLock lock(file);
    auto entries = loadEntries(file);
    Entry* target = findID(entries, id);
    if (!target)
        throw StreamPresetError("The destination no longer exists.");
    const std::string trimmedName = trimmed(name);
    const std::string cleaned = cleanAddress(url);
    if (trimmedName.empty() || !accepted(cleaned) || !URLParts::hasHost(cleaned))
        throw StreamPresetError("Name the destination and enter a usable server address.");
    // The record itself is left out, so saving it with its own name or address is no conflict.
    // Unlike save, a match with another record is refused rather than merged.
    for (const auto& entry : entries)
        if (entry.record && entry.record->id != id
            && (asciiEqual(entry.record->name, trimmedName) || entry.record->url == cleaned))
            throw StreamPresetError("That name or address belongs to another destination.");
    StreamPresetRecord& record = *target->record;
    if (record.url != cleaned) {
        record.lastTest.clear();
        record.lastTestUnixMs = 0;
    }
    record.name = trimmedName;
    record.url = cleaned;
    record.platform = platform;
    if (chatTarget)
        record.chatTarget = trimmed(*chatTarget);
    const StreamPresetRecord result = record;
    write(file, entries);
    return result;
}

StreamPresetRecord StreamPresetEdit::setEnabled(const fs::path& file, const std::string& id, bool on)
{
    FileLock lock(file);
    auto entries = loadEntries(file);
    Entry* target = findID(entries, id);
    if (!target)
        throw StreamPresetError("The destination no longer exists.");
    // findID returns only entries that have a record, so the dereference holds.
    target->record->enabled = on;
    const StreamPresetRecord result = *target->record;
    write(file, entries);
    return result;
}

void StreamPresetEdit::remove(const fs::path& file, const std::string& id, const DestinationSecrets& secrets)
{
    FileLock lock(file);
    auto entries = loadEntries(file);
    // Runs before the write: if it throws, the destination is still in the file and the removal
    // can be tried again.
    secrets.clear(id);
    std::erase_if(entries, [&](const Entry& entry) {
        if (entry.record)
            return entry.record->id == id;
        // Hidden elements have no record, so their id is read from the raw JSON and they can be
        // removed as well. An id that matches nothing is no error; the list is just written back.
        const json* storedID = member(entry.original, "id");
        return storedID && storedID->is_string() && storedID->get<std::string>() == id;
    });
    write(file, entries);
}

// Finds the destination by name, not id, and stamps the result with the current time. An unknown
// name throws and adds nothing.
StreamPresetRecord StreamPresetEdit::recordTest(const fs::path& file, std::string_view name, std::string_view result)
{
    FileLock lock(file);
    auto entries = loadEntries(file);
    const std::string trimmedName = trimmed(name);
    Entry* target = findName(entries, trimmedName);
    if (!target)
        throw StreamPresetError("no saved destination named " + trimmedName);
    target->record->lastTest = trimmed(result);
    target->record->lastTestUnixMs = nowUnixMs();
    const StreamPresetRecord stored = *target->record;
    write(file, entries);
    return stored;
}

std::uint64_t StreamPresetEdit::nowUnixMs()
{
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch()).count();
    // A clock set before 1970 gives a negative count, which the cast would turn into a huge
    // number; 0 is returned instead.
    return milliseconds > 0 ? static_cast<std::uint64_t>(milliseconds) : 0;
}

} // namespace ostrel
