#include "Live/PublishSession.hpp"

#include "FakePipes.hpp"
#include "PictureStreamReading.hpp"
#include "Support/Log.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>

namespace ostrel {
namespace {

using fakes::ScriptedPipe;
using fakes::sentPictures;

// A clock that the worker's own pauses move forward by 5 ms, so frame slots come deterministically.
// Each pause may also step the wall clock back, as a clock set by hand or by the network does.
struct PacedClock final : Clock {
    std::atomic<std::int64_t> micros{1'000'000'000'000};
    std::atomic<std::int64_t> wallMicros{1'700'000'000'000'000};
    std::int64_t wallStepMicros = 0;
    std::chrono::steady_clock::time_point steadyNow() const override
    {
        return std::chrono::steady_clock::time_point(std::chrono::microseconds(micros.load()));
    }
    std::chrono::system_clock::time_point wallNow() const override
    {
        return std::chrono::system_clock::time_point(std::chrono::microseconds(wallMicros.load()));
    }
    const Clock& now() const { return *this; }
    std::function<void()> pause()
    {
        return [this] {
            micros += 5000;
            wallMicros += wallStepMicros;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        };
    }
};

std::string frame(int width, int height, char fill)
{
    return std::string(std::size_t(width) * height * 4, fill);
}

TEST(PublishSessionFit, LetterboxesOnEvenBoundaries)
{
    struct Case {
        const char* label;
        int width, height, canvasWidth, canvasHeight;
        int firstPictureRow;
        int lastPictureRow;
    };
    const std::vector<Case> cases = {
        {"1000x500 into 1280x720", 1000, 500, 1280, 720, 40, 679},
        {"six spare rows", 100, 94, 100, 100, 2, 95},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string canvas = PublishSession::fit(frame(c.width, c.height, char(0x80)), c.width, c.height, c.canvasWidth, c.canvasHeight);
        ASSERT_EQ(canvas.size(), std::size_t(c.canvasWidth) * c.canvasHeight * 4);
        const auto pixel = [&](int row) { return canvas.substr(std::size_t(row) * c.canvasWidth * 4, 4); };
        EXPECT_EQ(pixel(c.firstPictureRow - 1), std::string("\0\0\0\xFF", 4));
        EXPECT_EQ(pixel(c.firstPictureRow), std::string(4, char(0x80)));
        EXPECT_EQ(pixel(c.lastPictureRow), std::string(4, char(0x80)));
        EXPECT_EQ(pixel(c.lastPictureRow + 1), std::string("\0\0\0\xFF", 4));
    }
    const PublishSession odd("/f", {}, 1281, 721, std::nullopt, 0.5, 1.0 / 30, Clock::system(), nullptr, nullptr);
    EXPECT_EQ(odd.canvasWidth(), 1280);
    EXPECT_EQ(odd.canvasHeight(), 720);
    const PublishSession tiny("/f", {}, 1, 1, std::nullopt, 0.5, 1.0 / 30, Clock::system(), nullptr, nullptr);
    EXPECT_EQ(tiny.canvasWidth(), 2);
}

TEST(PublishSession, RefusesFramesWhenNotRunningOrTooSmall)
{
    auto session = std::make_shared<PublishSession>("/f", std::vector<std::string>{"-b:v", "5184k"}, 4, 4, std::nullopt, 0.5,
        1.0 / 30, Clock::system(), nullptr, [](const auto&, const auto&) { return std::make_shared<ScriptedPipe>(); });
    EXPECT_FALSE(session->append(frame(4, 4, 1), 4, 4));
    EXPECT_EQ(session->liveBitrateBps(), 5'184'000U);
    session->start();
    EXPECT_FALSE(session->append(frame(1, 4, 1), 1, 4));
    EXPECT_FALSE(session->append(std::string(10, 'x'), 4, 4));
    EXPECT_TRUE(session->append(frame(4, 4, 1), 4, 4));
    session->stop();
    EXPECT_FALSE(session->append(frame(4, 4, 1), 4, 4));
    EXPECT_EQ(session->label(), "Idle");
    session->stop();
}

// A launch that waits until the test lets it go, so frames appended before it are all there when
// the child starts; the first launch gives `pipe`, any later one none.
struct HeldLaunch {
    std::shared_ptr<PublishPipe> pipe;
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    int launches = 0;

