#include "Platform/Media/AssetWriter.hpp"

#include "Platform/Media/BGRAPixelBuffer.hpp"
#include "Platform/Media/MovieFragments.hpp"
#include "Platform/Media/MovieSalvage.hpp"
#include "Platform/Media/MovieTrackReader.hpp"
#include "ColourBars.hpp"
#include "OwnMount.hpp"
#include "ProbedMovie.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <future>
#include <memory>
#include <numbers>
#include <optional>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using testing::ProbedMovie;

PixelBufferRef shaded(int width, int height, int frame)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t at = 0; at < bytes.size(); at += 4) {
        bytes[at] = static_cast<std::uint8_t>(frame * 3);
        bytes[at + 1] = static_cast<std::uint8_t>(at / 4 % static_cast<std::size_t>(width));
        bytes[at + 2] = 90;
        bytes[at + 3] = 255;
    }
    return BGRAPixelBuffer::make(bytes, width, height, nullptr);
}

// A picture of noise that changes every frame: it takes the whole bit rate, as a busy screen does.
PixelBufferRef noisy(int width, int height, int frame)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 4);
    std::uint32_t state = 2463534242U + static_cast<std::uint32_t>(frame);
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes[at] = at % 4 == 3 ? 255 : static_cast<std::uint8_t>(state);
    }
    return BGRAPixelBuffer::make(bytes, width, height, nullptr);
}

std::vector<float> tone(std::int64_t first, std::size_t count)
{
    std::vector<float> samples(count);
    for (std::size_t index = 0; index < count; ++index)
        samples[index] = 0.5F * static_cast<float>(std::sin(2 * std::numbers::pi * 440 * double(first + std::int64_t(index)) / 48000));
    return samples;
}

// Waits for the input to take the media, as a recorder retrying on its next frame would.
template<typename Append>
void appendWhenReady(AssetWriter& writer, AssetWriter::Input input, Append append)
{
    ASSERT_TRUE(testing::until([&] { return writer.isReadyForMoreMediaData(input); }, 10s));
    ASSERT_TRUE(append());
}

void finish(AssetWriter& writer)
{
    std::promise<void> done;
    writer.finishWriting(20s, [&done] { done.set_value(); });
    ASSERT_EQ(done.get_future().wait_for(60s), std::future_status::ready);
}

// Seconds of pictures at 30 a second and of sound in 480-sample chunks, as the studio sends them.
void writeMovie(AssetWriter& writer, AssetWriter::Input video, std::optional<AssetWriter::Input> audio, int seconds,
    PixelBufferRef (*picture)(int, int, int) = shaded)
{
    std::int64_t sound = 0;
    for (int frame = 0; frame < seconds * 30; ++frame) {
        appendWhenReady(writer, video, [&] { return writer.appendPixelBuffer(video, picture(320, 240, frame), MediaTime{frame, 30}); });
        while (audio && sound < (frame + 1) * 1600) {
            appendWhenReady(writer, *audio, [&] { return writer.appendAudio(*audio, tone(sound, 480), MediaTime{sound, 48000}); });
            sound += 480;
        }
    }
}

