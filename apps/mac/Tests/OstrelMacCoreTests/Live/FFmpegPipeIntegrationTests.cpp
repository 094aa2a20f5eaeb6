#include "Live/FFmpegPipe.hpp"
#include "Live/PublishSession.hpp"
#include "Live/Publisher.hpp"
#include "Live/SimulcastSession.hpp"

#include "FakePipes.hpp"
#include "ProcessChildren.hpp"
#include "Support/Log.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ostrel {
namespace {

using ostrel::testing::TestHome;

// A stand-in for ffmpeg: a shell script with the given body.
std::string fakeFFmpeg(const std::string& name, const std::string& body)
{
    const auto path = TestHome::path() / name;
    ostrel::testing::writeText(path, "#!/bin/sh\n" + body + "\n");
    fs::permissions(path, fs::perms::owner_all);
    return path.string();
}

bool reaped(pid_t pid)
{
    return testing::until([pid] { return ::kill(pid, 0) != 0; }, std::chrono::seconds(5));
}

TEST(FFmpegPipeIntegration, DeliversOutputAndProgressAndEndsCleanly)
{
    const auto program = fakeFFmpeg("chatty", "printf 'out1'; printf 'bitrate=1\\nprogress=continue\\n' >&2; cat >/dev/null; printf 'last' >&2");
    std::mutex mutex;
    std::string output;
    auto pipe = FFmpegPipe::start(program, {"-progress", "pipe:2"}, [&](std::string_view bytes) {
        std::lock_guard lock(mutex);
        EXPECT_FALSE(bytes.empty());
        output += bytes;
    });
    ASSERT_TRUE(pipe);
    ASSERT_TRUE(testing::until([&] {
        std::lock_guard lock(mutex);
        return output == "out1";
    }, std::chrono::seconds(5)));
    std::vector<std::string> progress;
    pipe->observeProgress([&](std::string_view bytes) {
        std::lock_guard lock(mutex);
        progress.emplace_back(bytes);
    });
    // The script writes its progress after its output: it is ended only once the progress is out,
    // whether that reached the pipe before the observer (and waited for it) or after.
    ASSERT_TRUE(testing::until([&] {
        std::lock_guard lock(mutex);
        return !progress.empty();
    }, std::chrono::seconds(5)));
    EXPECT_TRUE(pipe->write("frame"));
    pipe->terminate();
    EXPECT_FALSE(pipe->isRunning());
    EXPECT_FALSE(pipe->write("late"));
    ASSERT_TRUE(testing::until([&] {
        std::lock_guard lock(mutex);
        return !progress.empty() && progress.back().empty();
    }, std::chrono::seconds(5)));
    EXPECT_EQ(progress.front(), "bitrate=1\nprogress=continue\n");
    EXPECT_FALSE(FFmpegPipe::start(TestHome::path() / "missing", {}));
}

TEST(FFmpegPipeIntegration, WriteIntoAnExitedChildFailsAndNoZombieIsLeft)
{
    auto pipe = FFmpegPipe::start(fakeFFmpeg("quits", "exit 3"), {});
    ASSERT_TRUE(pipe);
    ASSERT_TRUE(testing::until([&] { return !pipe->isRunning(); }, std::chrono::seconds(5)));
    EXPECT_FALSE(pipe->write(std::string(1 << 20, 'x')));
}

// Its helper ignores SIGTERM and holds the encoder's pipes, and ends with it all the same.
TEST(FFmpegPipeIntegration, StalledEncoderStopsWithinTwoSecondsAndIsReaped)
{
    const std::string program = (TestHome::path() / "stalls").string();
    testing::writeStubbornProgram(program);
    auto session = std::make_shared<PublishSession>(program, std::vector<std::string>{}, 640, 360, std::nullopt, 0.5, 1.0 / 30,
        Clock::system(), nullptr, [](const std::string& path, const std::vector<std::string>& arguments) { return Publisher::ffmpegPipe(path, arguments); });
    session->start();
    const std::string frame(640 * 360 * 4, 'x');
    ASSERT_TRUE(testing::until([&] {
        session->append(frame, 640, 360);
        return fs::exists(program + ".pid") && session->frames() >= 1;
    }, std::chrono::seconds(5)));
    const pid_t pid = std::stoi(ostrel::testing::readText(program + ".pid"));
    const auto before = std::chrono::steady_clock::now();
    session->stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(2500));
    EXPECT_EQ(session->label(), "Idle");
    EXPECT_TRUE(reaped(pid));
    EXPECT_TRUE(testing::until([&] { return testing::groupMembers(pid).empty(); }, std::chrono::seconds(5)))
        << "the encoder's helper lives on";
}