    PublishSession::Launch launch()
    {
        return [this](const auto&, const auto&) -> std::shared_ptr<PublishPipe> {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return released; });
            return ++launches == 1 ? pipe : nullptr;
        };
    }
    void release()
    {
        {
            std::lock_guard lock(mutex);
            released = true;
        }
        changed.notify_all();
    }
};

TEST(PublishSession, RepeatsTheLastFrameStampedWithItsSlotsTimeAndCountsMissedSlots)
{
    PacedClock clock;
    // The header, then a picture's header and its bytes each time: the fourth picture is the last.
    auto pipe = std::make_shared<ScriptedPipe>(10);
    HeldLaunch held {pipe};
    auto session = std::make_shared<PublishSession>("/f", std::vector<std::string>{}, 4, 4, std::nullopt, 0.0, 1.0 / 30,
        clock.now(), clock.pause(), held.launch());
    session->start();
    EXPECT_TRUE(session->append(frame(4, 4, 7), 4, 4));
    held.release();
    ASSERT_TRUE(testing::until([&] { return !session->isRunning(); }, std::chrono::seconds(5)));
    const auto sent = sentPictures(pipe->written());
    ASSERT_EQ(sent.size(), 4U);
    std::vector<std::int64_t> stamps;
    for (const auto& picture : sent) {
        EXPECT_EQ(picture.bytes, frame(4, 4, 7));
        stamps.push_back(picture.milliseconds);
    }
    EXPECT_EQ(stamps, (std::vector<std::int64_t>{0, 33, 67, 100}));
    EXPECT_EQ(session->frames(), 4);
    EXPECT_EQ(session->missedFrames(), 3);
    session->stop();
}

TEST(PublishSession, RelaunchesFiveTimesAfterPublishingThenEnds)
{
    PacedClock clock;
    std::vector<std::string> labels;
    std::vector<std::chrono::steady_clock::time_point> launches;
    std::weak_ptr<PublishSession> weak;
    auto session = std::make_shared<PublishSession>("/f", std::vector<std::string>{}, 4, 4, std::string("k3yk3y"), 0.0,
        1.0 / 30, clock.now(), clock.pause(), [&](const auto&, const auto&) -> std::shared_ptr<PublishPipe> {
            if (auto self = weak.lock())
                labels.push_back(self->label());
            launches.push_back(clock.steadyNow());
            return std::make_shared<ScriptedPipe>(4);
        });
    weak = session;
    session->start();
    ASSERT_TRUE(session->append(frame(4, 4, 1), 4, 4));
    ASSERT_TRUE(testing::until([&] { return !session->isRunning(); }, std::chrono::seconds(5)));
    ASSERT_EQ(labels.size(), 6U);
    for (int retry = 1; retry <= 5; ++retry) {
        EXPECT_EQ(labels[retry], "Reconnecting \u00B7 retry " + std::to_string(retry));
        // Never a burst: each relaunch waits its while after the child before it ended.
        EXPECT_GE(std::chrono::duration<double>(launches[retry] - launches[retry - 1]).count(), PublishSession::restartWait)
            << "retry " << retry;
    }
    EXPECT_EQ(session->retryCount(), 5);
    EXPECT_EQ(session->label(), "Idle");
    EXPECT_EQ(session->message(), "rtmp encoder stopped");
    session->stop();
}

TEST(PublishSession, EndsWithoutRestartWhenTheChildDiesEarlyOrCannotStart)
{
    PacedClock clock;
    int launches = 0;
    auto early = std::make_shared<PublishSession>("/f", std::vector<std::string>{}, 4, 4, std::nullopt, 0.0, 1.0 / 30,
        clock.now(), clock.pause(), [&](const auto&, const auto&) -> std::shared_ptr<PublishPipe> {
            ++launches;
            auto pipe = std::make_shared<ScriptedPipe>();
            pipe->exit();
            return pipe;
        });
    early->start();
    ASSERT_TRUE(testing::until([&] { return !early->isRunning(); }, std::chrono::seconds(5)));
    EXPECT_EQ(launches, 1);
    EXPECT_EQ(early->message(), "stream ended before it was live");
    early->stop();

    int attempts = 0;
    auto restart = std::make_shared<PublishSession>("/f", std::vector<std::string>{}, 4, 4, std::nullopt, 0.0, 1.0 / 30,
        clock.now(), clock.pause(), [&](const auto&, const auto&) -> std::shared_ptr<PublishPipe> {
            return ++attempts == 1 ? std::make_shared<ScriptedPipe>(4) : nullptr;
        });
    restart->start();
    ASSERT_TRUE(restart->append(frame(4, 4, 1), 4, 4));
    ASSERT_TRUE(testing::until([&] { return !restart->isRunning(); }, std::chrono::seconds(5)));
    EXPECT_EQ(restart->failure(), "ffmpeg did not start");
    EXPECT_EQ(restart->message(), "ffmpeg did not start");
    restart->stop();
}

// Notes the paced clock at the first frame it takes.
class ClockedPipe final : public PublishPipe {
public:
    explicit ClockedPipe(PacedClock& clock) : m_clock(clock) {}
    bool write(std::string_view bytes) override
    {
        std::int64_t none = 0;
        firstWrite.compare_exchange_strong(none, m_clock.micros.load());
        return m_pipe.write(bytes);
    }
    bool isRunning() override { return m_pipe.isRunning(); }
    void terminate() override { m_pipe.terminate(); }
    std::atomic<std::int64_t> firstWrite{0};

private:
    PacedClock& m_clock;
    ScriptedPipe m_pipe;
};

TEST(PublishSession, TurnsReadyAfterTheDelayFromTheFirstFrame)
{
    PacedClock clock;
    auto pipe = std::make_shared<ClockedPipe>(clock);
    auto session = std::make_shared<PublishSession>("/f", std::vector<std::string>{}, 4, 4, std::nullopt, 0.5, 1.0 / 30,
        clock.now(), clock.pause(), [&](const auto&, const auto&) { return pipe; });
    session->start();
    ASSERT_TRUE(session->append(frame(4, 4, 1), 4, 4));
    ASSERT_TRUE(testing::until([&] { return session->ready(); }, std::chrono::seconds(5)));
    const auto elapsed = clock.micros.load() - pipe->firstWrite.load();
    EXPECT_GE(elapsed, 500'000);
    EXPECT_EQ(session->label(), "LIVE");
    session->stop();
    EXPECT_EQ(session->label(), "Idle");
    EXPECT_FALSE(pipe->isRunning());
}

// A studio and its child on the paced clock. The compositor captures picture i at 7 ms plus i
// thirtieths of a second after the child's origin and hands it over 10 ms later, as the clock
// passes; the child takes each picture in `cost` of the clock, as a slow encoder does, and may
// stall once, on the first picture from `stallFrom`.
class PacedRig {
public:
    static constexpr double captureOffset = 0.007;

    PacedClock clock;
    const std::chrono::steady_clock::time_point origin = clock.steadyNow();
    std::weak_ptr<PublishSession> session;
    std::atomic<std::int64_t> costMicros {0};
    int stallFrom = -1;
    std::int64_t stallMicros = 0;
    // A short hold-up on every picture whose index is a multiple of `hiccupEvery`.
    int hiccupEvery = 0;
    std::int64_t hiccupMicros = 0;
    double outputFrom = 0;

    static double captured(int index) { return captureOffset + index / 30.0; }
    static std::string picture(int index)
    {
        std::string bytes = std::to_string(index);
        bytes.resize(64, '.');
        return bytes;
    }
    static int indexOf(const std::string& bytes) { return std::atoi(bytes.c_str()); }

    double elapsed() const { return std::chrono::duration<double>(clock.steadyNow() - origin).count(); }
    // Moves the clock on, handing over the pictures captured meanwhile. At `end` the clock stops
    // and whoever moved it waits there until the test has read the run.
    void advance(std::int64_t micros)
    {
        clock.micros += micros;
        const auto self = session.lock();
        while (self && captured(m_next) + 0.010 <= elapsed()) {
            const double at = std::chrono::duration<double>(origin.time_since_epoch()).count() + captured(m_next);
            EXPECT_TRUE(self->appendCaptured(picture(m_next), 4, 4, at));
            ++m_next;
        }
        std::unique_lock lock(m_mutex);
        if (elapsed() < end)
            return;
        m_reached = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_released; });
    }
    bool waitForTheEnd()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_reached; });
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    double end = 0;
    std::function<void()> pause()
    {
        return [this] {
            advance(5000);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        };
    }

