/*
 * Checks when a watched program counts as silent, frozen or unchanged, and how that and the
 * stream's state turn into status text. Time is a plain number the tests move by hand, so each
 * limit is tried just before and just at its edge without waiting. The microphone test adds a
 * model of the choice and a fake main executor whose tasks run when drained, which separates a
 * change being reported from its being read. The remaining tests feed a status file and fixed
 * flags to the go-live rules and compare the results.
 */
#include "Live/GoLiveStatus.hpp"
#include "Live/ProgramWatch.hpp"
#include "Support/FakeMainExecutor.hpp"
#include "Support/FileManager.hpp"
#include "Support/StoredFile.hpp"

#include "TestHome.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace ostrel {
namespace {

struct Watch {
    // Declared before the watch, whose clock reads it through this. A copied Watch would still
    // read the first one's time, so use it in place.
    double now = 100;
    ProgramWatch watch{[this] { return now; }};
};

// Every sample has the same value, so peak and RMS agree: -40 dBFS gives 10^(-40/20) = 0.01.
std::vector<float> tone(double dbFS, std::size_t count)
{
    return std::vector<float>(count, float(std::pow(10.0, dbFS / 20)));
}

TEST(ProgramWatch, StoppedWatchIgnoresEverything)
{
    Watch w;
    // start() is never called, so neither the frame nor the 100 seconds after it may leave a mark
    // on the health.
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
    // The clock stands at 110 for both blocks. Silence is still absent at 120.05 and present at
    // 120.10, so the ten seconds do not simply run from the call.
    w.watch.audio(tone(-40, 1000), 48000);
    w.now += 10.05;
    EXPECT_FALSE(w.watch.health().silent);
    w.now += 0.05;
    EXPECT_TRUE(w.watch.health().silent);
    w.watch.level(-40);
    // A quieter reading at the same instant does not undo the restart the -40 one made.
    w.watch.level(-55);
    w.now += 9.99;
    EXPECT_FALSE(w.watch.health().silent);
    w.now += 0.01;
    EXPECT_TRUE(w.watch.health().silent);

    // Without a microphone the silence warning gives way to noMicrophone, even though the quiet
    // time has already run out. Switching it back on starts a new ten seconds.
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
    // Now 5.8 s after the start but 2.9 s after the frame: the frozen limit of 3 s runs from the
    // last frame.
    w.now += 2.9;
    EXPECT_FALSE(w.watch.health().frozen);
    w.now += 0.1;
    EXPECT_TRUE(w.watch.health().frozen);
    // The same picture again ends the freeze but not the unchanged time, which still runs from the
    // first one at 102.9 and reaches 10 s at 112.9.
    w.watch.frame(std::string(16, 'a'), true);
    w.now += 7.0;
    EXPECT_TRUE(w.watch.health().pictureUnchanged);
    // With the flag false, identical bytes 20 s apart do not count as an unchanged picture.
    w.watch.frame(std::string(16, 'a'), false);
    w.now += 20;
    w.watch.frame(std::string(16, 'a'), false);
    EXPECT_FALSE(w.watch.health().pictureUnchanged);
    EXPECT_FALSE(w.watch.health().silent);
    EXPECT_EQ(ProgramWatch::fingerprint("abc"), 0xcbf29ce484222325ULL);
    std::string frame(100, 'x');
    const auto base = ProgramWatch::fingerprint(frame);
    // Changing just the last byte must show, so a fingerprint that left out the tail would fail
    // here.
    frame[99] = 'y';
    EXPECT_NE(ProgramWatch::fingerprint(frame), base);
}

// A main-thread model of the microphone choice whose change subscriptions last until the next change.
struct MicrophoneModel {
    bool selected = false;
    int reads = 0;
    std::vector<std::function<void()>> waiting;

