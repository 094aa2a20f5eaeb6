// The write side of Twitch chat: moderation and replies on the Helix API with the user's
// credentials, and the user-id lookups they share. Each operation works on a copy of the
// credentials and hands back the ids it learned, so the caller stores them once. Nothing throws:
// every outcome is a ModerationResult whose refusals pass through the redactor. Blocks while the
// transport works; any thread.
#pragma once

#include "Live/Chat/ChatModels.hpp"
#include "Live/Chat/TwitchChatEvents.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace ostrel::TwitchHelix {

inline constexpr std::string_view origin = "https://api.twitch.tv";
inline constexpr int longestTimeoutSeconds = 1'209'600; // two weeks
inline constexpr std::size_t longestReply = 500;        // user-perceived characters

struct Outcome {
    ModerationResult result;
    // Both ids, once found; none when the lookups did not finish.
    std::optional<TwitchModerationCredentials> learned;
};

// Empty when moderation is possible, otherwise the sentence shown instead of its controls.
[[nodiscard]] std::string moderationReason(const std::optional<TwitchModerationCredentials>& credentials);

// Deletes a message ("twitch:" ids only), times out or bans its author.
[[nodiscard]] Outcome moderate(HTTPTransport& http, const std::optional<TwitchModerationCredentials>& credentials,
    const std::string& channel, const ChatRedactor& redactor, const ModerationAction& action);

// Posts `text` exactly as given as the signed-in user's chat message.
[[nodiscard]] Outcome send(HTTPTransport& http, const std::optional<TwitchModerationCredentials>& credentials,
    const std::string& channel, const ChatRedactor& redactor, const std::string& text);

} // namespace ostrel::TwitchHelix