private:
    int m_next = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_reached = false;
    bool m_released = false;
};

// The child of a PacedRig: notes when it began to take each picture and what it was sent. Its
// timeline begins `origin` seconds after the rig's; it ends once the clock reaches `endsAt`.
class PacedChild final : public PublishPipe {
public:
    PacedChild(PacedRig& rig, double origin, double endsAt) : origin(origin), m_rig(rig), m_endsAt(endsAt) {}
    // Its output begins once the clock reaches the rig's `outputFrom`: before, it is starting.
    bool outputBegun() const override { return m_rig.elapsed() >= m_rig.outputFrom; }
    const double origin;
    bool write(std::string_view bytes) override
    {
        const bool picture = bytes.size() == 64;
        std::int64_t cost = 0;
        {
            std::lock_guard lock(m_mutex);
            m_written += bytes;
            if (picture) {
                m_takenAt.push_back(m_rig.elapsed());
                cost = m_rig.costMicros;
                const int index = PacedRig::indexOf(std::string(bytes));
                if (m_rig.hiccupEvery > 0 && index > 0 && index % m_rig.hiccupEvery == 0)
                    cost += m_rig.hiccupMicros;
                if (m_rig.stallFrom >= 0 && !m_stalled && index >= m_rig.stallFrom) {
                    m_stalled = true;
                    cost += m_rig.stallMicros;
                }
            }
        }
        if (cost > 0)
            m_rig.advance(cost);
        return true;
    }
    bool isRunning() override { return m_rig.elapsed() < m_endsAt; }
    void terminate() override {}
    std::optional<std::chrono::steady_clock::time_point> timelineOrigin() const override
    {
        return m_rig.origin + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(origin));
    }

    std::vector<fakes::SentPicture> sent() const
    {
        std::lock_guard lock(m_mutex);
        return sentPictures(m_written);
    }
    std::vector<double> takenAt() const
    {
        std::lock_guard lock(m_mutex);
        return m_takenAt;
    }

