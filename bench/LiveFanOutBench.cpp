// CPU cost of going live to three destinations: one program encode whose FLV stream the relay
// fans out to three stream-copy forwarders, beside three independent encodes of the same frames.
// The figure that matters is child_cpu_s, the CPU time of all ffmpeg children together. Each
// encoder is fed what the studio feeds its own: the timed picture stream of PictureStream. A run
// whose child failed or left frames out stops with that child's words: its figure would measure
// ffmpeg's start-up, not the encode.
#include "Live/FLVRelay.hpp"
#include "Live/PictureStream.hpp"
#include "Live/Publisher.hpp"
#include "Support/ChildProcess.hpp"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace ostrel;

constexpr int width = 1280, height = 720, fps = 30, frameCount = 60;

double childCPUSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::vector<std::string> frames()
{
    std::vector<std::string> list;
    for (int i = 0; i < frameCount; ++i) {
        std::string frame(std::size_t(width) * height * 4, '\0');
        for (std::size_t p = 0; p < frame.size(); p += 4)
            frame[p] = char((p / 4 + i * 7) % 251);
        list.push_back(std::move(frame));
    }
    return list;
}

// Every child reports its progress on its standard error, among its error lines: the frames it
// wrote are counted from there. ffmpeg leaves out the stream's last picture.
const std::vector<std::string> progress = {"-progress", "pipe:2"};
constexpr long framesWritten = frameCount - 1;

// The studio's program encoder, writing its FLV stream to `output`: the relay's pipe or a file.
std::vector<std::string> encoderArguments(const std::string& output)
{
    auto arguments = progress;
    for (auto& argument : Publisher::encoderArguments(width, height, fps, std::nullopt, false, Publisher::Relay{}, false))
        arguments.push_back(std::move(argument));
    arguments.back() = output;
    return arguments;
}

// The pictures as the studio's live session writes them: the stream's opening before the first,
// then each picture behind its timed header. False when the child stopped reading.
bool writePicture(ChildProcess& encoder, const std::vector<std::string>& list, std::size_t index)
{
    if (index == 0 && !encoder.writeInput(PictureStream::header(width, height, 1.0 / fps)))
        return false;
    const auto milliseconds = std::int64_t(index) * 1000 / fps;
    return encoder.writeInput(PictureStream::pictureHeader(milliseconds, list[index].size()))
        && encoder.writeInput(list[index]);
}

// The last "frame=" of a progress report; none when it has none.
std::optional<long> framesReported(std::string_view report)
{
    const auto at = report.rfind("frame=");
    if (at == std::string_view::npos)
        return std::nullopt;
    return std::strtol(report.data() + at + 6, nullptr, 10);
}

// The child's own words: its standard error without the progress report's "key=value" lines.
std::string words(const std::string& error)
{
    std::string said;
    std::istringstream lines(error);
    for (std::string line; std::getline(lines, line);) {
        const auto equals = line.find('=');
        if (equals == std::string::npos || line.find(' ') < equals)
            said += line + '\n';
    }
    return said;
}

// Waits for the child, and stops the benchmark with its words unless it ended well with every
// frame written.
bool succeeded(benchmark::State& state, ChildProcess& child, const std::string& name)
{
    const ProcessExit exit = child.wait();
    const std::string error = child.standardError();
    const std::optional<long> frames = framesReported(error);
    if (exit == ProcessExit {0, false} && frames == framesWritten)
        return true;
    const std::string failure = name + " ended with " + (exit.signaled ? "signal " : "status ")
        + std::to_string(exit.status) + " after " + std::to_string(frames.value_or(0)) + " of "
        + std::to_string(framesWritten) + " frames: " + words(error);
    state.SkipWithError(failure.c_str());
    return false;
}

ProcessOptions ffmpeg(std::vector<std::string> arguments)
{
    ProcessOptions options;
    options.program = "/usr/bin/ffmpeg";
    options.arguments = std::move(arguments);
    options.pipeInput = true;
    return options;
}

void OneEncodeThreeCopies(benchmark::State& state)
{
    const auto list = frames();
    for (auto _ : state) {
        const double before = childCPUSeconds();
        FLVRelay relay;
        const auto generation = relay.encoderStarted();
        std::vector<std::unique_ptr<ChildProcess>> forwarders;
        for (int i = 0; i < 3; ++i) {
            auto arguments = progress;
            for (const char* argument : {"-hide_banner", "-loglevel", "error", "-f", "flv", "-i", "pipe:0", "-c", "copy",
                     "-f", "flv", "-y", "/dev/null"})
                arguments.emplace_back(argument);
            forwarders.push_back(ChildProcess::launch(ffmpeg(std::move(arguments))));
            ChildProcess* child = forwarders.back().get();
            relay.subscribe(std::to_string(i), [child](const FLVDelivery& delivery) {
                if (const auto* join = std::get_if<FLVJoin>(&delivery))
                    child->writeInput(join->prefix);
                else if (const auto* tag = std::get_if<FLVTag>(&delivery))
                    child->writeInput(*tag->data);
            });
        }
        auto options = ffmpeg(encoderArguments("pipe:1"));
        options.inputPipeSize = 1 << 20;
        options.onOutput = [&](std::string_view chunk) { relay.feed(chunk, generation); };
        auto encoder = ChildProcess::launch(options);
        for (std::size_t index = 0; index < list.size(); ++index)
            (void)writePicture(*encoder, list, index);
        encoder->closeInput();
        if (!succeeded(state, *encoder, "the program encoder"))
            return;
        for (int i = 0; i < 3; ++i) {
            forwarders[std::size_t(i)]->closeInput();
            if (!succeeded(state, *forwarders[std::size_t(i)], "forwarder " + std::to_string(i)))
                return;
        }
        state.counters["child_cpu_s"] = childCPUSeconds() - before;
    }
}

void ThreeIndependentEncodes(benchmark::State& state)
{
    const auto list = frames();
    for (auto _ : state) {
        const double before = childCPUSeconds();
        std::vector<std::unique_ptr<ChildProcess>> encoders;
        for (int i = 0; i < 3; ++i) {
            auto options = ffmpeg(encoderArguments("/dev/null"));
            options.inputPipeSize = 1 << 20;
            encoders.push_back(ChildProcess::launch(options));
        }
        // Picture by picture to each in turn, as one program feeds three destinations.
        for (std::size_t index = 0; index < list.size(); ++index)
            for (auto& encoder : encoders)
                (void)writePicture(*encoder, list, index);
        for (int i = 0; i < 3; ++i) {
            encoders[std::size_t(i)]->closeInput();
            if (!succeeded(state, *encoders[std::size_t(i)], "encoder " + std::to_string(i)))
                return;
        }
        state.counters["child_cpu_s"] = childCPUSeconds() - before;
    }
}

} // namespace

BENCHMARK(OneEncodeThreeCopies)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(ThreeIndependentEncodes)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_MAIN();
