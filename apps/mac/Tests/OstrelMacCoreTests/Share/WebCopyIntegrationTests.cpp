/*
 * Runs WebCopy::make on short movies built with ffmpeg arguments, then probes the result for
 * codec, width, packets and the place of its index. Streams that already suit the web are expected
 * to pass through untouched, others to be encoded, and a source that cannot be carried to give
 * nullopt with no file left over. The tests share one folder path under the test home and check
 * its contents as well, so a copy has to be removed before a check that the folder is empty.
 */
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

// Holds the input alone. ffmpeg applies options by position, so codec options have to follow the
// inputs.
const std::vector<std::string> testPicture {"-f", "lavfi", "-i", "testsrc=size=1920x1080:rate=30:duration=2"};
// ffmpeg's sine source produces one channel; the cases that need two add "-ac 2".
const std::vector<std::string> stereoSine {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=2"};

// Keeps the order of the parts, which matters because ffmpeg reads options before an input as
// belonging to that input.
std::vector<std::string> joined(std::vector<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Only names the folder. Creating it is left to WebCopy::make, whose permissions are checked in
// the first test.
fs::path copiesFolder()
{
    return TestHome::path() / "tmp" / "ostrel-web-copy-test";
}

TEST(WebCopyIntegration, CopiesSmallH264AndAACUnchangedWithTheIndexFirst)
{
    const auto source = TestHome::path() / "take.mp4";
    // About 2 Mbit/s at 1080p30 is far below the rate up to which H.264 is copied, so the plan
    // here is a copy and not an encode.
    makeMovie(source, joined({testPicture, stereoSine, {"-c:v", "libx264", "-preset", "ultrafast", "-b:v", "2M",
                                                        "-c:a", "aac", "-movflags", "+faststart"}}));
    // A source laid out with its index last shows that the copy moved it.
    const auto indexLast = TestHome::path() / "index-last.mp4";
    makeMovie(indexLast, {"-i", source.string(), "-c", "copy"});
    // Without this guard the check on the copy could pass on a file that had its index first all
    // along.
    ASSERT_FALSE(testing::indexComesFirst(indexLast));

    const auto copy = WebCopy::make(indexLast, copiesFolder(), FileManager::standard());

    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->parent_path(), copiesFolder());
    // Owner-only access keeps other users of the machine from reading the copies.
    EXPECT_EQ(fs::status(copiesFolder()).permissions(), fs::perms::owner_all);
    EXPECT_TRUE(testing::indexComesFirst(*copy));
    const auto copied = probe(*copy);
    const auto original = probe(indexLast);
    ASSERT_TRUE(copied && original && copied->first("video") && copied->first("audio"));
    EXPECT_EQ(copied->first("video")->codec, "h264");
    // The same packet count and bit rate show that the stream was copied. An encode to a target
    // rate would change the latter.
    EXPECT_EQ(copied->first("video")->packets, original->first("video")->packets);
    EXPECT_EQ(copied->first("video")->bitRate, original->first("video")->bitRate);
    EXPECT_EQ(copied->first("audio")->codec, "aac");
}

TEST(WebCopyIntegration, EncodesWhatCannotBeCopiedAndKeepsAACAsItIs)
{
    // The width, codec and channels are those expected of the copy. A null soundCodec marks a
    // source without sound, whose copy must have none either.
    const struct {
        const char* label;
        std::vector<std::string> source;
        int width;
        const char* soundCodec;
        int channels;
    } cases[] = {
        {"HEVC with AAC", joined({{"-f", "lavfi", "-i", "testsrc=size=1280x720:rate=30:duration=1"}, stereoSine,
                                     {"-c:v", "libx265", "-preset", "ultrafast", "-c:a", "aac", "-ac", "2", "-shortest"}}),
            1280, "aac", 2},
        {"larger than 1920 H.264", {"-f", "lavfi", "-i", "testsrc=size=2560x1440:rate=30:duration=1", "-c:v", "libx264",
                                       "-preset", "ultrafast"},
            1920, nullptr, 0},
        {"small H.264 with stereo PCM", joined({testPicture, stereoSine, {"-c:v", "libx264", "-preset", "ultrafast", "-b:v", "2M",
                                                                           "-c:a", "pcm_s16le", "-ac", "2"}}),
            1920, "aac", 2},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.label);
        const auto source = TestHome::path() / (std::string(entry.label) + ".mov");
        makeMovie(source, entry.source);

        const auto copy = WebCopy::make(source, copiesFolder(), FileManager::standard());

        ASSERT_TRUE(copy);
        EXPECT_TRUE(testing::indexComesFirst(*copy));
        const auto copied = probe(*copy);
        const auto original = probe(source);
        ASSERT_TRUE(copied && original && copied->first("video") && original->first("video"));
        EXPECT_EQ(copied->first("video")->codec, "h264");
        EXPECT_EQ(copied->first("video")->width, entry.width);
        // A re-encoded picture is H.264 High; a copied one keeps the source's own profile.
        const auto profile = [](const fs::path& file) {
            return testing::probeText(file, {"-select_streams", "v:0", "-show_entries", "stream=profile", "-of", "csv=p=0"});
        };
        // Restates the copy rule as far as these cases need it. The bit rate is left out because
        // the one small H.264 source is made at 2 Mbit/s, under the limit.
        const bool copiedPicture = original->first("video")->codec == "h264" && original->first("video")->width <= 1920;
        EXPECT_EQ(profile(*copy), copiedPicture ? profile(source) : "High");
        const auto sound = copied->first("audio");
        if (!entry.soundCodec) {
            EXPECT_FALSE(sound);
            // The early continue skips the removal at the end of the loop, so the copy has to go
            // here for the last check to hold.
            fs::remove(*copy);
            continue;
        }
        ASSERT_TRUE(sound && original->first("audio"));
        // PCM is turned into AAC at about 128 kbit/s, accepted from 112000 to 144000; AAC is
        // compared by packets instead.
        EXPECT_EQ(sound->codec, entry.soundCodec);
        EXPECT_EQ(sound->channels, entry.channels);
        // Kept sound carries every source packet; its rate as read back moves with the track's length.
        if (original->first("audio")->codec == "aac")
            EXPECT_EQ(sound->packets, original->first("audio")->packets);
        else
            EXPECT_NEAR(static_cast<double>(sound->bitRate), 128000, 16000);
        fs::remove(*copy);
    }
    // The finished copies were removed one by one, so whatever is still here would be a leftover
    // working file.
    EXPECT_TRUE(fs::is_empty(copiesFolder()));
}

