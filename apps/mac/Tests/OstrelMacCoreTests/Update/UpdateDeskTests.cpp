/*
 * Checks the update logic from reading a feed to the sentences shown and the files kept, without a
 * network. A table-driven transport and a fixed clock stand in for the outside world, so whole
 * reports can be compared field by field. A check walks its feed list in order, parses the first
 * one it can read, compares versions and returns a report; failures become an "unavailable" report
 * and are not thrown. The saved report and the preferences are then read back leniently. The
 * cutover flag runs through the channel, wording and file tests, and selects the feeds, bundle
 * identifier and file names.
 */
#include "Update/UpdateDesk.hpp"

#include "ErrorMatchers.hpp"
#include "Home/LegacyPaths.hpp"
#include "Support/FileManager.hpp"
#include "TestHome.hpp"
#include "Update/UpdateChannel.hpp"
#include "Update/UpdateError.hpp"
#include "Update/UpdateTransport.hpp"

#include <gtest/gtest.h>

#include <map>

namespace ostrel {
namespace {

using testing::ThrowsError;

// Answers each address from a table: a text, or the sentence it fails with.
class TableTransport final : public UpdateTransport {
public:
    std::map<std::string, std::string> texts;
    std::map<std::string, std::string> failures;
    // Keeps the order of requests, which lets a test prove that later feeds were not contacted.
    std::vector<std::string> asked;