    // Notifies even when the value stays the same. The list is moved out first, so a callback that
    // subscribes again joins the next change instead of altering the vector being walked.
    void set(bool value)
    {
        selected = value;
        auto due = std::move(waiting);
        waiting.clear();
        for (auto& notify : due)
            notify();
    }
    // Both functions hold this model's address, so it must outlive their use. Counting reads lets
    // the test tell a look at the choice from a mere notification.
    MicrophoneChoice choice()
    {
        return {[this] {
                    ++reads;
                    return selected;
                },
            [this](std::function<void()> notify) { waiting.push_back(std::move(notify)); }};
    }
};

TEST(ProgramWatch, FollowsTheMicrophoneChoiceOnTheMainThread)
{
    double now = 100;
    auto watch = std::make_shared<ProgramWatch>([&now] { return now; });
    FakeMainExecutor main;
    MicrophoneModel model;
    watch->followMicrophone(model.choice(), main);
    EXPECT_EQ(model.reads, 0) << "a stopped watch does not follow";

    watch->start(true);
    watch->followMicrophone(model.choice(), main);
    EXPECT_TRUE(watch->health().noMicrophone);

    // At 120 the time since the start would already count as silence; the checks below show that
    // the switch begins a new count, ending at 130.
    now += 20;
    model.set(true);
    model.set(true);
    EXPECT_TRUE(watch->health().noMicrophone) << "the change is read again on a main-thread task";
    EXPECT_EQ(main.drain(), 1) << "two changes before the task runs schedule it once";
    EXPECT_FALSE(watch->health().noMicrophone);
    now += 9.9;
    EXPECT_FALSE(watch->health().silent) << "silence is measured from the switch";
    now += 0.1;
    EXPECT_TRUE(watch->health().silent);

    ASSERT_EQ(model.waiting.size(), 1u);
    // Taken out by hand because set() would call it just once.
    const auto notify = model.waiting.front();
    model.waiting.clear();
    notify();
    notify();
    EXPECT_EQ(main.pending(), 1u) << "a subscription that reports twice schedules once";
    // Changed after the notifications but before the task, which must therefore read the value
    // when it runs, not when it was scheduled.
    model.selected = false;
    main.drain();
    EXPECT_TRUE(watch->health().noMicrophone);

    watch->stop();
    model.set(true);
    // Noted after the change and before the drain, so a read made by a leftover task would show.
    const int reads = model.reads;
    main.drain();
    EXPECT_EQ(model.reads, reads);
    EXPECT_TRUE(model.waiting.empty()) << "a stopped watch ends the following";

    watch->start(false);
    watch->followMicrophone(model.choice(), main);
    const std::weak_ptr<ProgramWatch> gone = watch;
    // Drops the last strong reference while a subscription is still waiting in the model.
    watch.reset();
    ASSERT_TRUE(gone.expired()) << "the subscription holds the watch weakly";
    model.set(false);
    const int readsBefore = model.reads;
    EXPECT_EQ(main.drain(), 1);
    EXPECT_EQ(model.reads, readsBefore) << "the task does nothing once the watch is gone";
}

TEST(GoLiveStatus, ReadsStudioFileWithoutEverFailing)
{
    struct Case {
        const char* label;
        std::optional<std::string> text;
        GoLiveStatus expected;
        std::string labelText;
    };
    // Retries are cut to whole numbers (2.9 gives 2), and a boolean or negative count gives 0. The
    // state is matched by case: "Started" is kept as read but labelled Idle.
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
        // Clears what the previous case left, so "missing" really finds no file.
        std::filesystem::remove(file);
        if (c.text)
            ostrel::testing::writeText(file, *c.text);
        const auto status = GoLiveStatus::load(file, FileManager::standard());
        EXPECT_EQ(status, c.expected);
        EXPECT_EQ(status.label(), c.labelText);
    }
    // Larger than any the studio writes: refused unread, named with its folder as too large.
    const auto file = ostrel::testing::TestHome::path() / ".ostrel" / "studio.json";
    // Needs the file the last case wrote, since resize_file does not create one; a final case
    // without text would make it throw.
    std::filesystem::resize_file(file, StoredFile::largest + 1);
    EXPECT_EQ(GoLiveStatus::load(file, FileManager::standard()),
        (GoLiveStatus {"stopped", false, 0, StoredFile::tooLarge(file)}));
}

TEST(GoLiveRules, StepsLabelsAndLiveProgram)
{
    // Counts 0 to 4 still reconnect and 5 fails, which allows five reconnects in all.
    for (std::uint32_t reconnects = 0; reconnects <= 5; ++reconnects)
        EXPECT_EQ(GoLiveSession::step(false, true, true, reconnects), reconnects <= 4 ? GoLiveStep::reconnect : GoLiveStep::fail);
    // The first flag outranks the others: the same call with false would reconnect.
    EXPECT_EQ(GoLiveSession::step(true, true, true, 0), GoLiveStep::stop);
    EXPECT_EQ(GoLiveSession::step(false, true, false, 0), GoLiveStep::fail);
    EXPECT_EQ(GoLiveSession::step(false, false, false, 0), GoLiveStep::proceed);
    EXPECT_EQ(GoLiveSession::label(GoLiveStep::reconnect, 2, true), "Reconnecting \u00B7 retry 2");
    EXPECT_EQ(GoLiveLabel::text(true, false, 0, true, true), "LIVE \u00B7 silent \u00B7 frozen");
    // The paths differ as text but name the same file, so a plain string comparison would not do.
    EXPECT_TRUE(LiveProgram::closesOnStop(std::filesystem::path("/a/./b.mp4"), std::filesystem::path("/a/b.mp4")));
    EXPECT_FALSE(LiveProgram::closesOnStop(std::nullopt, std::filesystem::path("/a/b.mp4")));
    EXPECT_FALSE(LiveProgram::ownsClose(std::nullopt, "w"));
    EXPECT_FALSE(LiveProgram::leavesIndependentRecording(LiveProgram::ExplicitStop::quit));

    // The third flag is the unchanged picture. It is left out of the label when the picture is
    // also frozen, and shown when it stands alone.
    const ProgramHealth silentFrozen{true, true, true, false};
    EXPECT_EQ(watchdogLabel(DestinationHealth::live(), silentFrozen), "Live \u00B7 silent \u00B7 frozen");
    EXPECT_EQ(watchdogLabel(DestinationHealth::live(), {false, false, true, false}), "Live \u00B7 Picture unchanged for 10 s");
    // While reconnecting, the retry count replaces the picture and sound warnings.
    EXPECT_EQ(watchdogLabel(DestinationHealth::reconnecting(2), silentFrozen), "Reconnecting \u00B7 retry 2");
}

} // namespace
} // namespace ostrel