TEST(AssetWriterIntegration, WritesAFastStartMovieOfEncodedPicturesAndAAC)
{
    for (const VideoCodec codec : {VideoCodec::h264, VideoCodec::hevc}) {
        const bool hevc = codec == VideoCodec::hevc;
        SCOPED_TRACE(hevc ? "HEVC" : "H.264");
        const fs::path movie = testing::TestHome::path() / (hevc ? "hevc.mp4" : "h264.mp4");
        std::string error;
        auto writer = standardAssetWriters()(movie, AssetFileType::mp4, error);
        ASSERT_TRUE(writer) << error;
        const auto video = writer->addVideoInput({codec, 320, 240, 6'000'000, 30, /*allowsHardware=*/false});
        const auto audio = writer->addAudioInput({});
        ASSERT_TRUE(video && audio);
        EXPECT_FALSE(writer->addAudioInput({})) << "one input of a kind";
        ASSERT_TRUE(writer->startWriting()) << writer->errorDescription();
        EXPECT_FALSE(writer->isReadyForMoreMediaData(*video)) << "no session yet";
        writer->startSession(MediaTime::zero());
        writeMovie(*writer, *video, audio, 2);
        EXPECT_TRUE(fs::exists(AssetWriter::partPath(movie)));
        writer->markAsFinished(*video);
        writer->markAsFinished(*audio);
        finish(*writer);
        ASSERT_EQ(writer->status(), AssetWriterStatus::completed) << writer->errorDescription();
        EXPECT_FALSE(fs::exists(AssetWriter::partPath(movie)));

        const auto probed = testing::probe(movie);
        ASSERT_TRUE(probed);
        const auto picture = probed->first("video");
        const auto sound = probed->first("audio");
        ASSERT_TRUE(picture && sound);
        EXPECT_EQ(picture->codec, hevc ? "hevc" : "h264");
        EXPECT_EQ(picture->tag, hevc ? "hvc1" : "avc1");
        EXPECT_EQ(picture->width, 320);
        EXPECT_EQ(picture->height, 240);
        EXPECT_EQ(picture->packets, 60);
        EXPECT_NEAR(picture->duration, 2.0, 0.04);
        EXPECT_EQ(sound->codec, "aac");
        EXPECT_EQ(sound->sampleRate, 48000);
        EXPECT_EQ(sound->channels, 1);
        EXPECT_NEAR(sound->duration, 2.0, 0.03);
        // Picture and sound start together: the encoder's priming samples are edited out.
        EXPECT_NEAR(picture->startTime, 0.0, 0.001);
        EXPECT_NEAR(sound->startTime, 0.0, 0.001);
        EXPECT_TRUE(testing::indexComesFirst(movie));
    }
}

// Players assume BT.709 for untagged high definition and BT.601 below it; what the studio writes
// is converted with the matrix of that rule and says so, so every player shows the same colours.
TEST(AssetWriterIntegration, EncodesWithTheMatrixItTagsInLimitedRange)
{
    const struct {
        const char* label;
        int width;
        int height;
        VideoCodec codec;
        const char* tag;
        testing::YCbCr navy;
        testing::YCbCr yellow;
    } cases[] = {
        {"H.264 720p", 1280, 720, VideoCodec::h264, "bt709", {24, 184, 123}, {219, 16, 138}},
        {"HEVC 1080p", 1920, 1080, VideoCodec::hevc, "bt709", {24, 184, 123}, {219, 16, 138}},
        {"H.264 360p", 640, 360, VideoCodec::h264, "smpte170m", {29, 184, 118}, {210, 16, 146}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        const fs::path movie = testing::TestHome::path() / (std::string(item.label) + ".mp4");
        ASSERT_EQ(testing::writeColourBars(movie, item.width, item.height, item.codec), "");
        const auto probed = testing::probe(movie);
        ASSERT_TRUE(probed);
        const auto picture = probed->first("video");
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->colourSpace, item.tag);
        EXPECT_EQ(picture->colourPrimaries, item.tag);
        EXPECT_EQ(picture->colourTransfer, item.tag);
        EXPECT_EQ(picture->colourRange, "tv");
        const auto navy = testing::firstPictureCodes(movie.string(), item.width, item.height, item.width / 4, item.height / 2);
        const auto yellow = testing::firstPictureCodes(movie.string(), item.width, item.height, item.width * 3 / 4, item.height / 2);
        ASSERT_TRUE(navy && yellow);
        for (const auto& [got, want] : {std::pair{*navy, item.navy}, std::pair{*yellow, item.yellow}}) {
            EXPECT_NEAR(got.y, want.y, 2);
            EXPECT_NEAR(got.cb, want.cb, 2);
            EXPECT_NEAR(got.cr, want.cr, 2);
        }
    }
}