    std::string fetch(const std::string& address) override
    {
        // Recorded before the lookup, so addresses that fail are listed too.
        asked.push_back(address);
        // A failure entry wins over a text for the same address. An empty sentence is still a
        // failure, which one test uses.
        if (const auto failure = failures.find(address); failure != failures.end())
            throw UpdateError(failure->second);
        // An address in neither table throws std::out_of_range, which is not an UpdateError, so
        // list each address a test will reach.
        return texts.at(address);
    }
};

// A constant time lets checkedAtUnixMs be part of an exact comparison.
UpdateDesk::Clock fixedClock()
{
    return [] { return std::uint64_t(1'700'000'000'000); };
}

LegacyPaths homePaths()
{
    return LegacyPaths {testing::TestHome::path() / "data"};
}

TEST(UpdateChannel, CutoverChoosesThePublicFeedsAndTheDesktopIdentifier)
{
    EXPECT_EQ(UpdateChannel::feeds(true), UpdateChannel::publicFeeds());
    EXPECT_EQ(UpdateChannel::feeds(false), UpdateChannel::nativeFeeds());
    // The argument defaults to the public side, both here and for the bundle identifier below.
    EXPECT_EQ(UpdateChannel::feeds(), UpdateChannel::feeds(true));
    EXPECT_EQ(UpdateChannel::bundleIdentifier(false), "com.ostrel.mac");
    EXPECT_EQ(UpdateChannel::bundleIdentifier(), "com.ostrel.desktop");
    EXPECT_FALSE(UpdateChannel::installedVersion().empty());
    // The key depends on the machine that runs the tests. Feeds read with platformKey() therefore
    // carry the same entry for both architectures wherever a download is expected.
    EXPECT_TRUE(UpdateChannel::platformKey() == "linux-x86_64" || UpdateChannel::platformKey() == "linux-aarch64");
}

TEST(UpdateDesk, ReadsFeedsByTheirRules)
{
    struct Case {
        const char* label;
        std::string text;
        ParsedFeed feed;
    };
    // The version is trimmed before its leading lower-case v letters go, so " v2.5.1\n" gives
    // "2.5.1" and "vv1.2" gives "1.2". The digest is trimmed and lowercased. Apart from the
    // version, nothing is required: a missing platform, an entry that is not an object or a field
    // of the wrong type reads as empty text and does not raise an error.
    const Case cases[] = {
        {"trimmed version and digest", R"({"version":" v2.5.1\n","notes":"Fixes","platforms":{"linux-x86_64":)"
            R"({"url":"https://h/a.tar.gz","signature":"sig","sha256":"  ABCDEF\n"},)"
            R"("linux-aarch64":{"url":"https://h/a.tar.gz","signature":"sig","sha256":"  ABCDEF\n"}}})",
            {"2.5.1", "Fixes", "https://h/a.tar.gz", "sig", "abcdef"}},
        {"two leading v letters", R"({"version":"vv1.2"})", {"1.2", "", "", "", ""}},
        {"an upper-case V stays", R"({"version":"V1.2"})", {"V1.2", "", "", "", ""}},
        {"no platforms", R"({"version":"1.0","notes":7})", {"1.0", "", "", "", ""}},
        {"another platform only", R"({"version":"1.0","platforms":{"darwin-aarch64":{"url":"https://x"}}})",
            {"1.0", "", "", "", ""}},
        {"entry not an object", R"({"version":"1.0","platforms":{"linux-x86_64":[1],"linux-aarch64":[1]}})",
            {"1.0", "", "", "", ""}},
        {"fields of other types", R"({"version":"1.0","platforms":{"linux-x86_64":{"url":1,"sha256":false},)"
            R"("linux-aarch64":{"url":1,"sha256":false}}})",
            {"1.0", "", "", "", ""}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.label);
        EXPECT_EQ(UpdateDesk::readFeed(item.text, UpdateChannel::platformKey()), item.feed);
    }
}

TEST(UpdateDesk, RefusesFeedsWithoutJSONOrVersion)
{
    const std::string page = "<html><body>Not found</body></html>";
    EXPECT_THAT([&] { (void)UpdateDesk::readFeed(page, "linux-x86_64"); },
        ThrowsError<UpdateError>("update feed was not json: " + page));
    // An array is valid JSON, but a feed has to be an object, so it gets the same error with the
    // text quoted.
    EXPECT_THAT([] { (void)UpdateDesk::readFeed("[1,2]", "linux-x86_64"); },
        ThrowsError<UpdateError>("update feed was not json: [1,2]"));
    // The check comes after trimming and removing the v, so "v" and blanks count as no version,
    // just like a number or a missing key.
    for (const char* text : {R"({"version":2.5})", R"({"version":"v"})", R"({"version":"   "})", R"({})"}) {
        SCOPED_TRACE(text);
        EXPECT_THAT([text] { (void)UpdateDesk::readFeed(text, "linux-x86_64"); },
            ThrowsError<UpdateError>("update feed has no version"));
    }
}

TEST(UpdateDesk, OrdersVersionsByTheirNumbers)
{
    struct Case {
        const char* a;
        const char* b;
        std::strong_ordering order;
    };
    // Versions compare as lists of digit runs, with whatever lies between them ignored and missing
    // numbers taken as 0. So 32 beats 4 as a number, "1.0" equals "1", and "abc" equals "0". A
    // suffix counts only through its digits: "-rc" changes nothing, while "-beta.1" adds a fourth
    // number and makes 0.2.32-beta.1 the greater one.
    const Case cases[] = {
        {"0.2.32", "0.2.33", std::strong_ordering::less},
        {"0.2.32", "0.2.32", std::strong_ordering::equal},
        {"0.2.32", "0.2.4", std::strong_ordering::greater},
        {"1.0", "1", std::strong_ordering::equal},
        {"1.0.0.1", "1", std::strong_ordering::greater},
        {"0.2.32", "0.2.32-beta.1", std::strong_ordering::less},
        {"v1.2.3", "1-2-3", std::strong_ordering::equal},
        {"1.2.3-rc", "1.2.3", std::strong_ordering::equal},
        {"abc", "0", std::strong_ordering::equal},
        // A run of 25 digits does not fit and is dropped, not wrapped.
        {"1.9999999999999999999999999.2", "1.2", std::strong_ordering::equal},
        {"3.0", "2.99999", std::strong_ordering::greater},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(std::string(item.a) + " vs " + item.b);
        EXPECT_EQ(UpdateDesk::compare(item.a, item.b), item.order);
    }
}

TEST(UpdateDesk, CheckTakesTheFirstReadableFeedAndReportsItsStatus)
{
    TableTransport transport;
    transport.failures["https://one/latest.json"] = "https://one/latest.json: http 404";
    transport.texts["https://two/latest.json"] = R"({"version":"0.2.33","notes":"Faster.","platforms":)"
                                                  R"({"linux-x86_64":{"url":"https://two/a.tar.gz","signature":"s",)"
                                                  R"("sha256":"AB"},"linux-aarch64":{"url":"https://two/a.tar.gz",)"
                                                  R"("signature":"s","sha256":"AB"}}})";
    // This feed offers a higher version but must not be reached, because the second one already
    // answers.
    transport.texts["https://three/latest.json"] = R"({"version":"9.9"})";
    const std::vector<std::string> feeds = {"https://one/latest.json", "https://two/latest.json", "https://three/latest.json"};

    const UpdateReport report = UpdateDesk::check("0.2.32", feeds, UpdateChannel::platformKey(), transport, fixedClock());

    // The feed address is that of the feed that answered, not the first in the list, and the
    // digest "AB" arrives in lower case.
    EXPECT_EQ(report, (UpdateReport {"0.2.32", "0.2.33", "Faster.", "https://two/a.tar.gz", "https://two/latest.json",
                          "available", "", 1'700'000'000'000, "s", "ab"}));
    // Has to come before the loop below, whose checks go through the same transport and add to the
    // list.
    EXPECT_EQ(transport.asked, (std::vector<std::string>(feeds.begin(), feeds.begin() + 2)));

    // The published version stays 0.2.33, so an equal install is up to date and 0.2.40 is newer,
    // since 40 is greater than 33.
    for (const auto& [installed, status] : std::vector<std::pair<std::string, std::string>> {
             {"0.2.33", "up-to-date"}, {"0.2.40", "newer"}}) {
        SCOPED_TRACE(installed);
        EXPECT_EQ(UpdateDesk::check(installed, feeds, UpdateChannel::platformKey(), transport, fixedClock()).status, status);
    }
}

TEST(UpdateDesk, CheckWithoutAFeedIsUnavailableWithTheLastFailureAndItsAddress)
{
    TableTransport transport;
    transport.failures["https://one"] = "https://one: http 500";
    transport.texts["https://two"] = "<html>";
    transport.failures["https://three"] = "https://three: Could not resolve host: three";
    const UpdateReport report = UpdateDesk::check("0.2.32", {"https://one", "https://two", "https://three"},
        "linux-x86_64", transport, fixedClock());
    // When no feed works, the report names the first address but carries the error of the last
    // one.
    EXPECT_EQ(report, (UpdateReport {"0.2.32", "", "", "", "https://one", "unavailable",
                          "https://three: Could not resolve host: three", 1'700'000'000'000, "", ""}));

    // The parse error does not mention its feed, so the address is put in front. The transport
    // errors above already begin with theirs and do not get it twice.
    EXPECT_EQ(UpdateDesk::check("0.2.32", {"https://two"}, "linux-x86_64", transport, fixedClock()).error,
        "https://two: update feed was not json: <html>");
    // With an empty sentence a stock text takes its place, so the report does not end in a bare
    // address.
    transport.failures["https://three"] = "";
    EXPECT_EQ(UpdateDesk::check("0.2.32", {"https://three"}, "linux-x86_64", transport, fixedClock()).error,
        "https://three: update feed was not reachable");
    // An empty list is a missing setting and not a network failure, so it has its own error and no
    // address.
    const UpdateReport none = UpdateDesk::check("0.2.32", {}, "linux-x86_64", transport, fixedClock());
    EXPECT_EQ(none.status, "unavailable");
    EXPECT_EQ(none.error, "No update feed is set in this build.");
    EXPECT_EQ(none.feedURL, "");
}

TEST(UpdateDesk, WordsEveryStatusAndInstallLine)
{
    // Leaves the feed address and the error empty, which matters for the "unavailable" row:
    // without them the line speaks of an unset feed, and with them of an unreachable one.
    const auto report = [](std::string status, std::string installed = "0.2.32") {
        return std::optional<UpdateReport>(UpdateReport {installed, "0.2.4", "", "", "", std::move(status)});
    };
    struct Case {
        std::string line;
        std::string expected;
    };
    // A running check hides any earlier report. The version shown comes from the report, and the
    // separate argument is used only when the report has none, as with 0.2.31. Download progress
    // is 50 of 200 = 25%, capped at 100% and left out when the total is 0 or unknown. The row near
    // the 64-bit maximum would overflow if the count were simply multiplied by 100, and it must
    // round down to 99%. Unknown phases give an empty line.
    const Case cases[] = {
        {UpdateDesk::statusLine(report("up-to-date"), "0.2.32", "checking"), "Checking…"},
        {UpdateDesk::statusLine(std::nullopt, "0.2.32", ""), "Check for updates to compare this install with the latest release."},
        {UpdateDesk::statusLine(report("up-to-date"), "9", ""), "You're up to date (v0.2.32)."},
        {UpdateDesk::statusLine(report("up-to-date", ""), "0.2.31", ""), "You're up to date (v0.2.31)."},
        {UpdateDesk::statusLine(report("newer"), "0.2.32", ""),
            "This build (v0.2.32) is newer than the published release (v0.2.4)."},
        {UpdateDesk::statusLine(report("available"), "0.2.32", ""), "Version 0.2.4 is available."},
        {UpdateDesk::statusLine(report("unavailable"), "0.2.32", ""), "No update feed is set in this build."},
        {UpdateDesk::statusLine(UpdateReport {"0.2.32", "", "", "", "https://one", "unavailable", "https://one: http 500"},
             "0.2.32", ""),
            "Update feed unreachable"},
        {UpdateDesk::statusLine(report("something"), "0.2.32", ""), "Update feed unreachable"},
        {UpdateDesk::installLine("downloading", 50, 200, ""), "Downloading… 25%"},
        {UpdateDesk::installLine("downloading", 300, 200, ""), "Downloading… 100%"},
        {UpdateDesk::installLine("downloading", 50, 0, ""), "Downloading…"},
        {UpdateDesk::installLine("downloading", 50, std::nullopt, ""), "Downloading…"},
        {UpdateDesk::installLine("downloading", ~std::uint64_t(0) - 1, ~std::uint64_t(0), ""), "Downloading… 99%"},
        {UpdateDesk::installLine("verifying-signature", 0, std::nullopt, ""), "Verifying the signature…"},
        {UpdateDesk::installLine("verifying-hash", 0, std::nullopt, ""), "Verifying the hash…"},
        {UpdateDesk::installLine("installing", 0, std::nullopt, ""), "Installing…"},
        {UpdateDesk::installLine("relaunching", 0, std::nullopt, ""), "Relaunching…"},
        {UpdateDesk::installLine("failed", 0, std::nullopt, "The update hash does not match."), "The update hash does not match."},
        {UpdateDesk::installLine("failed", 0, std::nullopt, ""), "The update could not be installed."},
        {UpdateDesk::installLine("", 0, std::nullopt, "left"), ""},
        {UpdateDesk::installLine("paused", 0, std::nullopt, ""), ""},
        {UpdateDesk::channelLine(true, {"https://a/latest.json"}, {"https://a/mac.json"}),
            "Cutover is on. Bundle com.ostrel.desktop. Feed https://a/latest.json."},
        {UpdateDesk::channelLine(false, {"https://a/latest.json"}, {"https://a/mac.json"}),
            "Cutover is off. Bundle com.ostrel.mac. Feed https://a/mac.json. This check does not replace "
            "https://a/latest.json."},
        {UpdateDesk::channelLine(true, {}, {}), "Cutover is on. Bundle com.ostrel.desktop. No update feed is set in this build."},
        {UpdateDesk::channelLine(false, {}, {}), "Cutover is off. Bundle com.ostrel.mac. No update feed is set in this build."},
        {UpdateDesk::channelLine(false, {"https://a/latest.json"}, {}),
            "Cutover is off. Bundle com.ostrel.mac. No update feed is set in this build. This check does not replace "
            "https://a/latest.json."},
        {UpdateDesk::prefsLine(UpdatePrefs {}),
            "Check automatically is on. Download automatically is off. Install on quit is off."},
        {UpdateDesk::prefsLine(UpdatePrefs {false, true, true, "1.0"}),
            "Check automatically is off. Download automatically is on. Install on quit is on."},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.expected);
        EXPECT_EQ(item.line, item.expected);
    }
}

TEST(UpdateDesk, SavedCheckAndPreferencesReadBackByTheirTypes)
{
    const LegacyPaths paths = homePaths();
    // The flag picks a separate file for each channel, so neither overwrites what the other has
    // saved.
    EXPECT_EQ(UpdateDesk::checkFile(paths, true), paths.dotOstrel() / "update-check.json");
    EXPECT_EQ(UpdateDesk::checkFile(paths, false), paths.dotOstrel() / "update-check-mac.json");
    EXPECT_EQ(UpdateDesk::prefsFile(paths, true), paths.dotOstrel() / "update-prefs.json");
    EXPECT_EQ(UpdateDesk::prefsFile(paths, false), paths.dotOstrel() / "update-prefs-mac.json");

    // The data folder does not exist yet: remember makes it.
    const UpdateReport report {"0.2.32", "0.2.33", "n", "https://a", "https://f", "available", "", 42, "s", "ab"};
    UpdateDesk::remember(report, paths, true, FileManager::standard());
    EXPECT_EQ(UpdateDesk::loadSaved(paths, true, FileManager::standard()), report);
    // Only the cutover file was written, so the other channel must still find nothing.
    EXPECT_EQ(UpdateDesk::loadSaved(paths, false, FileManager::standard()), std::nullopt);

    struct SavedCase {
        const char* text;
        std::optional<std::uint64_t> checkedAt; // none: no report
    };
    // A time that is not a non-negative integer becomes 0 and the report is kept, because the
    // status alone decides whether there is one. An empty or missing status, an array or broken
    // JSON gives no report.
    const SavedCase saved[] = {
        {R"({"status":"up-to-date","checkedAt":-5})", 0},
        {R"({"status":"up-to-date","checkedAt":1.5})", 0},
        {R"({"status":"up-to-date","checkedAt":"7"})", 0},
        {R"({"status":"up-to-date","checkedAt":true})", 0},
        {R"({"status":"up-to-date","checkedAt":7})", 7},
        {R"({"status":"","checkedAt":7})", std::nullopt},
        {R"({"checkedAt":7})", std::nullopt},
        {"[]", std::nullopt},
        {"{", std::nullopt},
    };
    for (const SavedCase& item : saved) {
        SCOPED_TRACE(item.text);
        testing::writeText(UpdateDesk::checkFile(paths, false), item.text);
        const auto read = UpdateDesk::loadSaved(paths, false, FileManager::standard());
        // Ends the test on a mismatch, so the dereference of checkedAt below is reached only when
        // both sides have a value.
        ASSERT_EQ(read.has_value(), item.checkedAt.has_value());
        if (read) {
            EXPECT_EQ(read->checkedAtUnixMs, *item.checkedAt);
        }
    }

    struct PrefsCase {
        const char* text;
        UpdatePrefs prefs;
    };
    // A null text stands for no file. Fields are read one by one, and one of the wrong type keeps
    // its default: the string "false" does not turn automatic checks off.
    const PrefsCase prefs[] = {
        {nullptr, {}},
        {R"({"autoCheck":"false"})", {}},
        {R"({"autoCheck":false,"autoDownload":true,"autoInstall":true,"dismissedVersion":"0.2.33"})",
            {false, true, true, "0.2.33"}},
        {R"({"dismissedVersion":3})", {}},
        {"not json", {}},
    };
    for (const PrefsCase& item : prefs) {
        SCOPED_TRACE(item.text ? item.text : "no file");
        // Clears the previous row's file, so the row without text really runs with none. Removing
        // a file that is not there is no error.
        std::filesystem::remove(UpdateDesk::prefsFile(paths, true));
        if (item.text)
            testing::writeText(UpdateDesk::prefsFile(paths, true), item.text);
        EXPECT_EQ(UpdateDesk::loadPrefs(paths, true, FileManager::standard()), item.prefs);
    }
    // Differs from the defaults in three of its four fields, so preferences that were not saved
    // could not pass as read back.
    const UpdatePrefs changed {false, true, false, "0.2.40"};
    UpdateDesk::savePrefs(changed, paths, false, FileManager::standard());
    EXPECT_EQ(UpdateDesk::loadPrefs(paths, false, FileManager::standard()), changed);
}

} // namespace
} // namespace ostrel
