/*
 * Builds chat times and messages for the tests, counting seconds from one fixed instant so that
 * results don't depend on the clock.
 */
#pragma once

#include "Live/Chat/ChatModels.hpp"

#include <chrono>
#include <string>

namespace ostrel::testing {

inline ChatTime at(double seconds)
{
    return ChatTime(std::chrono::duration_cast<ChatTime::duration>(std::chrono::duration<double>(1'700'000'000.0 + seconds)));
}

// Both time arguments receive the same instant, so a message shows no delay.
inline ChatMessage chatMessage(const std::string& nativeID, double sentAt, const std::string& destination = "d1",
    StreamPlatform platform = StreamPlatform::twitch, const std::string& authorID = "u1", const std::string& text = "hello")
{
    return ChatMessage::make(nativeID, destination, platform, "Viewer " + authorID, authorID, text, at(sentAt), at(sentAt), {},
        false, {});
}

} // namespace ostrel::testing
