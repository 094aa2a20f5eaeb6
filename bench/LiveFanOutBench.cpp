// CPU cost of going live to three destinations: one program encode whose FLV stream the relay
// fans out to three stream-copy forwarders, beside three independent encodes of the same frames.
// The figure that matters is child_cpu_s, the CPU time of all ffmpeg children together.
#include "Live/FLVRelay.hpp"
#include "Live/Publisher.hpp"
#include "Support/ChildProcess.hpp"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>
#include <mutex>
#include <string>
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

std::vector<std::string> encoderArguments(const std::string& output)
{
    auto arguments = Publisher::encoderArguments(width, height, fps, std::nullopt, false, Publisher::Relay{}, false);
    arguments.erase(std::find(arguments.begin(), arguments.end(), "-re"));
    if (output != "pipe:1") {
        arguments.back() = output;
    }
    return arguments;
}

void feed(ChildProcess& encoder, const std::vector<std::string>& list)
{
    for (const auto& frame : list)
        encoder.writeInput(frame);
    encoder.closeInput();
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
            ProcessOptions options;
            options.program = "/usr/bin/ffmpeg";
            options.arguments = {"-hide_banner", "-loglevel", "error", "-f", "flv", "-i", "pipe:0", "-c", "copy", "-f", "flv", "-y", "/dev/null"};
            options.pipeInput = true;
            forwarders.push_back(ChildProcess::launch(options));
            ChildProcess* child = forwarders.back().get();
            relay.subscribe(std::to_string(i), [child](const FLVDelivery& delivery) {
                if (const auto* join = std::get_if<FLVJoin>(&delivery))
                    child->writeInput(join->prefix);
                else if (const auto* tag = std::get_if<FLVTag>(&delivery))
                    child->writeInput(*tag->data);
            });
        }
        ProcessOptions options;
        options.program = "/usr/bin/ffmpeg";
        options.arguments = encoderArguments("pipe:1");
        options.pipeInput = true;
        options.inputPipeSize = 1 << 20;
        options.onOutput = [&](std::string_view chunk) { relay.feed(chunk, generation); };
        auto encoder = ChildProcess::launch(options);
        feed(*encoder, list);
        encoder->wait();
        for (auto& forwarder : forwarders) {
            forwarder->closeInput();
            forwarder->wait();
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
            ProcessOptions options;
            options.program = "/usr/bin/ffmpeg";
            options.arguments = encoderArguments("/dev/null");
            options.pipeInput = true;
            options.inputPipeSize = 1 << 20;
            encoders.push_back(ChildProcess::launch(options));
        }
        for (const auto& frame : list)
            for (auto& encoder : encoders)
                encoder->writeInput(frame);
        for (auto& encoder : encoders) {
            encoder->closeInput();
            encoder->wait();
        }
        state.counters["child_cpu_s"] = childCPUSeconds() - before;
    }
}

} // namespace

BENCHMARK(OneEncodeThreeCopies)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(ThreeIndependentEncodes)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_MAIN();