private:
    PacedRig& m_rig;
    const double m_endsAt;
    mutable std::mutex m_mutex;
    std::string m_written;
    std::vector<double> m_takenAt;
    bool m_stalled = false;
};

// What one child of a PacedRun took: its timeline's origin on the rig, the pictures it was sent
// and when it began to take each.
struct PacedChildRun {
    double origin = 0;
    std::vector<fakes::SentPicture> sent;
    std::vector<double> takenAt;
};

// Runs a session on the rig for `seconds` of its clock; its children's records and the session's
// log. Each child lives `childLife` seconds; the next one's timeline begins at its launch, one
// playout delay back, as the microphone pipe times it.
struct PacedRun {
    std::vector<PacedChildRun> children;
    std::int64_t skipped = 0;
    std::int64_t missed = 0;
    std::string log;
    const PacedChildRun& first() const { return children.front(); }
};

PacedRun runPaced(PacedRig& rig, double seconds, double childLife = 1e9)
{
    const auto file = testing::TestHome::path() / "paced.log";
    std::filesystem::remove(file);
    EXPECT_TRUE(Log::openFile(file));
    std::mutex mutex;
    std::vector<std::shared_ptr<PacedChild>> children;
    auto session = std::make_shared<PublishSession>("/f", std::vector<std::string>{}, 4, 4, std::nullopt, 0.0, 1.0 / 30,
        rig.clock.now(), rig.pause(), [&](const auto&, const auto&) {
            std::lock_guard lock(mutex);
            const double origin = children.empty() ? 0.0 : rig.elapsed() - 0.06;
            return children.emplace_back(std::make_shared<PacedChild>(rig, origin, origin + childLife));
        });
    rig.session = session;
    rig.end = seconds;
    session->start();
    EXPECT_TRUE(rig.waitForTheEnd());
    PacedRun run {{}, session->skippedPictures(), session->missedFrames(), testing::readText(file)};
    {
        std::lock_guard lock(mutex);
        for (const auto& child : children)
            run.children.push_back({child->origin, child->sent(), child->takenAt()});
    }
    rig.session.reset();
    rig.release();
    session->stop();
    Log::closeFile();
    return run;
}

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Every picture stands for its own capture time on the child's timeline (the first for its origin,
// captured nearest it), times only go forward, and none is older than 0.15 s when the child begins
// to take it.
void expectCurrentAndStampedWithCaptureTimes(const PacedChildRun& run)
{
    ASSERT_EQ(run.sent.size(), run.takenAt.size());
    ASSERT_FALSE(run.sent.empty());
    EXPECT_LE(std::abs(PacedRig::captured(PacedRig::indexOf(run.sent.front().bytes)) - run.origin), 0.5 / 30 + 1e-6);
    std::int64_t previous = -1;
    for (std::size_t i = 0; i < run.sent.size(); ++i) {
        const int index = PacedRig::indexOf(run.sent[i].bytes);
        const double captured = PacedRig::captured(index);
        SCOPED_TRACE("picture " + std::to_string(i) + " (captured " + std::to_string(index) + ")");
        EXPECT_EQ(run.sent[i].milliseconds, i == 0 ? 0 : std::llround((captured - run.origin) * 1000));
        EXPECT_GT(run.sent[i].milliseconds, previous);
        previous = run.sent[i].milliseconds;
        EXPECT_LT(run.takenAt[i] - captured, 0.15) << "taken at " << run.takenAt[i];
    }
}