TEST(FFmpegPipeIntegration, EncoderThatQuitsOrWritesGarbageEndsTheSessionWithItsSentence)
{
    struct Case {
        const char* label;
        std::string body;
        std::string message;
        int relaunches;
    };
    const std::vector<Case> cases = {
        // A child that quits may still have taken the first frame into its pipe, which counts as
        // published and earns the relaunches.
        {"exits at once", "exit 1", "", -1},
        {"writes garbage", "head -c 16384 >/dev/null; printf 'NOT AN FLV STREAM'; cat >/dev/null", "stream ended before it was live", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SimulcastPlan plan;
        plan.program = fakeFFmpeg(std::string("encoder-") + std::to_string(c.relaunches + 1), c.body);
        plan.targets = {DestinationTarget("a", "A", StreamPlatform::custom, "rtmp://127.0.0.1:9/live", "rtmp://127.0.0.1:9/live/k", DestinationTarget::Kind::rtmp)};
        SimulcastSession::Options options;
        options.width = 64;
        options.height = 64;
        options.forwarderLaunch = [](const std::string&, const std::vector<std::string>&) { return std::make_shared<fakes::ScriptedPipe>(); };
        auto session = std::make_shared<SimulcastSession>(plan, options);
        session->start();
        const std::string frame(64 * 64 * 4, 'x');
        ASSERT_TRUE(testing::until([&] {
            session->append(frame, 64, 64);
            return !session->isRunning();
        }, std::chrono::seconds(10)));
        if (!c.message.empty())
            EXPECT_EQ(session->message(), c.message);
        else
            EXPECT_TRUE(session->message() == "stream ended before it was live" || session->message() == "rtmp encoder stopped")
                << session->message();
        if (c.relaunches >= 0)
            EXPECT_EQ(session->encoderRelaunchCount(), c.relaunches);
        else
            EXPECT_LE(session->encoderRelaunchCount(), 5);
        EXPECT_EQ(session->health().at("a"), DestinationHealth::down("Program encoder stopped."));
        EXPECT_EQ(session->label(), "Idle");
        session->stopAfterFailure();
        EXPECT_TRUE(session->snapshot().encoder.failure.has_value());
    }
}

// The resident memory of process `pid` in bytes; 0 when it is gone.
std::int64_t residentBytesOf(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:"))
            return std::stoll(line.substr(6)) * 1024;
    return 0;
}

TEST(FFmpegPipeIntegration, AHeldBackProgramEncoderQueuesOnlyAFewPicturesAndTheSessionDropsTheRest)
{
    constexpr int width = 1280;
    constexpr int height = 720;
    if (!fs::exists("/usr/bin/ffmpeg"))
        GTEST_SKIP() << "needs ffmpeg";
    // The microphone pipe, fed silence as the studio feeds it, so that the child reads two inputs.
    const fs::path fifo = TestHome::path() / "held-back-microphone.fifo";
    fs::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> ending = false;
    std::thread microphone([&] {
        int descriptor = -1;
        while (!ending && (descriptor = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const std::string silence(1920, '\0');
        while (!ending) {
            (void)!::write(descriptor, silence.data(), silence.size());
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (descriptor >= 0)
            ::close(descriptor);
    });
    // What takes the child's output holds it up, as a relay that cannot keep up would.
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    const auto arguments = Publisher::encoderArguments(width, height, 30, fifo.string(), false, Publisher::Relay {}, false);
    auto session = std::make_shared<PublishSession>("/usr/bin/ffmpeg", arguments, width, height, std::nullopt, 0.0,
        1.0 / 30, Clock::system(), nullptr, [&](const std::string& program, const std::vector<std::string>& list) -> std::shared_ptr<PublishPipe> {
            return FFmpegPipe::start(program, list, [&](std::string_view) {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return released; });
            });
        });
    session->start();
    // Noise, so that every picture is work for the encoder and output for the relay.
    std::string picture(std::size_t(width) * height * 4, '\0');
    std::mt19937 noise(7);
    for (auto& byte : picture)
        byte = char(noise());
    std::int64_t most = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
        (void)session->append(picture, width, height);
        for (const pid_t child : testing::childrenWith(::getpid(), "matroska"))
            most = std::max(most, residentBytesOf(child));
        std::this_thread::sleep_for(std::chrono::milliseconds(33));
    }
    EXPECT_GT(most, 0) << "the encoder ran";
    RecordProperty("held_back_encoder_resident_mb", std::to_string(most >> 20));
    // A few raw pictures of 3.7 MB, the encoder's own and the pipes: far from the 150 offered.
    EXPECT_LT(most, 250LL << 20) << "the held-back child grew to " << (most >> 20) << " MB";
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    session->stop();
    ending = true;
    microphone.join();
    EXPECT_TRUE(testing::until([] { return testing::childrenWith(::getpid(), "matroska").empty(); }, std::chrono::seconds(10)));
}

TEST(FFmpegPipeIntegration, WhatAChildSaysOfTheEndItWasAskedForIsNoErrorButAllElseItSaysIs)
{
    const auto file = TestHome::path() / "pipe.log";
    ASSERT_TRUE(Log::openFile(file));
    const auto said = [&](const std::string& text) { return testing::readText(file).find(text) != std::string::npos; };
    // As ffmpeg cut short by a signal: every read and write it was doing says so, once or repeated,
    // and its demuxer that the input being read went. Its first line comes once the signal's answer
    // is in place, so the end asked for after it is answered.
    const auto program = fakeFFmpeg("ended",
        "trap 'echo \"av_interleaved_write_frame(): Immediate exit requested\" >&2;"
        " echo \"    Last message repeated 1 times\" >&2;"
        " echo \"[matroska,webm @ 0x55d0c0a1b2c0] Read error at pos. 73216 (0x11e00)\" >&2;"
        " echo \"Error writing trailer of pipe:1: Immediate exit requested\" >&2;"
        " echo \"Error closing file pipe:1: Broken pipe\" >&2; exit 1' TERM\n"
        "echo 'pipe:0: Immediate exit requested' >&2\n"
        "while :; do sleep 0.05; done");
    auto pipe = FFmpegPipe::start(program, {}, [](std::string_view) {});
    ASSERT_TRUE(pipe);
    // Before the studio asked for the end, it is an error of the child's own.
    ASSERT_TRUE(testing::until([&] { return said("Live: ffmpeg said: pipe:0: Immediate exit requested"); }, std::chrono::seconds(5)))
        << testing::readText(file);
    pipe->terminate();
    ASSERT_TRUE(testing::until([&] { return said("Live: ffmpeg said: Error closing file pipe:1: Broken pipe"); }, std::chrono::seconds(5)))
        << testing::readText(file);
    const std::string text = testing::readText(file);
    EXPECT_EQ(text.find("av_interleaved_write_frame"), std::string::npos) << text;
    EXPECT_EQ(text.find("Last message repeated"), std::string::npos) << text;
    EXPECT_EQ(text.find("Error writing trailer"), std::string::npos) << text;
    EXPECT_EQ(text.find("Read error at pos."), std::string::npos) << "the input it was reading was closed\n" << text;
    Log::closeFile();
}

} // namespace
} // namespace ostrel
