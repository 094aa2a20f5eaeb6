/*
 * Checks which share links may be acted on, how long a copy is announced, and what reaches the
 * clipboard or the browser. The two recorders keep what they are handed in order, so a refused
 * link shows up as a missing entry.
 */
#include "Share/ShareLinkActions.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

struct RecordingClipboard final : ShareLinkClipboard {
    void copy(const std::string& text) override { copied.push_back(text); }
    std::vector<std::string> copied;
};

struct RecordingBrowser final : ShareLinkBrowser {
    void open(const std::string& url) override { opened.push_back(url); }
    std::vector<std::string> opened;
};

TEST(ShareLinkActions, TakesOnlyWebAddressesWithAHost)
{
    const struct {
        const char* link;
        std::optional<std::string> payload;
    } cases[] = {
        {"  https://share.test/v/1 \n", "https://share.test/v/1"},
        {"HTTPS://Share.test/v/1", "HTTPS://Share.test/v/1"},
        {"http://share.test", "http://share.test"},
        {"ftp://share.test/v", std::nullopt},
        {"file:///tmp/v", std::nullopt},
        {"share.test/v/1", std::nullopt},
        {"https://", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.link);
        EXPECT_EQ(ShareLinkActions::payload(entry.link), entry.payload);
    }
}

TEST(ShareLinkActions, ShowsCopiedForTwoSecondsAfterACopy)
{
    // With the copy at 10 s, 11.9 s still shows it and 12 s no longer does. A time before the
    // copy, 9 s, shows nothing.
    const auto copied = std::chrono::steady_clock::time_point {} + 10s;
    EXPECT_FALSE(ShareLinkActions::showsCopied(std::nullopt, copied, 2));
    EXPECT_TRUE(ShareLinkActions::showsCopied(copied, copied + 1900ms, 2));
    EXPECT_FALSE(ShareLinkActions::showsCopied(copied, copied + 2s, 2));
    EXPECT_FALSE(ShareLinkActions::showsCopied(copied, copied - 1s, 2));
    EXPECT_EQ(ShareLinkActions::copyTitle(true), "Copied");
    EXPECT_EQ(ShareLinkActions::copyTitle(false), "Copy Share Link");
}

TEST(ShareLinkActions, HandsOnlyALinkToTheClipboardOrTheBrowser)
{
    RecordingClipboard clipboard;
    RecordingBrowser browser;
    EXPECT_EQ(ShareLinkCommand::copy(" https://share.test/v/1 ", clipboard), "https://share.test/v/1");
    // Nothing is opened for a blank link, so the browser ends with one entry, from the call below.
    EXPECT_EQ(ShareLinkCommand::open("  ", browser), std::nullopt);
    EXPECT_EQ(ShareLinkCommand::open("https://share.test/v/1", browser), "https://share.test/v/1");
    EXPECT_THAT(clipboard.copied, ::testing::ElementsAre("https://share.test/v/1"));
    EXPECT_THAT(browser.opened, ::testing::ElementsAre("https://share.test/v/1"));
}

} // namespace
} // namespace ostrel