TEST(AssetWriterIntegration, WritesAnM4AOfMonoAACAt128KilobitsReframedFromShortChunks)
{
    const fs::path file = testing::TestHome::path() / "microphone.m4a";
    std::string error;
    auto writer = standardAssetWriters()(file, AssetFileType::m4a, error);
    ASSERT_TRUE(writer) << error;
    EXPECT_FALSE(writer->addVideoInput({VideoCodec::h264, 320, 240})) << "an M4A holds sound only";
    const auto audio = writer->addAudioInput({});
    ASSERT_TRUE(audio);
    ASSERT_TRUE(writer->startWriting());
    writer->startSession(MediaTime::zero());
    // 5 s in chunks of 1024, 300 and 7 samples, with a 0.5 s hole that is filled with silence.
    std::int64_t at = 0;
    const std::size_t sizes[] = {1024, 300, 7};
    for (int chunk = 0; at < 5 * 48000; ++chunk) {
        const std::size_t count = std::min<std::size_t>(sizes[chunk % 3], 5 * 48000 - at);
        if (at >= 48000 && at < 72000) {
            at += static_cast<std::int64_t>(count);
            continue;
        }
        appendWhenReady(*writer, *audio, [&] { return writer->appendAudio(*audio, tone(at, count), MediaTime{at, 48000}); });
        at += static_cast<std::int64_t>(count);
    }
    finish(*writer);
    ASSERT_EQ(writer->status(), AssetWriterStatus::completed) << writer->errorDescription();

    const auto probed = testing::probe(file);
    ASSERT_TRUE(probed);
    ASSERT_EQ(probed->streams.size(), 1U);
    const auto& sound = probed->streams[0];
    EXPECT_EQ(sound.codec, "aac");
    EXPECT_EQ(sound.sampleRate, 48000);
    EXPECT_EQ(sound.channels, 1);
    EXPECT_NEAR(probed->duration, 5.0, 0.021);
    EXPECT_NEAR(static_cast<double>(sound.bitRate), 128'000, 20'000);
    EXPECT_TRUE(testing::indexComesFirst(file));
}

TEST(AssetWriterIntegration, KeepsTheChannelsOfInterleavedStereoApart)
{
    const fs::path file = testing::TestHome::path() / "stereo.m4a";
    std::string error;
    auto writer = standardAssetWriters()(file, AssetFileType::m4a, error);
    ASSERT_TRUE(writer) << error;
    const auto audio = writer->addAudioInput({.sampleRate = 44100, .channels = 2});
    ASSERT_TRUE(audio);
    ASSERT_TRUE(writer->startWriting());
    writer->startSession(MediaTime::zero());
    // One second: a tone on the left, silence on the right, in chunks of 1000 frames.
    for (std::int64_t at = 0; at < 44100; at += 1000) {
        const auto count = static_cast<std::size_t>(std::min<std::int64_t>(1000, 44100 - at));
        const auto left = tone(at, count);
        std::vector<float> interleaved(count * 2, 0.0F);
        for (std::size_t i = 0; i < count; ++i)
            interleaved[i * 2] = left[i];
        appendWhenReady(*writer, *audio, [&] { return writer->appendAudio(*audio, interleaved, MediaTime{at, 44100}); });
    }
    finish(*writer);
    ASSERT_EQ(writer->status(), AssetWriterStatus::completed) << writer->errorDescription();

    auto reader = AudioTrackReader::open(file);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->channels(), 2);
    EXPECT_EQ(reader->sampleRate(), 44100);
    double leftEnergy = 0;
    double rightEnergy = 0;
    while (const auto chunk = reader->nextChunk()) {
        for (std::size_t i = 0; i + 1 < chunk->samples.size(); i += 2) {
            leftEnergy += chunk->samples[i] * chunk->samples[i];
            rightEnergy += chunk->samples[i + 1] * chunk->samples[i + 1];
        }
    }
    EXPECT_GT(leftEnergy, 1000.0);
    EXPECT_LT(rightEnergy, leftEnergy / 1000);
}