std::size_t sentBetween(const PacedChildRun& run, double from, double to)
{
    return std::size_t(std::count_if(run.sent.begin(), run.sent.end(), [&](const auto& picture) {
        return picture.milliseconds >= std::llround(from * 1000) && picture.milliseconds < std::llround(to * 1000);
    }));
}

TEST(PublishSession, SkipsTheSlotsASlowChildCannotTakeAndSendsTheRestStampedWithTheirCaptureTimes)
{
    PacedRig rig;
    rig.costMicros = 50'000; // a child that takes 20 pictures a second
    const PacedRun run = runPaced(rig, 4.0);
    ASSERT_NO_FATAL_FAILURE(expectCurrentAndStampedWithCaptureTimes(run.first()));
    // The rate falls to what the child takes; the schedule stays on the clock.
    EXPECT_NEAR(double(sentBetween(run.first(), 1.0, 3.0)), 40.0, 3.0);
    ASSERT_FALSE(run.first().sent.empty());
    EXPECT_GT(double(run.first().sent.back().milliseconds) / 1000, 3.8);
    EXPECT_NEAR(double(run.skipped), 4.0 * 30 - double(run.first().sent.size()), 5.0);
    EXPECT_EQ(run.missed, 0);
    EXPECT_EQ(occurrences(run.log, "the program encoder is overloaded"), 1U) << run.log;
    EXPECT_EQ(occurrences(run.log, "keeps up again"), 0U) << run.log;
}

TEST(PublishSession, ASlotMissedNowAndThenIsSkippedQuietly)
{
    PacedRig rig;
    rig.hiccupEvery = 60; // every two seconds, a hold-up of two slots
    rig.hiccupMicros = 70'000;
    const PacedRun run = runPaced(rig, 7.0);
    ASSERT_NO_FATAL_FAILURE(expectCurrentAndStampedWithCaptureTimes(run.first()));
    EXPECT_GE(run.skipped, 3);
    EXPECT_EQ(run.log, "") << "no overload to tell of";
}

TEST(PublishSession, AfterAChildStallsItSendsThePresentAtOnceAndEverySlotAgainAndSaysSoOnce)
{
    PacedRig rig;
    rig.stallFrom = 30;
    rig.stallMicros = 2'000'000;
    const PacedRun run = runPaced(rig, 6.0);
    ASSERT_NO_FATAL_FAILURE(expectCurrentAndStampedWithCaptureTimes(run.first()));
    // Every slot before the stall and after it carries a picture; those of the stall are skipped,
    // not caught up in a burst of old pictures.
    EXPECT_EQ(sentBetween(run.first(), 0.0, 1.0), 30U);
    EXPECT_EQ(sentBetween(run.first(), 1.1, 3.0), 0U);
    EXPECT_EQ(sentBetween(run.first(), 4.0, 5.0), 30U);
    EXPECT_NEAR(double(run.skipped), 60.0, 2.0);
    EXPECT_EQ(run.missed, 0);
    EXPECT_EQ(occurrences(run.log, "the program encoder is overloaded"), 1U) << run.log;
    EXPECT_EQ(occurrences(run.log, "the program encoder keeps up again; " + std::to_string(run.skipped) + " of "), 1U)
        << run.log;
    EXPECT_NE(run.log.find("pictures were skipped over 2 s"), std::string::npos) << run.log;
}

