// The chat clients of destinations whose chat cannot be read: X, and custom servers. They read
// nothing and refuse every request with their one sentence. Main thread, like every client.
#pragma once

#include "Live/Chat/ChatModels.hpp"

namespace ostrel {

class UnavailableChatProvider : public ChatProvider {
public:
    void start(ChatEventCallback) override {}
    void stop() override {}
    [[nodiscard]] ModerationResult moderate(const ModerationAction&) override { return ModerationResult::refused(moderationReason()); }
    [[nodiscard]] ChatProviderStatus status() const override { return ChatProviderStatus::unavailable(moderationReason()); }
};

class XChatProvider final : public UnavailableChatProvider {
public:
    [[nodiscard]] std::string moderationReason() const override { return "X chat is not available in this build"; }
};

class NoChatProvider final : public UnavailableChatProvider {
public:
    [[nodiscard]] std::string moderationReason() const override { return "This destination has no chat support."; }
};

} // namespace ostrel
