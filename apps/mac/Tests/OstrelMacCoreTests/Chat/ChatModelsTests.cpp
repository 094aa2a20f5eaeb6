/*
 * Checks the chat value types on their own, without a session: message IDs, moderation targets,
 * status labels, the provider base class, secret redaction and the stoppable sleep.
 * StatusOnlyProvider has a settable status and reason, so the behaviour that ChatProvider supplies
 * by itself can be seen. The redactor tests compare whole output strings, which also shows that
 * the text around a secret is left as it was.
 */
#include "Live/Chat/ChatModels.hpp"

#include "ChatFixtures.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace ostrel {
namespace {

using testing::chatMessage;

TEST(ChatModels, MessageIDJoinsPlatformAndNativeIDAndFlagsTakePartInEquality)
{
    EXPECT_EQ(chatMessage("abc", 0).id, "twitch:abc");
    // An empty native ID still yields the platform and the colon.
    EXPECT_EQ(chatMessage("", 0, "d1", StreamPlatform::custom).id, "custom:");
    auto flagged = chatMessage("abc", 0);
    flagged.flags.push_back(ChatFlag::of(ChatFlag::Kind::question));
    EXPECT_NE(flagged, chatMessage("abc", 0));
}

TEST(ChatModels, NativeMessageIDDropsOnlyThePlatformPrefix)
{
    EXPECT_EQ(ModerationAction::remove("twitch:abc").nativeMessageID(), "abc");
    EXPECT_EQ(ModerationAction::remove("abc").nativeMessageID(), "abc");
    // The cut is made at the first colon, so a native ID that contains colons itself stays whole.
    EXPECT_EQ(ModerationAction::remove("youtube:a:b").nativeMessageID(), "a:b");
    EXPECT_EQ(ModerationAction::remove("").nativeMessageID(), std::nullopt);
    // Timeouts and bans name an author, so there is no message ID to return.
    EXPECT_EQ(ModerationAction::timeout("u", 60).nativeMessageID(), std::nullopt);
    EXPECT_EQ(ModerationAction::ban("u").nativeMessageID(), std::nullopt);
}

TEST(ChatModels, StatusLabelsAndReasons)
{
    EXPECT_EQ(ChatProviderStatus::failed("x").label(), "Stopped");
    EXPECT_EQ(ChatProviderStatus::failed("x").reason, "x");
    EXPECT_EQ(ChatProviderStatus::needsCredentials("r").label(), "Sign in to read");
    EXPECT_EQ(ChatProviderStatus::reading().label(), "Reading");
    EXPECT_EQ(ChatProviderStatus::reading().reason, "");
}

// Leaves send() and canRestartAfterFailure() to the base class, which is what the next test
// examines.
class StatusOnlyProvider : public ChatProvider {
public:
    ChatProviderStatus current = ChatProviderStatus::idle();
    std::string reason;
    void start(ChatEventCallback) override {}
    void stop() override {}
    ModerationResult moderate(const ModerationAction&) override { return ModerationResult::ok(); }
    ChatProviderStatus status() const override { return current; }
    std::string moderationReason() const override { return reason; }
};

TEST(ChatModels, ProviderDefaultsRestartOnlyAfterFailureAndRefuseReplies)
{
    StatusOnlyProvider provider;
    provider.current = ChatProviderStatus::failed("gone");
    EXPECT_TRUE(provider.canRestartAfterFailure());
    provider.current = ChatProviderStatus::needsCredentials("sign in");
    EXPECT_FALSE(provider.canRestartAfterFailure());
    EXPECT_EQ(provider.send("hi"), ModerationResult::refused("Replies are not available for this destination."));
    // A non-empty moderation reason replaces the general refusal text of the default send().
    provider.reason = "X chat is not available in this build";
    EXPECT_EQ(provider.send("hi"), ModerationResult::refused("X chat is not available in this build"));
}

TEST(ChatRedactor, HidesEverySecretFormLongestFirst)
{
    const ChatRedactor redactor({"", "  ", "ab/c d", "ab"});
    // The empty secret is dropped, but one made of spaces is kept. Longest first matters because
    // replacing "ab" early would turn "ab/c d" into "[redacted]/c d" and leave the rest readable.
    EXPECT_EQ(redactor.secrets(), (std::vector<std::string>{"ab/c d", "  ", "ab"}));
    EXPECT_EQ(redactor.text("x ab/c d y"), "x [redacted] y");
    EXPECT_EQ(redactor.text("u=ab%2Fc%20d"), "u=[redacted]");
    // Percent escapes may be written with upper or lower case hex digits, and both must match.
    EXPECT_EQ(redactor.text("u=ab%2fc%20d"), "u=[redacted]");
    // JSON may write a slash as "\/", so that form of the secret is hidden too.
    EXPECT_EQ(redactor.text(R"({"k":"ab\/c d"})"), R"({"k":"[redacted]"})");
    EXPECT_EQ(ChatRedactor({"Tok3n"}).text("tok3n"), "[redacted]");
    EXPECT_EQ(ChatRedactor().text("plain"), "plain");
}

TEST(ChatRedactor, PlatformReasonPrefersTheErrorMessage)
{
    const ChatRedactor redactor({"SECRET"});
    // The message inside "error" comes first, then a top-level "message", then the fallback.
    // Secrets in the chosen message are hidden.
    EXPECT_EQ(redactor.platformReason(R"({"error":{"message":"bad SECRET"}})", "fb"), "bad [redacted]");
    EXPECT_EQ(redactor.platformReason(R"({"error":"x","message":"top"})", "fb"), "top");
    EXPECT_EQ(redactor.platformReason(R"({"other":1})", "fb SECRET"), "fb [redacted]");
    EXPECT_EQ(redactor.platformReason("not json", "fb SECRET"), "fb SECRET");
}

TEST(ChatModels, ChatSleepEndsEarlyWhenStopped)
{
    // True means the full time passed, which for zero seconds is at once.
    EXPECT_TRUE(chatSleep(0, {}));
    std::stop_source stop;
    // Declared after the stop source it refers to, so the thread is joined before that source is
    // destroyed. The stop may come before or during the sleep, and both must return false.
    std::jthread stopper([&] { stop.request_stop(); });
    EXPECT_FALSE(chatSleep(30, stop.get_token()));
}

} // namespace
} // namespace ostrel