TEST(AssetWriterIntegration, PassesEncodedSamplesThroughUnchanged)
{
    std::mutex mutex;
    std::vector<EncodedSample> samples;
    auto encoder = openVideoEncoder({VideoCodec::h264, 320, 240, 2'000'000, 30, 4, false},
        [&](int, std::optional<EncodedSample> sample) {
            const std::lock_guard lock(mutex);
            if (sample)
                samples.push_back(std::move(*sample));
        }).encoder;
    ASSERT_TRUE(encoder);
    for (int frame = 0; frame < 45; ++frame)
        ASSERT_TRUE(testing::until([&] { return encoder->encode(shaded(320, 240, frame), MediaTime{frame + 30, 30}, MediaTime{1, 30}) == 0; }, 5s));
    encoder->completeFrames();

    const fs::path movie = testing::TestHome::path() / "take.mp4";
    std::string error;
    auto writer = standardAssetWriters()(movie, AssetFileType::mp4, error);
    ASSERT_TRUE(writer);
    const auto video = writer->addVideoPassthroughInput(*samples.front().format);
    ASSERT_TRUE(video);
    ASSERT_TRUE(writer->startWriting());
    // The session starts at the first sample, so the movie starts at 0 though the samples start at 1 s.
    writer->startSession(samples.front().presentation);
    for (auto& sample : samples)
        appendWhenReady(*writer, *video, [&] { return writer->appendSample(*video, sample); });
    finish(*writer);
    ASSERT_EQ(writer->status(), AssetWriterStatus::completed) << writer->errorDescription();
    const auto probed = testing::probe(movie);
    ASSERT_TRUE(probed && probed->first("video"));
    EXPECT_EQ(probed->first("video")->packets, 45);
    EXPECT_NEAR(probed->duration, 1.5, 0.04);
    EXPECT_NEAR(probed->first("video")->startTime, 0.0, 0.001);
}

TEST(AssetWriterIntegration, LeavesAPartThatSalvageTurnsIntoAFastStartMovie)
{
    const fs::path movie = testing::TestHome::path() / "crashed.mp4";
    {
        std::string error;
        auto writer = standardAssetWriters()(movie, AssetFileType::mp4, error);
        ASSERT_TRUE(writer);
        const auto video = writer->addVideoInput({VideoCodec::h264, 320, 240, 2'000'000, 30, false});
        const auto audio = writer->addAudioInput({});
        ASSERT_TRUE(writer->startWriting());
        writer->startSession(MediaTime::zero());
        writeMovie(*writer, *video, audio, 3);
        // How far the muxing thread got when the crash comes is its own affair; two fragments of
        // about a second each are on disk before it does.
        ASSERT_TRUE(testing::until([&] {
            const auto whole = MovieFragments::whole(AssetWriter::partPath(movie));
            return whole && whole->fragments >= 2;
        }, 10s));
        // Dropped without a finish, as a crash would leave it: only whole fragments are on disk.
    }
    const fs::path part = AssetWriter::partPath(movie);
    ASSERT_TRUE(fs::exists(part));
    EXPECT_FALSE(fs::exists(movie));
    // A crash in the middle of writing the last fragment: its tail goes, the fragments before stay.
    const fs::path cut = testing::TestHome::path() / "cut.mp4.part";
    testing::writeText(cut, testing::readText(part) + std::string("\0\0\x13\x88moof", 8) + std::string(100, 'x'));
    EXPECT_EQ(MovieSalvage::finalize(cut), std::nullopt);
    const fs::path cutMovie = testing::TestHome::path() / "cut.mp4";
    const auto cutProbed = testing::probe(cutMovie);
    ASSERT_TRUE(cutProbed && cutProbed->first("video"));
    EXPECT_TRUE(testing::indexComesFirst(cutMovie));
    EXPECT_EQ(testing::decodeErrors(cutMovie), "");
    const auto partial = testing::probe(part);
    ASSERT_TRUE(partial && partial->first("video") && partial->first("audio"));
    const auto endOf = [](const testing::ProbedStream& stream) { return stream.startTime + stream.duration; };
    const double written = std::max(endOf(*partial->first("video")), endOf(*partial->first("audio")));
    EXPECT_GE(written, 1.5);

    EXPECT_EQ(MovieSalvage::finalize(part), std::nullopt);
    EXPECT_FALSE(fs::exists(part));
    const auto probed = testing::probe(movie);
    ASSERT_TRUE(probed && probed->first("video") && probed->first("audio"));
    // Every packet the fragments held is kept, the last sound packet too, and the movie ends where
    // they did (the sound's priming cut off at the start, as the fragments' edit says).
    EXPECT_EQ(probed->first("video")->packets, partial->first("video")->packets);
    EXPECT_EQ(probed->first("audio")->packets, partial->first("audio")->packets);
    EXPECT_NEAR(probed->duration, written, 0.001);
    EXPECT_EQ(testing::decodeErrors(movie), "");
    EXPECT_TRUE(testing::indexComesFirst(movie));

    // A ".part" with nothing readable stays as it is and makes nothing.
    const fs::path empty = testing::TestHome::path() / "empty.mp4.part";
    testing::writeText(empty, "not a movie");
    EXPECT_TRUE(MovieSalvage::finalize(empty).has_value());
    EXPECT_EQ(testing::readText(empty), "not a movie");
    EXPECT_FALSE(fs::exists(testing::TestHome::path() / "empty.mp4"));
}

