// What recording costs, beside its anchors in the same run.
//
// Recorder CPU: the CPU time of every thread of this process while the compositor's recorder
// encodes 60 raw 1920 × 1080 frames (letterbox copy, pixel buffer, libx264, fragmented MP4 and its
// fast-start finish), against the CPU time of the ffmpeg program encoding the same pictures, as
// the NV12 the recorder's encoder receives, from its standard input with libx264 at the same
// settings (preset, zerolatency, no B-frames, the recorder's bit rate and 2 s key interval) and
// the same number of encoder threads, counted from the same affinity. Target: at most 1.15 × the
// anchor.
//
// A minute's take: a 60 s 1080p30 recording through the compositor on two cores, in real time:
// the screen and camera frames as the feeds deliver them (a circle bubble with an outline) and the
// microphone in 10 ms blocks. Every screen frame offered is a new picture: a bar moves across it
// and a row of blocks spells its number, which the finished movie is read back for. The anchor is
// the 1800 frames offered; the counters say how many the movie holds, how many of those are new
// pictures (the rest repeat the one before) and how many offered pictures never reached it, and
// cpu_s_per_s the processor time of all the process's threads per second of the take.
// Target: every offered picture in the movie.
#include "Composite/Compositor.hpp"
#include "Encode/CompositorRecorder.hpp"
#include "Platform/Media/PixelBuffer.hpp"
#include "Platform/Media/FFmpegVideoEncoder.hpp"
#include "Platform/Media/VideoColour.hpp"
#include "Studio/RecordPaceMath.hpp"
#include "Support/ChildProcess.hpp"

#include <benchmark/benchmark.h>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace ostrel;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int width = 1920;
constexpr int height = 1080;
constexpr int framesPerSecond = 30;
constexpr int encodedFrames = 60;

// Eight different frames, used in turn: a gradient with a bright square that moves, so the
// encoder has motion and detail to code, as a screen recording has.
const std::vector<std::vector<std::uint8_t>>& frames()
{
    static const std::vector<std::vector<std::uint8_t>> ring = [] {
        std::vector<std::vector<std::uint8_t>> made;
        for (int index = 0; index < 8; ++index) {
            std::vector<std::uint8_t> bytes(std::size_t(width) * height * 4);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    std::uint8_t* pixel = bytes.data() + (std::size_t(y) * width + x) * 4;
                    const bool square = x >= 200 + index * 60 && x < 600 + index * 60 && y >= 300 && y < 700;
                    pixel[0] = square ? 240 : std::uint8_t((x + index * 7) & 0xFF);
                    pixel[1] = square ? 240 : std::uint8_t((y * 2) & 0xFF);
                    pixel[2] = square ? 240 : std::uint8_t(((x ^ y) + index) & 0xFF);
                    pixel[3] = 255;
                }
            }
            made.push_back(std::move(bytes));
        }
        return made;
    }();
    return ring;
}

// What the encoder runs with, counted from the same affinity, is what the anchor runs with.
constexpr ostrel::VideoEncoderSettings encoded {.width = width, .height = height};

// The ring as the recorder's encoder receives it: converted once into NV12 with the studio's own
// conversion, so the anchor encodes the very pictures the recorder does and pays for no
// conversion of its own.
const std::vector<std::vector<std::uint8_t>>& nv12Frames()
{
    static const std::vector<std::vector<std::uint8_t>> ring = [] {
        std::vector<std::vector<std::uint8_t>> made;
        for (const auto& bgra : frames()) {
            std::vector<std::uint8_t> planes(std::size_t(width) * height * 3 / 2);
            (void)VideoColour::toNV12(VideoColour::matrixFor(width, height), bgra.data(), width * 4, planes.data(), width,
                planes.data() + std::size_t(width) * height, width, width, height);
            made.push_back(std::move(planes));
        }
        return made;
    }();
    return ring;
}

