/*
 * Drives software H.264 and HEVC encoders through openVideoEncoder and checks what reaches the
 * output handler. Frames go in through encode, which answers with a status at once; samples come
 * back through the handler on the encoder's own thread, so the tests guard what they share with
 * it. completeFrames has to run before the samples are counted. Two tests also narrow the
 * processors of a helper thread before opening an encoder there, to see how its threads and its
 * H.264 profile respond.
 */
#include "Platform/Media/VideoEncoder.hpp"

#include "Platform/Media/BGRAPixelBuffer.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <sched.h>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

PixelBufferRef picture(int width, int height, std::uint8_t shade)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 4, shade);
    return BGRAPixelBuffer::make(bytes, width, height, nullptr);
}

// Gives the same kind of flat picture as above, but already turned into video planes, so encode
// meets both forms of input.
PixelBufferRef converted(int width, int height, std::uint8_t shade)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 4, shade);
    return BGRAPixelBuffer::videoPlanes(bytes.data(), static_cast<std::size_t>(width) * 4, bytes.size(), width, height,
        nullptr);
}

// With hardware ruled out the tests get libx264 and libx265 on whichever machine runs them.
VideoEncoderSettings software(VideoCodec codec, int queue = 4)
{
    return {codec, 160, 120, 500'000, 30, queue, /*allowsHardware=*/false};
}

// Filled on the encoder's thread and read on the test's. It is declared before the encoder, so it
// outlives the handler that refers to it.
struct Collected {
    std::mutex mutex;
    std::vector<EncodedSample> samples;
    std::vector<int> failures;
};

TEST(VideoEncoder, EncodesInPresentationOrderWithExactTimesAndAKeyFrameEveryTwoSeconds)
{
    for (const VideoCodec codec : {VideoCodec::h264, VideoCodec::hevc}) {
        SCOPED_TRACE(codec == VideoCodec::h264 ? "H.264" : "HEVC");
        Collected out;
        auto opened = openVideoEncoder(software(codec), [&out](int status, std::optional<EncodedSample> sample) {
            const std::lock_guard lock(out.mutex);
            if (sample)
                out.samples.push_back(std::move(*sample));
            else
                out.failures.push_back(status);
        });
        ASSERT_TRUE(opened.encoder) << opened.error;
        auto& encoder = *opened.encoder;
        EXPECT_EQ(encoder.encoderName(), codec == VideoCodec::h264 ? "libx264" : "libx265");
        EXPECT_FALSE(encoder.format()->parameterSets.empty()) << "global headers";

        // 5 s of frames at uneven 1/600 s steps, as a paced source delivers them.
        for (int frame = 0; frame < 150; ++frame) {
            // Frames 0 to 3 fall at 0, 21, 42 and 60, so the steps are 21, 21 and 18 ticks. A
            // frame refused by a full queue is offered again with the same time, which is why
            // exactly 150 samples are expected.
            const MediaTime at{frame * 20 + (frame % 3), 600};
            // Every other frame comes converted already, as the recorder hands them over.
            while (encoder.encode(frame % 2 ? converted(160, 120, static_cast<std::uint8_t>(frame))
                                            : picture(160, 120, static_cast<std::uint8_t>(frame)),
                       at, MediaTime{1, 30})
                == VideoEncoder::statusQueueFull)
                ASSERT_TRUE(testing::until([&] { return encoder.hasRoom(); }, 5s));
        }
        // Waits for the frames still inside the encoder; the samples can be counted only after
        // this, and further frames are turned away.
        encoder.completeFrames();
        EXPECT_EQ(encoder.encode(picture(160, 120, 0), MediaTime{5, 1}, MediaTime{1, 30}), VideoEncoder::statusEnded);

        const std::lock_guard lock(out.mutex);
        EXPECT_TRUE(out.failures.empty());
        ASSERT_EQ(out.samples.size(), 150U);
        std::vector<double> keys;
        for (std::size_t index = 0; index < out.samples.size(); ++index) {
            const auto& sample = out.samples[index];
            const int frame = static_cast<int>(index);
            EXPECT_EQ(sample.presentation, (MediaTime{frame * 20 + (frame % 3), 600})) << "frame " << frame;
            // Equal decode and presentation times mean that no frame is reordered.
            EXPECT_EQ(sample.decode, sample.presentation);
            EXPECT_EQ(sample.duration, (MediaTime{1, 30}));
            if (sample.isKeyFrame)
                keys.push_back(sample.presentation.seconds());
        }
        // Frames run to 4.97 s, so key frames at about 0, 2 and 4 s are the least there can be.
        // The gap may exceed two seconds by one frame, as the uneven times need not hit the mark.
        ASSERT_GE(keys.size(), 3U);
        EXPECT_EQ(keys.front(), 0.0);
        for (std::size_t index = 1; index < keys.size(); ++index)
            EXPECT_LE(keys[index] - keys[index - 1], 2.0 + 1.0 / 30);
    }
}

TEST(VideoEncoder, RefusesFramesAtOnceWhileItsQueueIsFull)
{
    std::mutex gate;
    std::condition_variable released;
    bool release = false;
    std::atomic<bool> holding = false;
    // Blocks in the first call until the test sets release; later calls pass straight through.
    auto encoder = openVideoEncoder(software(VideoCodec::h264, /*queue=*/1), [&](int, std::optional<EncodedSample>) {
        holding = true;
        std::unique_lock lock(gate);
        released.wait(lock, [&] { return release; });
    }).encoder;
    ASSERT_TRUE(encoder);
    // The handler holds the encoder's thread on the first frame; one more fills the queue.
    ASSERT_EQ(encoder->encode(picture(160, 120, 9), MediaTime{0, 30}, MediaTime{1, 30}), 0);
    ASSERT_TRUE(testing::until([&] { return holding.load(); }, 5s));
    // The first frame has left the queue for the handler, so this one takes the single place and
    // the next is refused.
    EXPECT_EQ(encoder->encode(picture(160, 120, 9), MediaTime{1, 30}, MediaTime{1, 30}), 0);
    EXPECT_FALSE(encoder->hasRoom());
    EXPECT_EQ(encoder->encode(picture(160, 120, 9), MediaTime{2, 30}, MediaTime{1, 30}), VideoEncoder::statusQueueFull);
    // The queue is still full here, so a wrong size must be noticed before the lack of room.
    EXPECT_EQ(encoder->encode(picture(64, 64, 9), MediaTime{3, 30}, MediaTime{1, 30}), VideoEncoder::statusBadFrame);
    std::vector<std::uint8_t> small(64 * 64 * 4, 9);
    EXPECT_EQ(encoder->encode(BGRAPixelBuffer::videoPlanes(small.data(), 64 * 4, small.size(), 64, 64, nullptr),
                  MediaTime{3, 30}, MediaTime{1, 30}),
        VideoEncoder::statusBadFrame)
        << "a converted frame of another size";
    {
        // The flag changes under the mutex, so the handler cannot miss the wake-up between testing
        // it and going to sleep.
        const std::lock_guard lock(gate);
        release = true;
    }
    released.notify_all();
    encoder->invalidate();
}

std::vector<pid_t> testThreadIDs()
{
    std::vector<pid_t> threads;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        const std::string name = entry.path().filename().string();
        pid_t thread = 0;
        if (std::from_chars(name.data(), name.data() + name.size(), thread).ec == std::errc())
            threads.push_back(thread);
    }
    // std::set_difference below needs both of its lists sorted.
    std::sort(threads.begin(), threads.end());
    return threads;
}