// The child side of the full-disk test: runs inside a mount namespace of its own, on the small
// tmpfs the parent mounted at OSTREL_TEST_SMALL_DISK.
TEST(AssetWriterIntegration, DISABLED_FinishesOnADiskWithNoRoomForACopy)
{
    const char* disk = std::getenv("OSTREL_TEST_SMALL_DISK");
    ASSERT_TRUE(disk) << "started by KeepsTheFragmentedMovieWhenTheDiskHasNoRoomForACopy";
    // Leaves free three quarters of what the file at `part` takes now, the room its writer holds
    // past its end counted in: room for the rest of a recording that has written most of it, none
    // for a fast-start copy beside it.
    const auto fillUp = [disk](const fs::path& part) {
        struct stat file {};
        ASSERT_EQ(::stat(part.c_str(), &file), 0);
        const auto size = static_cast<std::uintmax_t>(file.st_size);
        const auto held = std::max<std::intmax_t>(0, std::intmax_t(file.st_blocks) * 512 - file.st_size);
        const auto free = fs::space(disk).available;
        ASSERT_GT(free, size);
        ASSERT_LT(std::uintmax_t(held), size * 3 / 4) << "the room held is more than a copy needs";
        testing::writeText(fs::path(disk) / ("filler-" + part.filename().string()),
            std::string(free - (size * 3 / 4 - std::uintmax_t(held)), 'x'));
    };
    const auto playsFragmented = [](const fs::path& movie) {
        const auto probed = testing::probe(movie);
        ASSERT_TRUE(probed && probed->first("video") && probed->first("audio"));
        EXPECT_GE(probed->duration, 1.9);
        const auto boxes = testing::topLevelBoxes(movie);
        EXPECT_NE(std::find(boxes.begin(), boxes.end(), "moof"), boxes.end()) << "the fragmented file, not a copy";
        EXPECT_EQ(testing::decodeErrors(movie), "");
    };

    const fs::path crashed = fs::path(disk) / "crashed.mp4";
    {
        std::string error;
        auto writer = standardAssetWriters()(crashed, AssetFileType::mp4, error);
        ASSERT_TRUE(writer);
        const auto video = writer->addVideoInput({VideoCodec::h264, 320, 240, 2'000'000, 30, false});
        const auto audio = writer->addAudioInput({});
        ASSERT_TRUE(writer->startWriting());
        writer->startSession(MediaTime::zero());
        writeMovie(*writer, *video, audio, 3);
    }
    const fs::path part = AssetWriter::partPath(crashed);
    fillUp(part);
    EXPECT_EQ(MovieSalvage::finalize(part), std::nullopt);
    EXPECT_FALSE(fs::exists(part));
    playsFragmented(crashed);

    // The writer's own finish does the same once the disk fills while it records, also one that
    // held room for its finish.
    fs::remove(fs::path(disk) / "filler-crashed.mp4.part");
    const fs::path finished = fs::path(disk) / "finished.mp4";
    std::string error;
    auto writer = standardAssetWriters()(finished, AssetFileType::mp4, error);
    ASSERT_TRUE(writer);
    const auto video = writer->addVideoInput({VideoCodec::h264, 320, 240, 2'000'000, 30, false});
    const auto audio = writer->addAudioInput({});
    writer->holdRoomForFinish();
    ASSERT_TRUE(writer->startWriting());
    writer->startSession(MediaTime::zero());
    // Long and busy enough to be larger than the room the writer holds for its finish, which it
    // gives back before it copies.
    writeMovie(*writer, *video, audio, 10, noisy);
    ASSERT_TRUE(testing::until([&] {
        const auto written = testing::probe(AssetWriter::partPath(finished));
        return written && written->duration >= 8.9;
    }, 20s));
    fillUp(AssetWriter::partPath(finished));
    finish(*writer);
    EXPECT_EQ(writer->status(), AssetWriterStatus::completed) << writer->errorDescription();
    EXPECT_FALSE(fs::exists(AssetWriter::partPath(finished)));
    playsFragmented(finished);
}

