// What a live session to the ingest of the test services writes to the studio's log file: a
// session that starts and stops as asked, its encoder keeping up, says only that it went live and
// was stopped; an ingest that stops reading is logged when it stalls and when it moves again.
#include "Live/SimulcastSession.hpp"

#include "Home/LegacyPaths.hpp"
#include "LoopbackProxy.hpp"
#include "ProcessChildren.hpp"
#include "ProgramFeeder.hpp"
#include "ScopedEnv.hpp"
#include "TestIngest.hpp"
#include "Support/Log.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using testing::ingestPort;
using testing::ProgramFeeder;
using testing::TestHome;

// The studio's size and rate.
constexpr int studioWidth = 1280;
constexpr int studioHeight = 720;

SimulcastPlan planTo(const DestinationTarget& target)
{
    const std::string ffmpeg = "/usr/bin/ffmpeg";
    return Publisher::planSimulcast({target}, studioWidth, studioHeight, 30, false, ffmpeg,
        Publisher::commandText(ffmpeg, {"-hide_banner", "-protocols"}), Publisher::commandText(ffmpeg, {"-hide_banner", "-version"}),
        Publisher::commandText(ffmpeg, {"-hide_banner", "-encoders"}), std::string(LiveAudioFeed::inputToken),
        Publisher::commandText(ffmpeg, {"-hide_banner", "-muxers"}));
}

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t found = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

// Every line of the log goes to the studio's log file in the test's home while a test runs. The
// microphone pipe is made in a temporary folder of the test's own: a studio that starts meanwhile
// on this machine sweeps the shared one.
class LiveLogIntegration : public ::testing::Test {
protected:
    void SetUp() override
    {
        port = ingestPort();
        if (!port)
            GTEST_SKIP() << "OSTREL_TEST_RTMP_PORT is not set; run through scripts/test";
        std::filesystem::create_directories(TestHome::path() / "tmp");
        temporary.emplace("TMPDIR", (TestHome::path() / "tmp").string());
        ASSERT_TRUE(Log::openFile(file));
    }
    void TearDown() override { Log::closeFile(); }

    [[nodiscard]] std::string log() const { return testing::readText(file); }
    [[nodiscard]] bool said(const std::string& text) const { return log().find(text) != std::string::npos; }
    [[nodiscard]] std::string ingest(std::uint16_t at, const std::string& name) const
    {
        return "rtmp://127.0.0.1:" + std::to_string(at) + "/live/" + name + std::to_string(::getpid());
    }

    std::optional<std::uint16_t> port;
    std::optional<testing::ScopedEnv> temporary;
    const std::filesystem::path file = LegacyPaths {TestHome::path()}.logFile();
};

TEST_F(LiveLogIntegration, ASessionStartedAndStoppedAsAskedLogsNoError)
{
    const std::string url = ingest(*port, "plain");
    const DestinationTarget target("plain", "Plain", StreamPlatform::custom, url, url, DestinationTarget::Kind::rtmp);
    const auto plan = planTo(target);
    ASSERT_EQ(plan.targets.size(), 1U) << plan.refusal;
    SimulcastSession::Options options;
    options.width = studioWidth;
    options.height = studioHeight;
    auto session = std::make_shared<SimulcastSession>(plan, options);
    session->start();
    {
        ProgramFeeder feeder(*session, studioWidth, studioHeight);
        ASSERT_TRUE(testing::until([&] { return session->health().at("plain") == DestinationHealth::live(); }, 20s))
            << session->message() << "\n" << log();
        // Long enough for an overload to be told of.
        ASSERT_TRUE(testing::until([&] { return session->frames() >= 12 * 30; }, 30s)) << session->frames();
    }
    session->stop();
    // What the children say as they end is in the log once they are gone.
    ASSERT_TRUE(testing::until([] { return testing::childrenWith(::getpid(), "ffmpeg").empty(); }, 10s));
    const std::string text = log();
    EXPECT_EQ(occurrences(text, "Live: going live to Plain"), 1U) << text;
    EXPECT_EQ(occurrences(text, "Live: the session was stopped."), 1U) << text;
    // A machine too busy for the encoder may overload it; that is said once while it lasts.
    const std::size_t overloads = occurrences(text, "the program encoder is overloaded");
    const std::size_t recoveries = occurrences(text, "the program encoder keeps up again");
    EXPECT_LE(overloads, recoveries + 1) << text;
    EXPECT_EQ(occurrences(text, "\n") - overloads - recoveries, 2U) << "only the session's start and end\n" << text;
    EXPECT_EQ(text.find("ffmpeg said"), std::string::npos) << text;
}

TEST_F(LiveLogIntegration, AnIngestThatStopsReadingIsLoggedWhenItStallsAndWhenItMovesAgain)
{
    fakes::LoopbackProxy proxy(*port);
    const std::string url = ingest(proxy.port(), "stalling");
    const DestinationTarget target("stalling", "Stalling", StreamPlatform::custom, url, url, DestinationTarget::Kind::rtmp);
    const auto plan = planTo(target);
    ASSERT_EQ(plan.targets.size(), 1U) << plan.refusal;
    SimulcastSession::Options options;
    options.width = studioWidth;
    options.height = studioHeight;
    options.stallAfter = 1;
    auto session = std::make_shared<SimulcastSession>(plan, options);
    session->start();
    {
        ProgramFeeder feeder(*session, studioWidth, studioHeight);
        ASSERT_TRUE(testing::until([&] { return session->health().at("stalling") == DestinationHealth::live(); }, 20s))
            << session->message() << "\n" << log();
        EXPECT_FALSE(said("stalled")) << log();
        proxy.pause();
        const std::string where = "Live: Stalling \u00B7 rtmp://127.0.0.1:" + std::to_string(proxy.port()) + "/***";
        ASSERT_TRUE(testing::until([&] { return said(where + " stalled: its ingest has taken nothing for 1 s."); }, 20s))
            << log();
        // Tags keep coming while it stalls; it is said once.
        const std::int64_t frames = session->frames();
        ASSERT_TRUE(testing::until([&] { return session->frames() >= frames + 30; }, 10s));
        EXPECT_EQ(occurrences(log(), "stalled: its ingest"), 1U) << log();
        EXPECT_FALSE(said("moves again")) << log();
        proxy.resume();
        ASSERT_TRUE(testing::until([&] { return said(where + " moves again after "); }, 20s)) << log();
        EXPECT_EQ(session->health().at("stalling"), DestinationHealth::live());
        EXPECT_EQ(log().find(" failed ("), std::string::npos) << "a stall alone is no failure\n" << log();
    }
    session->stop();
    const std::string text = log();
    EXPECT_EQ(occurrences(text, "moves again"), 1U) << text;
    EXPECT_EQ(text.find(std::to_string(::getpid())), std::string::npos) << "the key never shows\n" << text;
}

} // namespace
} // namespace ostrel