// x265's pool threads bind themselves to every processor of the memory node as they start. A
// studio limited to some processors (taskset, or processors kept for other work) keeps its HEVC
// encoder's threads on them.
TEST(VideoEncoder, KeepsTheThreadsOfAnHEVCEncoderOnTheProcessorsOfTheThreadThatOpenedIt)
{
    cpu_set_t machine;
    CPU_ZERO(&machine);
    ASSERT_EQ(sched_getaffinity(0, sizeof machine, &machine), 0);
    // Three processors where the machine has more (x265 then runs its thread pool), else fewer
    // than it has.
    const int limit = std::clamp(CPU_COUNT(&machine) - 1, 1, 3);
    // Takes the lowest-numbered processors the test may use: three of eight, one of two, and the
    // only one where there is just one.
    cpu_set_t given;
    CPU_ZERO(&given);
    for (int processor = 0, kept = 0; processor < CPU_SETSIZE && kept < limit; ++processor)
        if (CPU_ISSET(processor, &machine)) {
            CPU_SET(processor, &given);
            ++kept;
        }
    std::vector<pid_t> strays;
    bool opened = false;
    // Affinity belongs to a thread and is inherited by those it starts, so a thread of its own
    // keeps the limit away from the other tests. A failed ASSERT leaves only this lambda; the
    // opened flag shows outside that it got past the opening.
    std::thread([&] {
        ASSERT_EQ(sched_setaffinity(0, sizeof given, &given), 0);
        const auto before = testThreadIDs();
        auto encoder = openVideoEncoder(software(VideoCodec::hevc), [](int, std::optional<EncodedSample>) {}).encoder;
        ASSERT_TRUE(encoder);
        opened = true;
        std::vector<pid_t> started;
        const auto after = testThreadIDs();
        // Threads present after opening but not before are taken as the encoder's.
        std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(started));
        EXPECT_FALSE(started.empty()) << "x265 starts threads of its own";
        for (int frame = 0; frame < 3; ++frame)
            (void)encoder->encode(picture(160, 120, 40), MediaTime{frame, 30}, MediaTime{1, 30});
        // A thread strays if its set differs at all from the given one. One that has already ended
        // cannot be queried and is not counted.
        const auto outside = [&] {
            std::vector<pid_t> found;
            for (const pid_t thread : started) {
                cpu_set_t current;
                CPU_ZERO(&current);
                if (sched_getaffinity(thread, sizeof current, &current) == 0 && !CPU_EQUAL(&current, &given))
                    found.push_back(thread);
            }
            return found;
        };
        (void)testing::until([&] { return outside().empty(); }, 5s);
        // Asked again after the wait, while the encoder is still open, because threads that have
        // ended would no longer show up.
        strays = outside();
        encoder->completeFrames();
    }).join();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(strays.empty()) << strays.size() << " of the encoder's threads run on other processors";
}