// Runs the disabled test `child` on a small tmpfs of its own.
void runOnSmallDisk(const std::string& child)
{
    testing::runOnOwnMount(R"(mount -t tmpfs -o size=8m tmpfs "$0")", child, 120s);
}

TEST(AssetWriterIntegration, KeepsTheFragmentedMovieWhenTheDiskHasNoRoomForACopy)
{
    runOnSmallDisk("DISABLED_FinishesOnADiskWithNoRoomForACopy");
}

// Pictures a second behind their sound, as a recorder hands them over once its encoder has them:
// each step appends what the writer takes of the next picture and the sound up to a second past it.
struct LaggingFeed {
    AssetWriter& writer;
    AssetWriter::Input video;
    AssetWriter::Input audio;
    std::int64_t frame = 0;
    std::int64_t sound = 0;

    void step(bool soundAhead = true)
    {
        const std::int64_t soundTo = (frame + 1 + (soundAhead ? 30 : 0)) * 1600;
        while (sound < soundTo && writer.isReadyForMoreMediaData(audio)
            && writer.appendAudio(audio, tone(sound, 480), MediaTime {sound, 48000}))
            sound += 480;
        if (writer.isReadyForMoreMediaData(video)
            && writer.appendPixelBuffer(video, shaded(320, 240, int(frame % 200)), MediaTime {frame, 30}))
            ++frame;
    }
};

// Where the movie's picture and its sound end, in seconds.
std::pair<double, double> ends(const fs::path& movie)
{
    const auto probed = testing::probe(movie);
    if (!probed || !probed->first("video") || !probed->first("audio"))
        return {0, 0};
    const auto end = [](const testing::ProbedStream& stream) { return stream.startTime + stream.duration; };
    return {end(*probed->first("video")), end(*probed->first("audio"))};
}

// A writer on `movie` fed a second of pictures lagging behind their sound, then the rest of the
// disk taken by another program.
void recordThenFillTheDisk(const fs::path& movie, std::unique_ptr<AssetWriter>& writer, std::optional<LaggingFeed>& feed)
{
    std::string error;
    writer = standardAssetWriters()(movie, AssetFileType::mp4, error);
    ASSERT_TRUE(writer) << error;
    const auto video = writer->addVideoInput({VideoCodec::h264, 320, 240, 2'000'000, 30, false});
    const auto audio = writer->addAudioInput({});
    writer->holdRoomForFinish();
    ASSERT_TRUE(video && audio && writer->startWriting());
    writer->startSession(MediaTime::zero());
    feed.emplace(LaggingFeed {*writer, *video, *audio});
    ASSERT_TRUE(testing::until([&] {
        feed->step();
        const auto written = testing::probe(AssetWriter::partPath(movie));
        return written && written->duration >= 0.9;
    }, 20s));
    EXPECT_EQ(writer->outOfRoom(), "");
    testing::writeText(movie.parent_path() / "filler", std::string(fs::space(movie.parent_path()).available, 'x'));
}

