#include "Live/Chat/PlaceholderChatProviders.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace ostrel {
namespace {

TEST(PlaceholderChatProviders, RefuseEverythingWithTheirSentenceWhateverTheyWereAsked)
{
    const std::vector<std::pair<std::shared_ptr<ChatProvider>, std::string>> cases = {
        {std::make_shared<XChatProvider>(), "X chat is not available in this build"},
        {std::make_shared<NoChatProvider>(), "This destination has no chat support."},
    };
    for (const auto& [provider, sentence] : cases) {
        SCOPED_TRACE(sentence);
        int events = 0;
        // Starting, stopping and starting again must change nothing: the status stays unavailable
        // and neither callback ever receives an event.
        provider->start([&](const ChatEvent&) { ++events; });
        provider->stop();
        provider->start([&](const ChatEvent&) { ++events; });
        EXPECT_EQ(provider->status(), ChatProviderStatus::unavailable(sentence));
        EXPECT_EQ(provider->send("hi"), ModerationResult::refused(sentence));
        EXPECT_EQ(provider->moderate(ModerationAction::ban("u")), ModerationResult::refused(sentence));
        EXPECT_EQ(provider->moderate(ModerationAction::remove("x:1")), ModerationResult::refused(sentence));
        // With no restart on offer, a caller has no reason to keep retrying a provider that cannot
        // work.
        EXPECT_FALSE(provider->canRestartAfterFailure());
        EXPECT_EQ(events, 0);
    }
}

} // namespace
} // namespace ostrel
