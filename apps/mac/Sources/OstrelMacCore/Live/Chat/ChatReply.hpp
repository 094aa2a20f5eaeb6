// What the presenter approves before anything reaches a chat: a reply draft prepared by the chat
// assistant for one viewer's message. A plain value, any thread.
#pragma once

#include "Live/Chat/ChatModels.hpp"

#include <string>

namespace ostrel {

struct ChatDraft {
    std::string id; // a UUID, new for each draft
    ChatMessage message; // the viewer's message as it was offered, with its flags
    std::string originalAnswer; // the stored answer that matched
    std::string text; // the proposed reply, or the presenter's edit after a failed send
    bool operator==(const ChatDraft&) const = default;
};

} // namespace ostrel
