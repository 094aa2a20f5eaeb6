/*
 * Checks the way from a take's path to something usable: LibraryTakeFile confirms that it is a
 * file inside the recording folder and copies it, and LibraryPlayback opens a listed take and
 * works out where to resume. Problems come back as values or as text for the user, not as
 * exceptions. The last test covers the search over titles and transcripts.
 */
#include "Library/LibraryTakeFile.hpp"

#include "Platform/Clipboard/FakeClipboard.hpp"
#include "Library/LibraryPlayback.hpp"
#include "Library/LibraryTranscriptFilter.hpp"
#include "Library/LibraryView.hpp"
#include "Support/FileManager.hpp"

#include "TestHome.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using Problem = LibraryTakeFile::Problem;

TEST(LibraryTakeFile, ChecksThatTheTakeIsAFileInsideTheRecordingFolder)
{
    const auto root = testing::TestHome::path() / "Library";
    const auto movie = root / "takes" / "t.mp4";
    testing::writeText(movie, "movie");
    // Library2 begins with the same letters as Library, so comparing the paths as plain text would
    // wrongly put this file inside.
    testing::writeText(testing::TestHome::path() / "Library2" / "o.mp4", "movie");
    // The link lies inside the folder by name but leads outside it, so the check has to follow
    // links. Writing the movie first has created the folder that the link goes into.
    fs::create_symlink(testing::TestHome::path() / "Library2" / "o.mp4", root / "link.mp4");
    auto& files = FileManager::standard();

    // The result holds either the file's path or the problem. A folder counts as not on disk,
    // since a take must be a file. In the last case the movie does exist, and the missing
    // recording folder is what gets reported.
    const struct {
        const char* label;
        std::string path;
        fs::path folder;
        std::variant<fs::path, Problem> result;
    } cases[] = {
        {"a take inside", " " + movie.string() + " ", root, movie},
        {"blank", "  ", root, Problem::needsPath},
        {"missing", (root / "nope.mp4").string(), root, Problem::notOnDisk},
        {"a folder", (root / "takes").string(), root, Problem::notOnDisk},
        {"the folder itself", root.string(), root, Problem::notOnDisk},
        {"link to outside", (root / "link.mp4").string(), root, Problem::outsideLibrary},
        {"sibling with a longer name", (testing::TestHome::path() / "Library2" / "o.mp4").string(), root, Problem::outsideLibrary},
        {"folder gone", movie.string(), testing::TestHome::path() / "Gone", Problem::folderMissing},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.label);
        EXPECT_EQ(LibraryTakeFile::file(each.path, each.folder, files), each.result);
    }
}

TEST(LibraryTakeFile, NamesAMissingRecordingFolder)
{
    EXPECT_EQ(LibraryTakeFile::message(Problem::folderMissing), "That recording folder is not on disk.");
}

TEST(LibraryTakeFile, CopyReportsTheProblemTheClipboardOrSuccess)
{
    const auto root = testing::TestHome::path() / "Library";
    const auto movie = root / "t.mp4";
    testing::writeText(movie, "movie");
    FakeClipboard clipboard;
    auto& files = FileManager::standard();
    EXPECT_EQ(LibraryTakeFile::copy(movie.string(), root, files, clipboard), "Copied the take.");
    EXPECT_EQ(clipboard.copied(), (std::vector<fs::path>{movie}));
    EXPECT_EQ(LibraryTakeFile::copy("", root, files, clipboard), "a take needs a path");
    // The clipboard's reason is trimmed and put after a colon. With an empty reason the colon goes
    // as well.
    clipboard.failWith(" no display \n");
    EXPECT_EQ(LibraryTakeFile::copy(movie.string(), root, files, clipboard), "could not copy the take: no display");
    clipboard.failWith("");
    EXPECT_EQ(LibraryTakeFile::copy(movie.string(), root, files, clipboard), "could not copy the take");
}

TEST(LibraryPlayback, OpensOnlyListedTakesThatAreOnDisk)
{
    // The second take has its flag set, and open answers as if it were not listed at all. The last
    // argument of open says whether the file is on disk.
    const std::vector<LibraryTake> takes = {{"/t.mp4", "Demo", "", "", "", {}, false, ""}, {"/x.mp4", "", "", "", "", {}, true, ""}};
    const auto opened = LibraryPlayback::open(" /t.mp4 ", takes, true);
    ASSERT_TRUE(std::holds_alternative<LibraryPlayback::Opened>(opened));
    EXPECT_EQ(std::get<LibraryPlayback::Opened>(opened), (LibraryPlayback::Opened{"/t.mp4", "Demo"}));
    EXPECT_EQ(std::get<LibraryError>(LibraryPlayback::open("/x.mp4", takes, true)).message(), "That take is not in the library.");
    EXPECT_EQ(std::get<LibraryError>(LibraryPlayback::open("/t.mp4", takes, false)).message(),
        "That take is not on disk. It was left in the library.");
    // Without a path nothing begins to play, even when there is a title.
    EXPECT_FALSE(LibraryPlayback::beginsPlaying({"", "x"}));
}

TEST(LibraryPlayback, ResumesOnlyAtAValidPosition)
{
    using Resume = LibraryPlayback::Resume;
    EXPECT_EQ(Resume::afterMove(12.5, 2, true), (Resume{12.5, 2, true}));
    // Negative zero is a valid position because it does not compare as less than zero.
    EXPECT_EQ(Resume::afterMove(-0.0, 1, true).seek, true);
    // NaN, infinity and negative positions fall back to 0 without a seek, while the second value,
    // 1.5, is carried over unchanged.
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -1.0})
        EXPECT_EQ(Resume::afterMove(bad, 1.5, true), (Resume{0, 1.5, false}));
    EXPECT_EQ(Resume::afterMove(3, 1, false), (Resume{0, 1, false}));
}

TEST(LibraryTranscriptSearch, MatchesTitleAndTranscriptAsOneLowerCasedText)
{
    EXPECT_TRUE(LibraryTranscriptSearch::shows("hello world", "", "HELLO"));
    EXPECT_TRUE(LibraryTranscriptSearch::shows("hello world", "", "o w"));
    // The match runs across the join: title and transcript are searched as one text with a space
    // between them.
    EXPECT_TRUE(LibraryTranscriptSearch::shows("Intro", "welcome all", "intro welcome"));
    EXPECT_TRUE(LibraryTranscriptSearch::shows("x", "y", "  "));
    EXPECT_FALSE(LibraryTranscriptSearch::shows("x", "y", "z"));
    // Pieces are joined with a space and are not trimmed: the blank after "one" and the joins on
    // either side of the empty piece make three.
    EXPECT_EQ(LibraryTranscriptSearch::words({{0, 1, "one "}, {1, 2, ""}, {2, 3, "two"}}), "one   two");
}

} // namespace
} // namespace ostrel
