/*
 * Drives the log through its static calls and reads back what reached standard error and the file.
 * The file and the redactor belong to the log rather than to a test, so the fixture clears both
 * after each one. A test opens the file first, captures standard error around its writes, and then
 * compares the two outputs. The cases cover the form of a line, redaction, the turnover by size,
 * and the permissions and failures of opening.
 */
#include "Support/Log.hpp"

#include "Home/LegacyPaths.hpp"
#include "Live/Publisher.hpp"

#include "TestHome.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace ostrel {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;
using testing::TestHome;

// getline() drops the line break and adds no empty entry after the last one, so the size is the
// number of lines written.
std::vector<std::string> linesOf(const fs::path& file)
{
    std::istringstream text(testing::readText(file));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

// The mask is 0777: set-id and sticky bits drop out, and comparisons see only the rights of owner,
// group and others.
fs::perms modeOf(const fs::path& path)
{
    return fs::status(path).permissions() & fs::perms::all;
}

// Every test leaves the log as a program finds it: no file, no redactor.
class LogTest : public ::testing::Test {
protected:
    // GoogleTest runs this even when an ASSERT ends the test early, so an open file or a redactor
    // does not reach the next test.
    void TearDown() override
    {
        Log::closeFile();
        Log::setRedactor({});
    }

    const fs::path file = LegacyPaths {TestHome::path()}.logFile();
};

TEST_F(LogTest, WritesOneStampedLineAnEventToStandardErrorAndTheFile)
{
    ASSERT_TRUE(Log::openFile(file));
    ::testing::internal::CaptureStderr();
    Log::write("the camera went away");
    // The exception's text holds a line break on purpose: it must come out as one space, after the
    // message and ": ".
    Log::failure("could not save the upload queue", std::runtime_error("disk full\nsecond line"));
    const std::string errors = ::testing::internal::GetCapturedStderr();

    const auto lines = linesOf(file);
    ASSERT_EQ(lines.size(), 2U) << "a line break inside an event stays on its line";
    // MatchesRegex must match the whole line: a UTC time to the millisecond, one word without
    // space or colon, ": ", then the message.
    const std::string stamp = R"(^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}Z [^ :]+: )";
    EXPECT_THAT(lines[0], MatchesRegex(stamp + "the camera went away$"));
    EXPECT_THAT(lines[1], MatchesRegex(stamp + "could not save the upload queue: disk full second line$"));
    // Equal texts mean equal stamps too, so the two outputs cannot each read the clock for
    // themselves.
    EXPECT_EQ(errors, testing::readText(file));

    Log::closeFile();
    ::testing::internal::CaptureStderr();
    Log::write("after the file");
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("after the file"));
    EXPECT_EQ(linesOf(file).size(), 2U) << "without a file the log is standard error alone";
}

TEST_F(LogTest, KeepsSecretsOutThroughTheInstalledRedactor)
{
    ASSERT_TRUE(Log::openFile(file));
    Log::setRedactor([](std::string_view text) { return Publisher::redact(text); });
    ::testing::internal::CaptureStderr();
    Log::write("publish to rtmps://live.example:443/app/sk_live_4242?auth=9 refused");
    Log::write("probe https://ingest.example/whip?authorization=tok-99&x=1 failed");
    const std::string errors = ::testing::internal::GetCapturedStderr();

    // Both outputs are checked, since a redactor applied to just one would still leak through the
    // other.
    for (const std::string& text : {testing::readText(file), errors}) {
        // The path segment after "/app" goes together with the query, while in the second address
        // only the value of "authorization" is masked and "x=1" stays.
        EXPECT_THAT(text, HasSubstr("rtmps://live.example:443/app refused"));
        EXPECT_THAT(text, HasSubstr("authorization=***&x=1"));
        EXPECT_THAT(text, Not(HasSubstr("sk_live_4242")));
        EXPECT_THAT(text, Not(HasSubstr("tok-99")));
    }
}

TEST_F(LogTest, TurnsTheFileOverBeforeItPassesItsLimitKeepingTwoOlderOnes)
{
    // A line here takes at least 69 bytes: 24 of stamp, a space, a word of one or more, ": ", 40
    // of text and the break. At most five fit in 400, so forty events turn the file over several
    // times.
    constexpr std::uintmax_t limit = 400;
    ASSERT_TRUE(Log::openFile(file, limit));
    ::testing::internal::CaptureStderr();
    for (int event = 0; event < 40; ++event)
        Log::write("event " + std::to_string(event) + " with some words to fill the line");
    (void)::testing::internal::GetCapturedStderr();

    const fs::path first = file.string() + ".1";
    const fs::path second = file.string() + ".2";
    EXPECT_FALSE(fs::exists(file.string() + ".3"));
    std::vector<std::string> kept;
    // Oldest file first, so that the joined lines read in the order they were written.
    for (const fs::path& part : {second, first, file}) {
        ASSERT_TRUE(fs::exists(part)) << part;
        EXPECT_LE(fs::file_size(part), limit) << part;
        EXPECT_EQ(modeOf(part), fs::perms::owner_read | fs::perms::owner_write) << part;
        for (const auto& line : linesOf(part))
            kept.push_back(line);
    }
    // Stops here when nothing was kept, as back() on an empty vector is undefined.
    ASSERT_FALSE(kept.empty());
    EXPECT_THAT(kept.back(), HasSubstr("event 39 with"));
    // The three files hold the latest events in order, none missing between them.
    const int oldest = 40 - static_cast<int>(kept.size());
    // If 12 lines were kept, oldest is 28: index 0 must be event 28 and index 11 event 39. A line
    // lost at a turnover would break the match.
    for (std::size_t index = 0; index < kept.size(); ++index)
        EXPECT_THAT(kept[index], HasSubstr("event " + std::to_string(oldest + static_cast<int>(index)) + " with"));
}

TEST_F(LogTest, TheFileAndItsFolderAreOwnerOnlyAndAnUnopenableFileSaysWhy)
{
    // With no umask to take rights away, owner-only modes can come only from what the log itself
    // asks for.
    const mode_t before = ::umask(0);
    ASSERT_TRUE(Log::openFile(file));
    ::umask(before);
    EXPECT_EQ(modeOf(file), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(modeOf(file.parent_path()), fs::perms::owner_all);

    Log::closeFile();
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    ASSERT_TRUE(Log::openFile(file));
    EXPECT_EQ(modeOf(file), fs::perms::owner_read | fs::perms::owner_write) << "a file others could read is closed to them";

    // The parent is a plain file, so the open fails with "Not a directory" whoever runs the test,
    // which a folder without rights would not do for root.
    const fs::path blocked = TestHome::path() / "plain-file" / "ostrel.log";
    testing::writeText(TestHome::path() / "plain-file", "not a folder");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(Log::openFile(blocked));
    Log::write("still told");
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(errors, HasSubstr("could not open the log file " + blocked.string() + ": Not a directory"));
    EXPECT_THAT(errors, HasSubstr("still told"));
    EXPECT_THAT(testing::readText(file), Not(HasSubstr("still told"))) << "the file before was closed";
}

} // namespace
} // namespace ostrel
