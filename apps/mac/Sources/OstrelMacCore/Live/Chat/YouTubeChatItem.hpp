// One element of a YouTube live chat answer's "items" as the chat event it stands for: a text or
// Super Chat message, the deletion of a message, or the ban of a viewer. Every text taken from the
// item passes through the client's redactor. Malformed items and other types give none; nothing
// throws. Pure; any thread.
#pragma once

#include "Live/Chat/ChatModels.hpp"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace ostrel::YouTubeChatItem {

// `receivedAt` stamps messages, and stands in for a missing or unreadable "publishedAt".
[[nodiscard]] std::optional<ChatEvent> event(const nlohmann::json& item, const std::string& destinationID,
    const ChatRedactor& redactor, ChatTime receivedAt);

// An RFC 3339 internet date-time ("2024-05-01T12:00:00Z", "…T12:00:00.250+02:00"); none otherwise.
[[nodiscard]] std::optional<ChatTime> internetDate(std::string_view text);

} // namespace ostrel::YouTubeChatItem
