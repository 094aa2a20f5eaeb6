#include "Platform/Media/MovieFile.hpp"
#include "Platform/Media/MovieProbe.hpp"
#include "Platform/Media/VideoFrameReader.hpp"

#include "NoPlainFile.hpp"
#include "TakeFixtures.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <thread>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs `read` on a thread of its own and says whether it came back within the deadline. A reader
// that hangs in open() on a pipe is freed by opening the pipe's other end, so the test ends either
// way.
bool returnsAtOnce(const fs::path& movie, const std::function<void()>& read)
{
    std::packaged_task<void()> task(read);
    std::future<void> done = task.get_future();
    std::thread reader(std::move(task));
    const bool inTime = done.wait_for(10s) == std::future_status::ready;
    if (!inTime) {
        const int writer = ::open(movie.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        done.wait_for(10s);
        if (writer >= 0)
            ::close(writer);
    }
    reader.join();
    return inTime;
}

// A take movie cut inside its index (its moov box), wherever the box lies.
fs::path cutTake(const fs::path& folder)
{
    const fs::path whole = folder / "whole.mp4";
    testing::makeTake(whole, /*seconds=*/2, /*width=*/160, /*height=*/90);
    const fs::path cut = folder / "cut.mp4";
    testing::writeText(cut, testing::cutInsideIndex(testing::readText(whole)));
    return cut;
}

// Every reader of the media layer meets each kind of movie that is no playable file and comes
// back at once with nothing; the page's sentence names the file, and the planted things stand.
TEST(MovieFileIntegration, EveryReaderRefusesAMovieThatIsNoPlainFileWithoutWaitingOnIt)
{
    const fs::path folder = testing::TestHome::path() / "Takes";
    fs::create_directories(folder);
    const fs::path cut = cutTake(folder);
    const fs::path empty = folder / "empty.mp4";
    testing::writeText(empty, "");

    struct Case {
        std::string label;
        fs::path movie;
        std::string sentence;
    };
    const std::string left = " is not a plain file and was left as it is";
    const std::string unread = " cannot be read as a movie and was left as it is";
    std::vector<Case> cases {{"empty", empty, "empty.mp4 in " + folder.string() + unread},
        {"cut inside its index", cut, "cut.mp4 in " + folder.string() + unread}};
    // With the index first, the cut may leave no track, a track of data, one of no codec, or one
    // of no samples.
    for (const std::size_t bytes : {64, 200, 400, 600}) {
        const fs::path fastStart = folder / ("fast-start-cut-" + std::to_string(bytes) + ".mp4");
        testing::writeText(fastStart, testing::cutInsideFastStartIndex(folder / "whole.mp4", bytes));
        cases.push_back({"index first, cut " + std::to_string(bytes) + " bytes into it", fastStart,
            fastStart.filename().string() + " in " + folder.string() + unread});
    }
    std::vector<std::unique_ptr<testing::PlantedEntries>> planted;
    for (const testing::NoPlainFile kind : {testing::NoPlainFile::namedPipe, testing::NoPlainFile::linkToZero,
             testing::NoPlainFile::socket, testing::NoPlainFile::folder}) {
        const fs::path movie = folder / ("planted-" + std::to_string(static_cast<int>(kind)) + ".mp4");
        planted.push_back(std::make_unique<testing::PlantedEntries>(kind, std::vector<fs::path> {movie}));
        cases.push_back({testing::label(kind), movie, movie.filename().string() + " in " + folder.string() + left});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A movie cut inside its index may still say its length; nothing of it can be shown.
        EXPECT_TRUE(returnsAtOnce(c.movie, [&] { (void)MovieProbe::durationSeconds(c.movie); }));
        EXPECT_TRUE(returnsAtOnce(c.movie, [&] { EXPECT_FALSE(MovieProbe::hasTracks(c.movie)); }));
        EXPECT_TRUE(returnsAtOnce(c.movie, [&] { EXPECT_FALSE(MovieProbe::firstVideoTrack(c.movie).has_value()); }));
        EXPECT_TRUE(returnsAtOnce(c.movie, [&] { EXPECT_FALSE(VideoFrameReader::frame(c.movie, 0.5, std::nullopt).has_value()); }));
        EXPECT_TRUE(returnsAtOnce(c.movie, [&] { EXPECT_EQ(MovieFile::problem(c.movie), c.sentence); }));
    }
    for (const auto& entries : planted)
        EXPECT_TRUE(entries->standAsPlanted());
}

// A link to a plain movie is followed, and a movie that reads has nothing said of it: its index
// after its media, before it (fast start), or spread over fragments as the recorder writes them.
TEST(MovieFileIntegration, AMovieThatReadsOrALinkToOneIsOpenedAsUsual)
{
    const fs::path folder = testing::TestHome::path() / "Takes";
    fs::create_directories(folder);
    const fs::path movie = folder / "take.mp4";
    testing::makeTake(movie, /*seconds=*/2, /*width=*/160, /*height=*/90);
    const fs::path link = folder / "link.mp4";
    fs::create_symlink(movie, link);
    const fs::path fastStart = folder / "fast-start.mp4";
    testing::makeMovie(fastStart, {"-i", movie.string(), "-c", "copy", "-movflags", "+faststart"});
    const fs::path fragmented = folder / "fragmented.mp4";
    testing::makeMovie(fragmented, {"-i", movie.string(), "-c", "copy", "-movflags", "+empty_moov+delay_moov+default_base_moof",
        "-frag_duration", "1000000"});
    for (const fs::path& opened : {movie, link, fastStart, fragmented}) {
        SCOPED_TRACE(opened.filename().string());
        EXPECT_NEAR(MovieProbe::durationSeconds(opened).value_or(0), 2.0, 0.1);
        EXPECT_EQ(MovieProbe::shownSize(opened), (MovieProbe::ShownSize {160, 90}));
        EXPECT_TRUE(VideoFrameReader::frame(opened, 0.5, std::nullopt).has_value());
        EXPECT_EQ(MovieFile::problem(opened), std::nullopt);
    }
    EXPECT_EQ(MovieFile::problem(folder / "gone.mp4"), std::nullopt);
}

} // namespace
} // namespace ostrel