// The H.264 profile its sequence parameter set names, from parameter sets in Annex B or avcC form.
int h264Profile(const std::vector<std::uint8_t>& sets)
{
    // An avcC record starts with version 1 and holds the profile in its second byte; Annex B data
    // starts with a zero.
    if (!sets.empty() && sets[0] == 1 && sets.size() > 1)
        return sets[1];
    // Looks for a start code followed by a unit of type 7. In 00 00 00 01 67 64 the match is at
    // index 1: 0x67 & 0x1f is 7, and the next byte, 0x64, is profile 100. The bound keeps index +
    // 4 inside the data.
    for (std::size_t index = 0; index + 4 < sets.size(); ++index)
        if (sets[index] == 0 && sets[index + 1] == 0 && sets[index + 2] == 1 && (sets[index + 3] & 0x1f) == 7)
            return sets[index + 4];
    return -1;
}

// On two processors a recording's encoder keeps up by analysing less (a baseline picture); work
// with no clock to keep up with, such as a web copy, keeps the High profile it gives everywhere.
TEST(VideoEncoder, OnTwoProcessorsOnlyALiveEncoderTradesItsProfileForSpeed)
{
    cpu_set_t machine;
    CPU_ZERO(&machine);
    ASSERT_EQ(sched_getaffinity(0, sizeof machine, &machine), 0);
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int processor = 0, kept = 0; processor < CPU_SETSIZE && kept < 2; ++processor)
        if (CPU_ISSET(processor, &machine)) {
            CPU_SET(processor, &two);
            ++kept;
        }
    constexpr int baseline = 66;
    constexpr int high = 100;
    for (const auto& [live, profile] : {std::pair {true, baseline}, std::pair {false, high}}) {
        SCOPED_TRACE(live ? "live" : "background");
        int found = 0;
        // Each round gets a fresh thread, limited before the encoder is opened. If an ASSERT ends
        // it early, found stays 0 and matches neither profile.
        std::thread([&, live = live] {
            ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
            VideoEncoderSettings settings = software(VideoCodec::h264);
            settings.live = live;
            auto opened = openVideoEncoder(settings, [](int, std::optional<EncodedSample>) {});
            ASSERT_TRUE(opened.encoder) << opened.error;
            found = h264Profile(opened.encoder->format()->parameterSets);
            opened.encoder->completeFrames();
        }).join();
        EXPECT_EQ(found, profile);
    }
}

TEST(VideoEncoder, RefusesSettingsNoCodecTakes)
{
    // An odd width does not fit chroma that is halved across, so opening must fail with both a
    // status and a message.
    auto odd = openVideoEncoder({VideoCodec::h264, 161, 120, 500'000, 30, 4, false}, {});
    EXPECT_FALSE(odd.encoder);
    EXPECT_NE(odd.status, 0);
    EXPECT_FALSE(odd.error.empty());
}

} // namespace
} // namespace ostrel