TEST(WebCopyIntegration, GivesNoCopyOfWhatItCannotCarry)
{
    const auto sixChannels = TestHome::path() / "surround.mov";
    // The pan filter spreads the one sine channel over six. As PCM the sound cannot be kept as it
    // is, and it has more than the two channels encoded in the test above.
    makeMovie(sixChannels, joined({testPicture, {"-f", "lavfi", "-i", "sine=duration=2", "-filter_complex",
                                                 "[1:a]pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0[a]", "-map", "0:v",
                                                 "-map", "[a]", "-c:v", "libx264", "-preset", "ultrafast", "-b:v", "2M",
                                                 "-c:a", "pcm_s16le"}}));
    // A valid file, but without a picture to copy or encode.
    const auto soundOnly = TestHome::path() / "sound.m4a";
    makeMovie(soundOnly, joined({stereoSine, {"-c:a", "aac"}}));
    testing::writeText(TestHome::path() / "broken.mp4", "not a movie");

    for (const auto& source : {sixChannels, soundOnly, TestHome::path() / "broken.mp4"}) {
        SCOPED_TRACE(source.filename().string());
        EXPECT_EQ(WebCopy::make(source, copiesFolder(), FileManager::standard()), std::nullopt);
    }
    // Either outcome is fine: a source may be refused before the folder is made, or after, with
    // its working file removed.
    EXPECT_TRUE(!fs::exists(copiesFolder()) || fs::is_empty(copiesFolder()));
}

TEST(WebCopyIntegration, NeverWritesIntoAFolderAnotherUserPlanted)
{
    // Only root may give a folder to another user, so the test skips itself elsewhere.
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a folder of another user needs root";
    const auto source = TestHome::path() / "take.mp4";
    makeMovie(source, joined({testPicture, {"-c:v", "libx264", "-preset", "ultrafast", "-b:v", "2M"}}));
    fs::create_directories(copiesFolder());
    // Root can write into this folder whatever its permissions, so the refusal below must come
    // from a check of the owner and not from a failed write.
    ASSERT_EQ(::chown(copiesFolder().c_str(), 65534, 65534), 0);

    EXPECT_EQ(WebCopy::make(source, copiesFolder(), FileManager::standard()), std::nullopt);
    EXPECT_TRUE(fs::is_empty(copiesFolder()));
}

} // namespace
} // namespace ostrel