TEST(PublishSession, WhatAChildStillStartingLetsPassIsNoOverload)
{
    PacedRig rig;
    rig.stallFrom = 0; // its first picture waits while it opens its encoder and output
    rig.stallMicros = 1'500'000;
    rig.outputFrom = 1.6;
    const PacedRun run = runPaced(rig, 3.0);
    ASSERT_NO_FATAL_FAILURE(expectCurrentAndStampedWithCaptureTimes(run.first()));
    EXPECT_EQ(run.skipped, 0);
    EXPECT_EQ(run.log, "");
    // Once through its start-up it takes every slot.
    EXPECT_EQ(sentBetween(run.first(), 2.0, 2.9), 27U);
}

TEST(PublishSession, AChildStartedAgainIsTimedFromItsOwnOriginAndTakesEverySlotAtOnce)
{
    PacedRig rig;
    const PacedRun run = runPaced(rig, 4.5, 2.0);
    ASSERT_EQ(run.children.size(), 2U);
    const PacedChildRun& again = run.children[1];
    EXPECT_NEAR(again.origin, 2.0 + PublishSession::restartWait - 0.06, 0.02);
    for (const auto& child : run.children)
        ASSERT_NO_FATAL_FAILURE(expectCurrentAndStampedWithCaptureTimes(child));
    // From its first slot on, every picture the compositor made, none skipped.
    EXPECT_GE(again.sent.size(), 44U);
    for (std::size_t i = 1; i < again.sent.size(); ++i)
        EXPECT_EQ(PacedRig::indexOf(again.sent[i].bytes), PacedRig::indexOf(again.sent[i - 1].bytes) + 1) << i;
    EXPECT_EQ(run.skipped, 0);
    EXPECT_EQ(run.missed, 0);
    EXPECT_EQ(run.log, "");
}

// Notes the paced clock at every frame it takes.
class TimedWritesPipe final : public PublishPipe {
public:
    explicit TimedWritesPipe(PacedClock& clock) : m_clock(clock) {}
    bool write(std::string_view bytes) override
    {
        std::lock_guard lock(m_mutex);
        if (bytes.size() == 64) // a picture, not its header
            m_writes.push_back(m_clock.micros.load());
        return true;
    }
    bool isRunning() override { return true; }
    void terminate() override {}
    std::vector<std::int64_t> writes() const
    {
        std::lock_guard lock(m_mutex);
        return m_writes;
    }

private:
    PacedClock& m_clock;
    mutable std::mutex m_mutex;
    std::vector<std::int64_t> m_writes;
};

TEST(PublishSession, KeepsPacingWhileTheWallClockStepsBack)
{
    PacedClock clock;
    clock.wallStepMicros = -1'000'000; // a second back on every pause
    auto pipe = std::make_shared<TimedWritesPipe>(clock);
    auto session = std::make_shared<PublishSession>("/f", std::vector<std::string>{}, 4, 4, std::nullopt, 0.0, 1.0 / 30,
        clock.now(), clock.pause(), [&](const auto&, const auto&) { return pipe; });
    session->start();
    ASSERT_TRUE(session->append(frame(4, 4, 1), 4, 4));
    ASSERT_TRUE(testing::until([&] { return pipe->writes().size() >= 31; }, std::chrono::seconds(5)))
        << pipe->writes().size() << " frames while the wall clock went back";
    session->stop();
    // Thirty slots a second of the monotonic clock, whatever the wall clock did meanwhile (the
    // worker sees its clock move 5 ms at a time).
    const auto writes = pipe->writes();
    EXPECT_NEAR(double(writes[30] - writes[0]) / 1e6, 1.0, 0.006);
}

} // namespace
} // namespace ostrel
