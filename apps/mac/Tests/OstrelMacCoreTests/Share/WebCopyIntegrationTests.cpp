#include "Share/WebCopy.hpp"

#include "Support/FileManager.hpp"

#include "TestHome.hpp"
#include "ProbedMovie.hpp"
#include "TakeFixtures.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace ostrel {
namespace {

using testing::makeMovie;
using testing::probe;
using testing::TestHome;
namespace fs = std::filesystem;

const std::vector<std::string> testPicture {"-f", "lavfi", "-i", "testsrc=size=1920x1080:rate=30:duration=2"};
const std::vector<std::string> stereoSine {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=2"};

std::vector<std::string> joined(std::vector<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

fs::path copiesFolder()
{
    return TestHome::path() / "tmp" / "ostrel-web-copy-test";
}

TEST(WebCopyIntegration, CopiesSmallH264AndAACUnchangedWithTheIndexFirst)
{
    const auto source = TestHome::path() / "take.mp4";
    makeMovie(source, joined({testPicture, stereoSine, {"-c:v", "libx264", "-preset", "ultrafast", "-b:v", "2M",
                                                        "-c:a", "aac", "-movflags", "+faststart"}}));
    // A source laid out with its index last shows that the copy moved it.
    const auto indexLast = TestHome::path() / "index-last.mp4";
    makeMovie(indexLast, {"-i", source.string(), "-c", "copy"});
    ASSERT_FALSE(testing::indexComesFirst(indexLast));

    const auto copy = WebCopy::make(indexLast, copiesFolder(), FileManager::standard());

    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->parent_path(), copiesFolder());
    EXPECT_EQ(fs::status(copiesFolder()).permissions(), fs::perms::owner_all);
    EXPECT_TRUE(testing::indexComesFirst(*copy));
    const auto copied = probe(*copy);
    const auto original = probe(indexLast);
    ASSERT_TRUE(copied && original && copied->first("video") && copied->first("audio"));
    EXPECT_EQ(copied->first("video")->codec, "h264");
    EXPECT_EQ(copied->first("video")->packets, original->first("video")->packets);
    EXPECT_EQ(copied->first("video")->bitRate, original->first("video")->bitRate);
    EXPECT_EQ(copied->first("audio")->codec, "aac");
}

TEST(WebCopyIntegration, GivesNoCopyOfWhatItCannotCarry)
{
    const auto sixChannels = TestHome::path() / "surround.mov";
    makeMovie(sixChannels, joined({testPicture, {"-f", "lavfi", "-i", "sine=duration=2", "-filter_complex",
                                                 "[1:a]pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0[a]", "-map", "0:v",
                                                 "-map", "[a]", "-c:v", "libx264", "-preset", "ultrafast", "-b:v", "2M",
                                                 "-c:a", "pcm_s16le"}}));
    const auto soundOnly = TestHome::path() / "sound.m4a";
    makeMovie(soundOnly, joined({stereoSine, {"-c:a", "aac"}}));
    testing::writeText(TestHome::path() / "broken.mp4", "not a movie");

    for (const auto& source : {sixChannels, soundOnly, TestHome::path() / "broken.mp4"}) {
        SCOPED_TRACE(source.filename().string());
        EXPECT_EQ(WebCopy::make(source, copiesFolder(), FileManager::standard()), std::nullopt);
    }
    EXPECT_TRUE(!fs::exists(copiesFolder()) || fs::is_empty(copiesFolder()));
}

TEST(WebCopyIntegration, NeverWritesIntoAFolderAnotherUserPlanted)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a folder of another user needs root";
    const auto source = TestHome::path() / "take.mp4";
    makeMovie(source, joined({testPicture, {"-c:v", "libx264", "-preset", "ultrafast", "-b:v", "2M"}}));
    fs::create_directories(copiesFolder());
    ASSERT_EQ(::chown(copiesFolder().c_str(), 65534, 65534), 0);

    EXPECT_EQ(WebCopy::make(source, copiesFolder(), FileManager::standard()), std::nullopt);
    EXPECT_TRUE(fs::is_empty(copiesFolder()));
}

} // namespace
} // namespace ostrel