// The child side of KeepsWhatWasWrittenWhenTheDiskFills.
TEST(AssetWriterIntegration, DISABLED_StopsOnAFullDiskKeepingWhatWasWritten)
{
    const char* disk = std::getenv("OSTREL_TEST_SMALL_DISK");
    ASSERT_TRUE(disk) << "started by KeepsWhatWasWrittenWhenTheDiskFills";
    const fs::path movie = fs::path(disk) / "full.mp4";
    std::unique_ptr<AssetWriter> writer;
    std::optional<LaggingFeed> feeding;
    ASSERT_NO_FATAL_FAILURE(recordThenFillTheDisk(movie, writer, feeding));
    LaggingFeed& feed = *feeding;
    const AssetWriter::Input video = feed.video;
    // The writer says so while it still writes, into the room it holds; a caller that records on
    // fills that too, and the next fragment finds no room.
    bool saidInTime = false;
    const bool refused = testing::until([&] {
        feed.step();
        saidInTime = saidInTime || (!writer->outOfRoom().empty() && writer->status() == AssetWriterStatus::writing);
        return writer->status() == AssetWriterStatus::failed;
    }, 30s);
    ASSERT_TRUE(refused);
    EXPECT_TRUE(saidInTime) << "the writer said it ran out of room only once a write failed";
    EXPECT_EQ(writer->outOfRoom(), "full.mp4.part cannot be written: No space left on device");
    EXPECT_NE(writer->errorDescription().find("No space left on device"), std::string::npos) << writer->errorDescription();
    EXPECT_FALSE(writer->appendPixelBuffer(video, shaded(320, 240, 0), MediaTime {feed.frame, 30}));

    finish(*writer);
    EXPECT_EQ(writer->status(), AssetWriterStatus::failed);
    EXPECT_FALSE(fs::exists(AssetWriter::partPath(movie)));
    const auto probed = testing::probe(movie);
    ASSERT_TRUE(probed && probed->first("video") && probed->first("audio"));
    EXPECT_GE(probed->duration, 0.9);
    // No box is cut in the middle, what is kept decodes to its end, and its sound, written a
    // second ahead of its pictures, ends with them: the tracks are written in time order.
    const auto whole = MovieFragments::whole(movie);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->length, whole->size);
    EXPECT_EQ(testing::decodeErrors(movie), "");
    const auto [picture, sound] = ends(movie);
    EXPECT_NEAR(picture, sound, 1.0 / 30) << "picture " << picture << " s, sound " << sound << " s";
}

// The child side of SaysItRunsOutOfRoomWhileItCanStillFinishTheMovie.
TEST(AssetWriterIntegration, DISABLED_FinishesWhatItTookAfterItRanOutOfRoom)
{
    const char* disk = std::getenv("OSTREL_TEST_SMALL_DISK");
    ASSERT_TRUE(disk) << "started by SaysItRunsOutOfRoomWhileItCanStillFinishTheMovie";
    const fs::path movie = fs::path(disk) / "full.mp4";
    std::unique_ptr<AssetWriter> writer;
    std::optional<LaggingFeed> feeding;
    ASSERT_NO_FATAL_FAILURE(recordThenFillTheDisk(movie, writer, feeding));
    LaggingFeed& feed = *feeding;
    ASSERT_TRUE(testing::until([&] {
        feed.step();
        return !writer->outOfRoom().empty();
    }, 30s)) << writer->errorDescription();
    // A caller stops within a quarter of a second, as the studio does: ten more pictures, then the
    // pictures still owed to the sound already given.
    const std::int64_t stopAt = feed.frame + 10;
    ASSERT_TRUE(testing::until([&] {
        feed.step();
        return feed.frame >= stopAt;
    }, 10s));
    ASSERT_TRUE(testing::until([&] {
        feed.step(/*soundAhead=*/false);
        return feed.frame * 1600 >= feed.sound;
    }, 10s));
    EXPECT_EQ(writer->status(), AssetWriterStatus::writing) << writer->errorDescription();
    finish(*writer);
    EXPECT_EQ(writer->status(), AssetWriterStatus::completed) << writer->errorDescription();
    EXPECT_FALSE(fs::exists(AssetWriter::partPath(movie)));
    // Every picture and every sound it was given, to the same end.
    const auto probed = testing::probe(movie);
    ASSERT_TRUE(probed && probed->first("video"));
    EXPECT_EQ(probed->first("video")->packets, feed.frame);
    const auto [picture, sound] = ends(movie);
    EXPECT_NEAR(picture, double(feed.frame) / 30, 1.0 / 30);
    EXPECT_NEAR(sound, double(feed.sound) / 48000, 1.0 / 30);
    EXPECT_EQ(testing::decodeErrors(movie), "");
}

TEST(AssetWriterIntegration, KeepsWhatWasWrittenWhenTheDiskFills)
{
    runOnSmallDisk("DISABLED_StopsOnAFullDiskKeepingWhatWasWritten");
}

TEST(AssetWriterIntegration, SaysItRunsOutOfRoomWhileItCanStillFinishTheMovie)
{
    runOnSmallDisk("DISABLED_FinishesWhatItTookAfterItRanOutOfRoom");
}