double cpuSeconds(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    const auto seconds = [](const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

fs::path scratch(const std::string& name)
{
    const fs::path folder = fs::temp_directory_path() / ("ostrel-recorder-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    return folder / name;
}

void recorderEncodesRawFrames(benchmark::State& state)
{
    const auto& ring = frames();
    const fs::path movie = scratch("recorder.mp4");
    double spent = 0;
    for (auto _ : state) {
        const double before = cpuSeconds(RUSAGE_SELF);
        {
            CompositorRecorder::Options options;
            options.allowsHardware = false;
            CompositorRecorder recorder(movie, RecordCodec::h264, framesPerSecond, false, false, options);
            for (int index = 0; index < encodedFrames; ++index) {
                const auto& frame = ring[std::size_t(index) % ring.size()];
                // The encoder's queue holds four frames; a full one is waited out, not dropped.
                while (!recorder.append(frame, width, height, MediaTime {index, framesPerSecond}))
                    std::this_thread::sleep_for(1ms);
            }
            recorder.finish();
            if (recorder.encodedFrames() != encodedFrames)
                state.SkipWithError(("the movie holds " + std::to_string(recorder.encodedFrames()) + " frames").c_str());
        }
        const double used = cpuSeconds(RUSAGE_SELF) - before;
        spent += used;
        state.SetIterationTime(used);
    }
    state.counters["cpu_ms_per_frame"] = spent * 1000 / double(state.iterations() * encodedFrames);
    fs::remove_all(movie.parent_path());
}

void ffmpegEncodesTheSameFrames(benchmark::State& state)
{
    const auto& ring = nv12Frames();
    const fs::path movie = scratch("ffmpeg.mp4");
    const std::string rate = std::to_string(RecordPaceMath::recordBitrateBps(width, height, framesPerSecond, false));
    double spent = 0;
    for (auto _ : state) {
        const double before = cpuSeconds(RUSAGE_CHILDREN);
        ProcessOptions options;
        options.program = "/usr/bin/ffmpeg";
        options.arguments = {"-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "nv12", "-s", "1920x1080", "-r", "30",
            "-i", "-", "-c:v", "libx264", "-pix_fmt", "nv12", "-preset", ostrel::FFmpegVideoEncoder::x264Preset(encoded), "-tune", "zerolatency", "-bf", "0",
            "-b:v", rate, "-g", "60", "-threads", std::to_string(ostrel::FFmpegVideoEncoder::threadCount(encoded)), "-f", "mp4", movie.string()};
        options.pipeInput = true;
        const auto ffmpeg = ChildProcess::launch(options);
        for (int index = 0; index < encodedFrames; ++index) {
            const auto& frame = ring[std::size_t(index) % ring.size()];
            ffmpeg->writeInput(std::string_view(reinterpret_cast<const char*>(frame.data()), frame.size()));
        }
        ffmpeg->closeInput();
        if (ffmpeg->wait().status != 0)
            state.SkipWithError(ffmpeg->standardError().c_str());
        const double used = cpuSeconds(RUSAGE_CHILDREN) - before;
        spent += used;
        state.SetIterationTime(used);
    }
    state.counters["cpu_ms_per_frame"] = spent * 1000 / double(state.iterations() * encodedFrames);
    state.counters["threads"] = ostrel::FFmpegVideoEncoder::threadCount(encoded);
    fs::remove_all(movie.parent_path());
}

PixelBufferRef picture(const std::vector<std::uint8_t>& bytes, int pictureWidth, int pictureHeight)
{
    PixelBufferRef buffer = PixelBuffer::allocate(*PixelLayout::of(pixelFormatBGRA, pictureWidth, pictureHeight), false);
    for (int y = 0; y < pictureHeight; ++y)
        std::memcpy(buffer->plane(0) + buffer->bytesPerRow(0) * y, bytes.data() + std::size_t(y) * pictureWidth * 4,
            std::size_t(pictureWidth) * 4);
    return buffer;
}

// The number of a screen picture, spelled in the top left corner as `numberBits` blocks of
// `blockSide` pixels, white for a one, lowest bit first; big enough to survive the encoder.
constexpr int numberBits = 11; // 2048 > 1800 pictures
constexpr int blockSide = 64;
constexpr int barWidth = 32;

void fillRect(PixelBuffer& buffer, int left, int top, int rectWidth, int rectHeight, std::uint8_t value)
{
    for (int y = top; y < top + rectHeight; ++y)
        std::memset(buffer.plane(0) + buffer.bytesPerRow(0) * std::size_t(y) + std::size_t(left) * 4, value,
            std::size_t(rectWidth) * 4);
}

// Makes `buffer`, a copy of `background`, show picture `index`: the bar of the picture before is
// painted over from the background, the new one drawn 8 pixels further on, and the number's blocks
// redrawn. Under half a megabyte a frame, so the feed stays cheap.
void markPicture(PixelBuffer& buffer, const std::vector<std::uint8_t>& background, int index)
{
    const auto barAt = [](int number) { return (number * 8) % (width - barWidth); };
    const int oldBar = barAt(std::max(index - 1, 0));
    for (int y = 0; y < height; ++y)
        std::memcpy(buffer.plane(0) + buffer.bytesPerRow(0) * std::size_t(y) + std::size_t(oldBar) * 4,
            background.data() + (std::size_t(y) * width + oldBar) * 4, std::size_t(barWidth) * 4);
    fillRect(buffer, barAt(index), 0, barWidth, height, 0xFF);
    for (int bit = 0; bit < numberBits; ++bit)
        fillRect(buffer, bit * blockSide, 0, blockSide, blockSide, (index >> bit) & 1 ? 0xFF : 0x00);
}

// How many different screen pictures the movie holds: each frame's number read back from its
// blocks, decoded by ffmpeg and averaged down to one grey value a block. None when it cannot be read.
std::optional<std::int64_t> newPictures(const fs::path& movie)
{
    ProcessOptions options;
    options.program = "/usr/bin/ffmpeg";
    options.arguments = {"-v", "error", "-nostdin", "-i", movie.string(), "-vf",
        "crop=iw*" + std::to_string(numberBits * blockSide) + "/" + std::to_string(width) + ":ih*" + std::to_string(blockSide)
            + "/" + std::to_string(height) + ":0:0,scale=" + std::to_string(numberBits) + ":1:flags=area,format=gray",
        "-f", "rawvideo", "-"};
    const ProcessResult result = runProcess(std::move(options));
    if (result.exit.status != 0 || result.output.size() % numberBits != 0)
        return std::nullopt;
    std::set<int> numbers;
    for (std::size_t frame = 0; frame < result.output.size(); frame += numberBits) {
        int number = 0;
        for (int bit = 0; bit < numberBits; ++bit) {
            if (static_cast<unsigned char>(result.output[frame + std::size_t(bit)]) >= 128)
                number |= 1 << bit;
        }
        numbers.insert(number);
    }
    return std::int64_t(numbers.size());
}

// Keeps this thread, and every thread it starts, on the first two processors it may use.
class TwoCores {
public:
    TwoCores()
    {
        sched_getaffinity(0, sizeof m_before, &m_before);
        cpu_set_t two;
        CPU_ZERO(&two);
        for (int cpu = 0, chosen = 0; cpu < CPU_SETSIZE && chosen < 2; ++cpu) {
            if (CPU_ISSET(cpu, &m_before)) {
                CPU_SET(cpu, &two);
                ++chosen;
            }
        }
        sched_setaffinity(0, sizeof two, &two);
    }
    ~TwoCores() { sched_setaffinity(0, sizeof m_before, &m_before); }
    TwoCores(const TwoCores&) = delete;
    TwoCores& operator=(const TwoCores&) = delete;

private:
    cpu_set_t m_before {};
};

void aMinuteOf1080p30OnTwoCores(benchmark::State& state)
{
    const auto& background = frames().front();
    const PixelBufferRef screen = picture(background, width, height);
    const PixelBufferRef camera = picture(std::vector<std::uint8_t>(640 * 480 * 4, 0x90), 640, 480);
    const fs::path movie = scratch("minute.mp4");
    const int offered = framesPerSecond * 60;
    for (auto _ : state) {
        const TwoCores pinned;
        Compositor compositor(movie.parent_path(), nullptr);
        compositor.setBubbleShape(BubbleShape::circle);
        CutoutLook look;
        look.border = true;
        look.outlineWidth = 8;
        compositor.setCutout(look);
        compositor.setCaptureSize(width, height);
        if (!compositor.claimEmptyRecording(movie, RecordCodec::h264)) {
            state.SkipWithError("the recording was not claimed");
            break;
        }
        std::vector<float> tone(480);
        double phase = 0;
        const double cpuBefore = cpuSeconds(RUSAGE_SELF);
        const auto started = std::chrono::steady_clock::now();
        auto next = started;
        std::string failure;
        for (int index = 0; index < offered; ++index) {
            // The compositor copies the picture before presentPreview returns, so one buffer serves.
            markPicture(*screen, background, index);
            (void)compositor.presentPreview(*screen, "display-1", "Display");
            // The camera's frames arrive between the screen's, 12 ms later.
            std::this_thread::sleep_until(next + 12ms);
            (void)compositor.presentCamera(*camera, "camera", "Camera");
            for (int block = 0; block < (index % 3 == 2 ? 4 : 3); ++block) {
                for (float& sample : tone) {
                    sample = float(0.3 * std::sin(phase));
                    phase += 2 * M_PI * 440 / 48000;
                }
                const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
                (void)compositor.ingestMicrophone(tone, 48000, now - 0.01, std::nullopt, "Tone");
            }
            if (failure.empty())
                failure = compositor.recordingFailure();
            next += std::chrono::microseconds(1'000'000 / framesPerSecond);
            std::this_thread::sleep_until(next);
        }
        const std::int64_t accepted = compositor.presentedCount(Compositor::Output::record);
        (void)compositor.stopRecording();
        const std::int64_t written = compositor.lastEncodedFrames();
        // Every thread of the process: capture, compositing, encoding, muxing, not the main one only.
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        state.counters["cpu_s_per_s"] = (cpuSeconds(RUSAGE_SELF) - cpuBefore) / wall;
        state.PauseTiming();
        const std::optional<std::int64_t> fresh = newPictures(movie);
        state.ResumeTiming();
        if (!fresh) {
            state.SkipWithError("the movie could not be read back");
            break;
        }
        state.counters["offered"] = offered;
        state.counters["recorded"] = double(accepted);
        state.counters["written"] = double(written);
        state.counters["new_pictures"] = double(*fresh);
        state.counters["repeated"] = double(written - *fresh);
        state.counters["pictures_lost"] = double(offered - *fresh);
        if (!failure.empty() || !compositor.lastRecordingFailure().empty())
            state.SetLabel("failure: " + (failure.empty() ? compositor.lastRecordingFailure() : failure));
    }
    fs::remove_all(movie.parent_path());
}

} // namespace

BENCHMARK(recorderEncodesRawFrames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ffmpegEncodesTheSameFrames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(aMinuteOf1080p30OnTwoCores)->UseRealTime()->Unit(benchmark::kSecond)->Iterations(1);

BENCHMARK_MAIN();
