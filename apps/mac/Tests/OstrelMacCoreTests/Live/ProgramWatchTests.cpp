#include "Live/GoLiveStatus.hpp"
#include "Live/ProgramWatch.hpp"
#include "Support/FileManager.hpp"

#include "TestHome.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace ostrel {
namespace {

struct Watch {
    double now = 100;
    ProgramWatch watch{[this] { return now; }};
};

std::vector<float> tone(double dbFS, std::size_t count)
{
    return std::vector<float>(count, float(std::pow(10.0, dbFS / 20)));
}

TEST(ProgramWatch, StoppedWatchIgnoresEverything)
{
    Watch w;
    w.watch.frame(std::string(16, 'a'), true);
    w.now += 100;
    EXPECT_EQ(w.watch.health(), ProgramHealth{});
}

TEST(ProgramWatch, SilenceNeedsTenQuietSeconds)
{
    Watch w;
    w.watch.start(true);
    w.now += 9.9;
    EXPECT_FALSE(w.watch.health().silent);
    w.now += 0.1;
    EXPECT_TRUE(w.watch.health().silent);
    w.watch.audio(tone(-40, 4800), 48000);
    EXPECT_FALSE(w.watch.health().silent);
    w.watch.audio(tone(-40, 1000), 48000);
    w.now += 10.05;
    EXPECT_FALSE(w.watch.health().silent);
    w.now += 0.05;
    EXPECT_TRUE(w.watch.health().silent);
    w.watch.level(-40);
    w.watch.level(-55);
    w.now += 9.99;
    EXPECT_FALSE(w.watch.health().silent);
    w.now += 0.01;
    EXPECT_TRUE(w.watch.health().silent);

    w.watch.setMicrophone(false);
    EXPECT_FALSE(w.watch.health().silent);
    EXPECT_TRUE(w.watch.health().noMicrophone);
    w.watch.setMicrophone(true);
    w.now += 9.5;
    EXPECT_FALSE(w.watch.health().silent);
}

TEST(ProgramWatch, FrozenAndUnchangedPictures)
{
    Watch w;
    w.watch.start(false);
    w.now += 2.9;
    w.watch.frame(std::string(16, 'a'), true);
    w.now += 2.9;
    EXPECT_FALSE(w.watch.health().frozen);
    w.now += 0.1;
    EXPECT_TRUE(w.watch.health().frozen);
    w.watch.frame(std::string(16, 'a'), true);
    w.now += 7.0;
    EXPECT_TRUE(w.watch.health().pictureUnchanged);
    w.watch.frame(std::string(16, 'a'), false);
    w.now += 20;
    w.watch.frame(std::string(16, 'a'), false);
    EXPECT_FALSE(w.watch.health().pictureUnchanged);
    EXPECT_FALSE(w.watch.health().silent);
    EXPECT_EQ(ProgramWatch::fingerprint("abc"), 0xcbf29ce484222325ULL);
    std::string frame(100, 'x');
    const auto base = ProgramWatch::fingerprint(frame);
    frame[99] = 'y';
    EXPECT_NE(ProgramWatch::fingerprint(frame), base);
}

TEST(GoLiveStatus, ReadsStudioFileWithoutEverFailing)
{
    struct Case {
        const char* label;
        std::optional<std::string> text;
        GoLiveStatus expected;
        std::string labelText;
    };
    const std::vector<Case> cases = {
        {"missing", std::nullopt, GoLiveStatus::idle(), "Idle"},
        {"blank", " \n", {"stopped", false, 0, "studio.json is empty and was not replaced"}, "Idle"},
        {"array", "[]", {"stopped", false, 0, "studio.json is damaged and was not replaced"}, "Idle"},
        {"reconnecting", R"({"stream":"started","reconnecting":true,"retries":3})", {"started", true, 3, ""}, "Reconnecting \u00B7 retry 3"},
        {"live", R"({"stream":"started","reconnecting":false,"retries":2.9})", {"started", false, 2, ""}, "LIVE"},
        {"boolean retries", R"({"stream":"started","retries":true})", {"started", false, 0, ""}, "LIVE"},
        {"negative retries", R"({"stream":"Started","retries":-1})", {"Started", false, 0, ""}, "Idle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto file = ostrel::testing::TestHome::path() / ".ostrel" / "studio.json";
        std::filesystem::remove(file);
        if (c.text)
            ostrel::testing::writeText(file, *c.text);
        const auto status = GoLiveStatus::load(file, FileManager::standard());
        EXPECT_EQ(status, c.expected);
        EXPECT_EQ(status.label(), c.labelText);
    }
}

TEST(GoLiveRules, StepsLabelsAndLiveProgram)
{
    for (std::uint32_t reconnects = 0; reconnects <= 5; ++reconnects)
        EXPECT_EQ(GoLiveSession::step(false, true, true, reconnects), reconnects <= 4 ? GoLiveStep::reconnect : GoLiveStep::fail);
    EXPECT_EQ(GoLiveSession::step(true, true, true, 0), GoLiveStep::stop);
    EXPECT_EQ(GoLiveSession::step(false, true, false, 0), GoLiveStep::fail);
    EXPECT_EQ(GoLiveSession::step(false, false, false, 0), GoLiveStep::proceed);
    EXPECT_EQ(GoLiveSession::label(GoLiveStep::reconnect, 2, true), "Reconnecting \u00B7 retry 2");
    EXPECT_EQ(GoLiveLabel::text(true, false, 0, true, true), "LIVE \u00B7 silent \u00B7 frozen");
    EXPECT_TRUE(LiveProgram::closesOnStop(std::filesystem::path("/a/./b.mp4"), std::filesystem::path("/a/b.mp4")));
    EXPECT_FALSE(LiveProgram::closesOnStop(std::nullopt, std::filesystem::path("/a/b.mp4")));
    EXPECT_FALSE(LiveProgram::ownsClose(std::nullopt, "w"));
    EXPECT_FALSE(LiveProgram::leavesIndependentRecording(LiveProgram::ExplicitStop::quit));
    EXPECT_TRUE(LiveProgram::waitsForSaveInFlight(LiveProgram::ExplicitStop::windowClose, true, false));
    EXPECT_EQ(LiveProgram::explicitStop("Menu"), std::nullopt);

    const ProgramHealth silentFrozen{true, true, true, false};
    EXPECT_EQ(watchdogLabel(DestinationHealth::live(), silentFrozen), "Live \u00B7 silent \u00B7 frozen");
    EXPECT_EQ(watchdogLabel(DestinationHealth::live(), {false, false, true, false}), "Live \u00B7 Picture unchanged for 10 s");
    EXPECT_EQ(watchdogLabel(DestinationHealth::reconnecting(2), silentFrozen), "Reconnecting \u00B7 retry 2");
}

} // namespace
} // namespace ostrel