// Pictures stamped at their capture times, a few milliseconds off their slots, and one more than
// half a frame late: a reader strict about timestamps finds each in a slot of its own.
TEST(AssetWriterIntegration, WritesPicturesThatCameOffTheirSlotsOnePerSlot)
{
    std::vector<MediaTime> times;
    for (std::int64_t frame = 0; frame < 150; ++frame)
        times.push_back(MediaTime::fromNanoseconds(frame * 33'333'333 + frame % 7 * 1'000'000 + (frame == 100 ? 18'000'000 : 0)));
    // The same times as an encoder hands them on, for a writer that passes samples through.
    std::mutex mutex;
    std::vector<EncodedSample> samples;
    auto encoder = openVideoEncoder({VideoCodec::h264, 320, 240, 2'000'000, 30, 4, false},
        [&](int, std::optional<EncodedSample> sample) {
            const std::lock_guard lock(mutex);
            if (sample)
                samples.push_back(std::move(*sample));
        }).encoder;
    ASSERT_TRUE(encoder);
    for (std::size_t frame = 0; frame < times.size(); ++frame)
        ASSERT_TRUE(testing::until([&] { return encoder->encode(shaded(320, 240, int(frame)), times[frame], MediaTime{1, 30}) == 0; }, 5s));
    encoder->completeFrames();
    ASSERT_EQ(samples.size(), times.size());

    for (const bool passthrough : {false, true}) {
        SCOPED_TRACE(passthrough ? "passed through" : "encoded");
        const fs::path movie = testing::TestHome::path() / (passthrough ? "passed.mp4" : "encoded.mp4");
        std::string error;
        auto writer = standardAssetWriters()(movie, AssetFileType::mp4, error);
        ASSERT_TRUE(writer) << error;
        const auto video = passthrough ? writer->addVideoPassthroughInput(*samples.front().format)
                                       : writer->addVideoInput({VideoCodec::h264, 320, 240, 2'000'000, 30, false});
        ASSERT_TRUE(video);
        ASSERT_TRUE(writer->startWriting());
        writer->startSession(MediaTime::zero());
        for (std::size_t frame = 0; frame < times.size(); ++frame)
            appendWhenReady(*writer, *video, [&] {
                return passthrough ? writer->appendSample(*video, samples[frame])
                                   : writer->appendPixelBuffer(*video, shaded(320, 240, int(frame)), times[frame]);
            });
        finish(*writer);
        ASSERT_EQ(writer->status(), AssetWriterStatus::completed) << writer->errorDescription();
        EXPECT_EQ(testing::decodeErrors(movie), "");
        const auto probed = testing::probe(movie);
        ASSERT_TRUE(probed && probed->first("video"));
        EXPECT_EQ(probed->first("video")->packets, 150) << "no picture is lost";
        EXPECT_NEAR(probed->duration, 5.0, 0.001) << "and the track keeps its length";
    }
}

TEST(AssetWriterIntegration, CancellingRemovesThePartAndTheMovie)
{
    const fs::path movie = testing::TestHome::path() / "cancelled.mp4";
    testing::writeText(movie, "an old file of the same name");
    std::string error;
    auto writer = standardAssetWriters()(movie, AssetFileType::mp4, error);
    ASSERT_TRUE(writer);
    const auto video = writer->addVideoInput({VideoCodec::h264, 320, 240, 2'000'000, 30, false});
    ASSERT_TRUE(writer->startWriting());
    writer->startSession(MediaTime::zero());
    writeMovie(*writer, *video, std::nullopt, 1);
    writer->cancelWriting();
    EXPECT_EQ(writer->status(), AssetWriterStatus::cancelled);
    EXPECT_FALSE(fs::exists(movie));
    EXPECT_FALSE(fs::exists(AssetWriter::partPath(movie)));
    EXPECT_FALSE(writer->appendPixelBuffer(*video, shaded(320, 240, 0), MediaTime{2, 1}));
}

TEST(AssetWriterIntegration, FactoryFailsWhereNoFileCanBeMade)
{
    std::string error;
    auto writer = standardAssetWriters()(testing::TestHome::path() / "missing" / "folder" / "take.mp4", AssetFileType::mp4, error);
    EXPECT_FALSE(writer);
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

} // namespace
} // namespace ostrel
