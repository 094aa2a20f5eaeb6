// The processor time the studio's writer spends per 1080p30 frame encoding H.264 from BGRA
// (conversion, libx264 veryfast at zero latency without B-frames, muxing the fragmented .part and
// the fast-start finish), beside the ffmpeg program encoding the same pictures, fed as the NV12
// the writer's encoder makes of them, with the same settings and the same number of encoder
// threads, counted from the same affinity, writing a fast-start MP4. Both report
// cpu_ms_per_frame: the process's own processor time for the writer, the child's for ffmpeg. The
// target is at most 1.05 × ffmpeg.
#include "Platform/Media/AssetWriter.hpp"
#include "Platform/Media/BGRAPixelBuffer.hpp"
#include "Platform/Media/FFmpegVideoEncoder.hpp"
#include "Platform/Media/VideoColour.hpp"
#include "Support/ChildProcess.hpp"

#include <benchmark/benchmark.h>

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <thread>

namespace {

constexpr int width = 1920;
constexpr int height = 1080;
constexpr int frameCount = 150;
constexpr std::int64_t bitRate = 12'441'600; // the per-source file's rate for 1080p30

// Moving bars and a gradient, so the encoder has real work in every frame.
const std::vector<std::vector<std::uint8_t>>& frames()
{
    static const auto made = [] {
        std::vector<std::vector<std::uint8_t>> all(frameCount);
        for (int index = 0; index < frameCount; ++index) {
            auto& bytes = all[static_cast<std::size_t>(index)];
            bytes.resize(std::size_t(width) * height * 4);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    std::uint8_t* pixel = bytes.data() + (std::size_t(y) * width + x) * 4;
                    pixel[0] = static_cast<std::uint8_t>(x + index * 4);
                    pixel[1] = static_cast<std::uint8_t>(y / 4 + index);
                    pixel[2] = static_cast<std::uint8_t>(((x / 64 + index) % 8) * 32);
                    pixel[3] = 255;
                }
        }
        return all;
    }();
    return made;
}

// What the encoder runs with, counted from the same affinity, is what the anchor runs with.
constexpr ostrel::VideoEncoderSettings encoded {.width = width, .height = height};

// The frames as the writer's encoder receives them, converted once with the studio's own
// conversion, so the anchor encodes the same pictures and pays for no conversion of its own.
std::vector<std::uint8_t> nv12(const std::vector<std::uint8_t>& bgra)
{
    std::vector<std::uint8_t> planes(std::size_t(width) * height * 3 / 2);
    (void)ostrel::VideoColour::toNV12(ostrel::VideoColour::matrixFor(width, height), bgra.data(), width * 4, planes.data(),
        width, planes.data() + std::size_t(width) * height, width, width, height);
    return planes;
}

double seconds(const timeval& time)
{
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

double processorSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::filesystem::path scratch(const char* name)
{
    return std::filesystem::temp_directory_path() / (std::string("ostrel-bench-") + std::to_string(::getpid()) + "-" + name);
}

void writerH264(benchmark::State& state)
{
    const auto& pictures = frames();
    std::vector<ostrel::PixelBufferRef> buffers;
    for (const auto& bytes : pictures)
        buffers.push_back(ostrel::BGRAPixelBuffer::make(bytes, width, height, nullptr));
    const auto movie = scratch("writer.mp4");
    double cpu = 0;
    for (auto _ : state) {
        const double before = processorSeconds(RUSAGE_SELF);
        std::string error;
        auto writer = ostrel::standardAssetWriters()(movie, ostrel::AssetFileType::mp4, error);
        const auto input = writer->addVideoInput({ostrel::VideoCodec::h264, width, height, bitRate, 30, /*allowsHardware=*/false});
        if (!input || !writer->startWriting()) {
            state.SkipWithError("the writer does not start");
            return;
        }
        writer->startSession(ostrel::MediaTime::zero());
        for (int index = 0; index < frameCount; ++index) {
            while (!writer->isReadyForMoreMediaData(*input))
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            (void)writer->appendPixelBuffer(*input, buffers[static_cast<std::size_t>(index)], ostrel::MediaTime{index, 30});
        }
        writer->markAsFinished(*input);
        std::promise<void> done;
        writer->finishWriting(std::chrono::seconds(60), [&done] { done.set_value(); });
        done.get_future().wait();
        cpu += processorSeconds(RUSAGE_SELF) - before;
    }
    state.counters["cpu_ms_per_frame"] = cpu * 1000 / (static_cast<double>(state.iterations()) * frameCount);
    std::filesystem::remove(movie);
}

void ffmpegH264(benchmark::State& state)
{
    std::vector<std::vector<std::uint8_t>> pictures;
    for (const auto& bytes : frames())
        pictures.push_back(nv12(bytes));
    const auto movie = scratch("ffmpeg.mp4");
    double cpu = 0;
    for (auto _ : state) {
        const double before = processorSeconds(RUSAGE_CHILDREN);
        auto child = ostrel::ChildProcess::launch({.program = "/usr/bin/ffmpeg",
            .arguments = {"-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "nv12", "-s", "1920x1080", "-r", "30",
                "-i", "-", "-c:v", "libx264", "-pix_fmt", "nv12", "-preset", ostrel::FFmpegVideoEncoder::x264Preset(encoded), "-tune", "zerolatency", "-bf", "0", "-g", "60",
                "-b:v", std::to_string(bitRate), "-threads", std::to_string(ostrel::FFmpegVideoEncoder::threadCount(encoded)), "-movflags", "+faststart", movie.string()},
            .pipeInput = true});
        for (const auto& bytes : pictures)
            child->writeInput(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        child->closeInput();
        if (child->wait() != ostrel::ProcessExit {0, false}) {
            state.SkipWithError(("ffmpeg failed: " + child->standardError()).c_str());
            return;
        }
        cpu += processorSeconds(RUSAGE_CHILDREN) - before;
    }
    state.counters["cpu_ms_per_frame"] = cpu * 1000 / (static_cast<double>(state.iterations()) * frameCount);
    state.counters["threads"] = ostrel::FFmpegVideoEncoder::threadCount(encoded);
    std::filesystem::remove(movie);
}

} // namespace

BENCHMARK(writerH264)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(ffmpegH264)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_MAIN();
