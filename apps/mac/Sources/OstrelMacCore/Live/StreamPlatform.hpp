// The platform of a live destination (YouTube, Twitch, X or a custom server): its texts, default
// ingest address and chat support, and the rule that infers it from a server address. Pure; any
// thread.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

enum class StreamPlatform { youtube, twitch, x, custom };

namespace StreamPlatforms {

inline constexpr std::array<StreamPlatform, 4> allCases = {
    StreamPlatform::youtube, StreamPlatform::twitch, StreamPlatform::x, StreamPlatform::custom};

[[nodiscard]] std::string_view rawValue(StreamPlatform platform);
// Exact text; none for any other.
[[nodiscard]] std::optional<StreamPlatform> fromRawValue(std::string_view raw);
[[nodiscard]] std::string_view displayName(StreamPlatform platform);
[[nodiscard]] bool supportsChat(StreamPlatform platform);
[[nodiscard]] std::string_view defaultIngest(StreamPlatform platform);
[[nodiscard]] std::string_view keyHelp(StreamPlatform platform);
[[nodiscard]] std::string_view glyph(StreamPlatform platform);
// The platform whose domains hold the address's host; custom for everything else. Never fails.
[[nodiscard]] StreamPlatform infer(std::string_view url);

} // namespace StreamPlatforms
} // namespace ostrel
