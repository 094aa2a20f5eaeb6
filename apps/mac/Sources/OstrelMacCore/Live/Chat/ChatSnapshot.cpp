/*
 * Keeps one JSON file of recent live chat per home folder, pooled in memory from the snapshots
 * that point at the same path. A write redacts the inbox's latest messages, replaces this
 * snapshot's share in the pool, merges the shares and saves the result, at most about once a
 * second per file. Stopping withdraws the share, and the last one to leave deletes the file. The
 * pool is shared by the whole process and guarded by one mutex, which is released before the disk
 * is touched.
 */
#include "Live/Chat/ChatSnapshot.hpp"

#include "Home/HomeFiles.hpp"
#include "Home/LegacyPaths.hpp"
#include "Support/AtomicFile.hpp"
#include "Support/FileManager.hpp"
#include "Support/UUID.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>

namespace fs = std::filesystem;

namespace ostrel {

namespace {

struct Mirror {
    // Keyed by the owner id of each snapshot, so a new write replaces that owner's earlier share
    // instead of adding to it.
    std::map<std::string, std::vector<ChatSnapshotMessage>> contributions;
    std::optional<ChatTime> lastWrite;
};

// Every snapshot of one file pools into the same mirror; the table is keyed by the file's path.
struct Mirrors {
    std::mutex mutex;
    std::map<std::string, Mirror> byFile;
};

Mirrors& mirrors()
{
    static Mirrors shared;
    return shared;
}

std::string internetTime(ChatTime time)
{
    // Floors to whole seconds: 12:00:05.900 becomes 12:00:05Z.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(time).time_since_epoch().count();
    const std::time_t whole = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&whole, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

bool sentBefore(const ChatSnapshotMessage& a, const ChatSnapshotMessage& b)
{
    if (a.sentAt != b.sentAt)
        return a.sentAt < b.sentAt;
    // Equal times fall back to the id, so the order stays the same from one write to the next.
    return a.id < b.id;
}

} // namespace

ChatSnapshot::ChatSnapshot(const fs::path& home, ChatRedactor redactor, FileManager& fileManager)
    : m_file(LegacyPaths {home}.dotOstrel() / HomeFiles::liveChat)
    , m_redactor(std::move(redactor))
    , m_owner(makeUUID())
    , m_fileManager(fileManager)
{
}

std::string ChatSnapshot::encode(const std::vector<ChatSnapshotMessage>& messages)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& message : messages) {
        nlohmann::ordered_json element;
        element["id"] = message.id;
        element["platform"] = message.platform;
        element["destinationName"] = message.destinationName;
        element["author"] = message.author;
        element["text"] = message.text;
        element["sentAt"] = internetTime(message.sentAt);
        element["pinned"] = message.pinned;
        element["onProgram"] = message.onProgram;
        element["deleted"] = message.deleted;
        list.push_back(std::move(element));
    }
    // Compact output; invalid UTF-8 in a chat text is replaced, where the default handler would
    // throw and lose the whole write.
    return list.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void ChatSnapshot::write(const ChatInbox& inbox, const std::vector<StreamPresetRecord>& destinations, ChatTime now)
{
    const auto& all = inbox.messages();
    // With 5 messages over the limit, first is 5 and the inbox's first five are left out; at or
    // under the limit nothing is skipped.
    const std::size_t first = all.size() > messageLimit ? all.size() - messageLimit : 0;
    std::vector<ChatSnapshotMessage> contribution;
    for (std::size_t i = first; i < all.size(); ++i) {
        const ChatMessage& message = all[i];
        const auto destination = std::find_if(destinations.begin(), destinations.end(),
            [&](const StreamPresetRecord& record) { return record.id == message.destinationID; });
        contribution.push_back({m_redactor.text(message.id), std::string(StreamPlatforms::rawValue(message.platform)),
            m_redactor.text(destination == destinations.end() ? std::string("Destination") : destination->name),
            m_redactor.text(message.author), m_redactor.text(message.text), message.sentAt,
            inbox.pinnedID() == message.id, inbox.onProgramID() == message.id, message.isDeleted});
    }

    std::vector<ChatSnapshotMessage> merged;
    {
        std::lock_guard lock(mirrors().mutex);
        Mirror& mirror = mirrors().byFile[m_file.string()];
        // Stored before the interval check, so a call that returns early still has its messages
        // included in the next write that goes through.
        mirror.contributions[m_owner] = std::move(contribution);
        if (mirror.lastWrite && now - *mirror.lastWrite < std::chrono::seconds(1))
            return;
        // Set before saving, so a failed save also counts towards the one-second interval.
        mirror.lastWrite = now;
        std::map<std::string, ChatSnapshotMessage> byID;
        for (const auto& [owner, messages] : mirror.contributions)
            for (const auto& message : messages) {
                // A message seen by two owners appears once: the first owner's text stays, and a
                // flag set by either one is kept.
                auto [slot, added] = byID.try_emplace(message.id, message);
                if (!added) {
                    slot->second.pinned = slot->second.pinned || message.pinned;
                    slot->second.onProgram = slot->second.onProgram || message.onProgram;
                    slot->second.deleted = slot->second.deleted || message.deleted;
                }
            }
        for (auto& [id, message] : byID)
            merged.push_back(std::move(message));
    }
    std::sort(merged.begin(), merged.end(), sentBefore);
    if (merged.size() > messageLimit)
        merged.erase(merged.begin(), merged.end() - static_cast<std::ptrdiff_t>(messageLimit));

    try {
        AtomicFile::write(m_file, encode(merged), m_fileManager, fs::perms::owner_read | fs::perms::owner_write);
        m_failure.clear();
    } catch (const std::exception&) {
        m_failure = "The live chat snapshot could not be saved.";
    }
}

void ChatSnapshot::stop()
{
    {
        std::lock_guard lock(mirrors().mutex);
        const auto mirror = mirrors().byFile.find(m_file.string());
        // A snapshot that contributed nothing, or has already stopped, leaves the file alone.
        if (mirror == mirrors().byFile.end() || mirror->second.contributions.erase(m_owner) == 0)
            return;
        if (!mirror->second.contributions.empty())
            return;
        // Drops the last write time too, so the next write for this path is not held back.
        mirrors().byFile.erase(mirror);
    }
    try {
        if (m_fileManager.exists(m_file))
            m_fileManager.removeItem(m_file);
        m_failure.clear();
    } catch (const std::exception&) {
        m_failure = "The live chat snapshot could not be cleared.";
    }
}

} // namespace ostrel
