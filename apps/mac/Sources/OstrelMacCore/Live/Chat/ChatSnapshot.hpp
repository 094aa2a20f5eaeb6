// Mirrors the live chat of every chat session of the process into ".ostrel/live-chat.json" for
// outside tools: sessions over the same file pool their messages, the file is rewritten at most
// once a second and removed when the last contributor stops. Used on the main thread; never
// throws, the outcome of each call is left in failure().
#pragma once

#include "Live/Chat/ChatInbox.hpp"
#include "Live/Chat/ChatModels.hpp"
#include "Live/StreamPresetEdit.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace ostrel {

class FileManager;

struct ChatSnapshotMessage {
    std::string id;
    std::string platform;
    std::string destinationName;
    std::string author;
    std::string text;
    ChatTime sentAt;
    bool pinned = false;
    bool onProgram = false;
    bool deleted = false;
    bool operator==(const ChatSnapshotMessage&) const = default;
};

class ChatSnapshot {
public:
    static constexpr std::size_t messageLimit = 200;

    ChatSnapshot(const std::filesystem::path& home, ChatRedactor redactor, FileManager& fileManager);

    void write(const ChatInbox& inbox, const std::vector<StreamPresetRecord>& destinations, ChatTime now);
    void stop();

    [[nodiscard]] const std::filesystem::path& file() const { return m_file; }
    [[nodiscard]] const std::string& failure() const { return m_failure; }

    // The file's text for a list of messages: a compact array of nine-key objects, keys in order.
    [[nodiscard]] static std::string encode(const std::vector<ChatSnapshotMessage>& messages);

private:
    std::filesystem::path m_file;
    ChatRedactor m_redactor;
    std::string m_owner;
    std::string m_failure;
    FileManager& m_fileManager;
};

} // namespace ostrel
