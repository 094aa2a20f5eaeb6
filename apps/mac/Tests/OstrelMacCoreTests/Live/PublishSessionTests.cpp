#include "Live/PublishSession.hpp"

#include "FakePipes.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>

namespace ostrel {
namespace {

using fakes::ScriptedPipe;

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

TEST(PublishSession, RepeatsTheLastFrameAndCountsMissedSlots)
{
    PacedClock clock;
    auto pipe = std::make_shared<ScriptedPipe>(5);
    HeldLaunch held {pipe};
    auto session = std::make_shared<PublishSession>("/f", std::vector<std::string>{}, 4, 4, std::nullopt, 0.0, 1.0 / 30,
        clock.now(), clock.pause(), held.launch());
    session->start();
    EXPECT_TRUE(session->append(frame(4, 4, 7), 4, 4));
    held.release();
    ASSERT_TRUE(testing::until([&] { return !session->isRunning(); }, std::chrono::seconds(5)));
    EXPECT_EQ(pipe->written(), std::vector<std::string>(4, frame(4, 4, 7)));
    EXPECT_EQ(session->frames(), 4);
    EXPECT_EQ(session->missedFrames(), 4);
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
            return std::make_shared<ScriptedPipe>(2);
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
            return ++attempts == 1 ? std::make_shared<ScriptedPipe>(2) : nullptr;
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

// A child whose inputs are timed from a given instant, as the microphone pipe times the encoder's.
// It notes the paced clock at each picture it takes, as the worker saw it: the test thread may
// look a little later, by when the worker's pauses have moved the clock on.
class TimedPipe final : public PublishPipe {
public:
    TimedPipe(PacedClock& clock, std::chrono::steady_clock::time_point origin, int failFromWrite)
        : m_clock(clock), m_origin(origin), m_pipe(failFromWrite)
    {
    }
    bool write(std::string_view bytes) override
    {
        const bool taken = m_pipe.write(bytes);
        if (taken) {
            std::lock_guard lock(m_mutex);
            m_takenAt.push_back(m_clock.steadyNow());
        }
        return taken;
    }
    bool isRunning() override { return m_pipe.isRunning(); }
    void terminate() override { m_pipe.terminate(); }
    std::optional<std::chrono::steady_clock::time_point> timelineOrigin() const override { return m_origin; }
    std::vector<std::string> written() const { return m_pipe.written(); }
    std::vector<std::chrono::steady_clock::time_point> takenAt() const
    {
        std::lock_guard lock(m_mutex);
        return m_takenAt;
    }

private:
    PacedClock& m_clock;
    std::chrono::steady_clock::time_point m_origin;
    ScriptedPipe m_pipe;
    mutable std::mutex m_mutex;
    std::vector<std::chrono::steady_clock::time_point> m_takenAt;
};

TEST(PublishSession, SendsEachSlotThePictureCapturedByItsTimeAndCatchesUpWithoutSkipping)
{
    PacedClock clock;
    const auto now = clock.steadyNow();
    // The child's timeline began a second ago (its microphone pipe waited that long): every slot
    // since is sent at once, none skipped, each with the picture captured by its own time.
    const auto origin = now - std::chrono::seconds(1);
    const double zero = std::chrono::duration<double>(origin.time_since_epoch()).count();
    auto pipe = std::make_shared<TimedPipe>(clock, origin, 9);
    HeldLaunch held {pipe};
    auto session = std::make_shared<PublishSession>("/f", std::vector<std::string>{}, 4, 4, std::nullopt, 0.0, 1.0 / 30,
        clock.now(), clock.pause(), held.launch());
    session->start();
    ASSERT_TRUE(session->appendCaptured(frame(4, 4, 'a'), 4, 4, zero - 1));
    ASSERT_TRUE(session->appendCaptured(frame(4, 4, 'b'), 4, 4, zero + 0.09));
    ASSERT_TRUE(session->appendCaptured(frame(4, 4, 'c'), 4, 4, zero + 0.19));
    held.release();
    ASSERT_TRUE(testing::until([&] { return !session->isRunning(); }, std::chrono::seconds(5)));
    const auto takenAt = pipe->takenAt();
    ASSERT_EQ(takenAt.size(), 8U);
    // Paced, the eighth slot would wait for its time, 233 ms after the first.
    EXPECT_LT(takenAt.back() - now, std::chrono::milliseconds(100)) << "the slots already due are not paced";
    std::string shown;
    for (const auto& written : pipe->written())
        shown += written.front();
    // Slots at 0, 33, 67 ms show a; 100, 133, 167 ms show b; 200 ms on show c.
    EXPECT_EQ(shown, "aaabbbcc");
    session->stop();
}

// A child that stalls on its first picture until the test lets it go, as ffmpeg does when the
// machine is busy, its inputs timed from a given instant.
class StallingPipe final : public PublishPipe {
public:
    StallingPipe(std::chrono::steady_clock::time_point origin, int failFromWrite) : m_origin(origin), m_pipe(failFromWrite) {}
    bool write(std::string_view bytes) override
    {
        {
            std::unique_lock lock(m_mutex);
            m_stalled = !m_released;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_released; });
        }
        return m_pipe.write(bytes);
    }
    bool isRunning() override { return m_pipe.isRunning(); }
    void terminate() override { m_pipe.terminate(); }
    std::optional<std::chrono::steady_clock::time_point> timelineOrigin() const override { return m_origin; }
    std::vector<std::string> written() const { return m_pipe.written(); }
    bool waitUntilStalled()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(5), [this] { return m_stalled; });
    }
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
    }

private:
    std::chrono::steady_clock::time_point m_origin;
    ScriptedPipe m_pipe;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stalled = false;
    bool m_released = false;
};

TEST(PublishSession, NeverShowsAPictureBeforeItsCaptureTimeAfterAStalledChildOverflowsTheHeldPictures)
{
    PacedClock clock;
    const auto origin = clock.steadyNow();
    const double zero = std::chrono::duration<double>(origin.time_since_epoch()).count();
    auto pipe = std::make_shared<StallingPipe>(origin, 26);
    auto session = std::make_shared<PublishSession>("/f", std::vector<std::string>{}, 4, 4, std::nullopt, 0.0, 1.0 / 30,
        clock.now(), clock.pause(), [&](const auto&, const auto&) { return pipe; });
    session->start();
    ASSERT_TRUE(session->appendCaptured(frame(4, 4, 'a'), 4, 4, zero));
    ASSERT_TRUE(pipe->waitUntilStalled());
    // While the child takes nothing, pictures of half a second later pile up past what is held.
    std::map<char, double> captured {{'a', 0.0}};
    for (char name = 'b'; name < 'b' + char(PublishSession::heldPictures + 4); ++name) {
        captured[name] = 0.5 + 0.01 * (name - 'b');
        ASSERT_TRUE(session->appendCaptured(frame(4, 4, name), 4, 4, zero + captured[name]));
    }
    pipe->release();
    ASSERT_TRUE(testing::until([&] { return !session->isRunning(); }, std::chrono::seconds(5)));
    session->stop();
    const auto written = pipe->written();
    ASSERT_EQ(written.size(), 25U) << "no slot skipped";
    std::string shown;
    for (std::size_t slot = 0; slot < written.size(); ++slot) {
        const char name = written[slot].front();
        shown += name;
        EXPECT_LE(captured.at(name), double(slot) / 30 + 1e-6) << "slot " << slot << " shows " << name;
    }
    // The slots of the stall hold the picture before it; then each the newest captured by its time.
    EXPECT_EQ(shown.substr(0, 16), std::string(16, 'a')) << shown;
    EXPECT_EQ(shown.back(), char('b' + PublishSession::heldPictures + 3)) << shown;
}

// Notes the paced clock at every frame it takes.
class TimedWritesPipe final : public PublishPipe {
public:
    explicit TimedWritesPipe(PacedClock& clock) : m_clock(clock) {}
    bool write(std::string_view) override
    {
        std::lock_guard lock(m_mutex);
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

// A child that takes pictures as they come until the test holds it, then none until released, and
// whose output begins when the test says: before, it is still starting.
class HoldablePipe final : public PublishPipe {
public:
    explicit HoldablePipe(std::chrono::steady_clock::time_point origin) : m_origin(origin) {}
    bool write(std::string_view) override
    {
        std::unique_lock lock(m_mutex);
        m_waiting = m_held;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_held; });
        m_waiting = false;
        ++m_writes;
        m_changed.notify_all();
        return m_running;
    }
    bool isRunning() override
    {
        std::lock_guard lock(m_mutex);
        return m_running;
    }
    void terminate() override
    {
        std::lock_guard lock(m_mutex);
        m_running = false;
        m_held = false;
        m_changed.notify_all();
    }
    std::optional<std::chrono::steady_clock::time_point> timelineOrigin() const override { return m_origin; }
    bool outputBegun() const override { return m_output; }

    void beginOutput() { m_output = true; }
    void hold(bool held)
    {
        std::lock_guard lock(m_mutex);
        m_held = held;
        m_changed.notify_all();
    }
    bool waitUntilHeldBack()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(5), [this] { return m_waiting; });
    }
    bool waitForWrites(int count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_writes >= count; });
    }
    int writes() const
    {
        std::lock_guard lock(m_mutex);
        return m_writes;
    }

private:
    std::chrono::steady_clock::time_point m_origin;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::atomic<bool> m_output = false;
    bool m_held = false;
    bool m_waiting = false;
    bool m_running = true;
    int m_writes = 0;
};

TEST(PublishSession, CountsAsDroppedOnlyThePicturesAChildThatHadKeptUpLetGiveWay)
{
    PacedClock clock;
    const auto origin = clock.steadyNow();
    const double zero = std::chrono::duration<double>(origin.time_since_epoch()).count();
    auto pipe = std::make_shared<HoldablePipe>(origin);
    auto session = std::make_shared<PublishSession>("/f", std::vector<std::string>{}, 4, 4, std::nullopt, 0.0, 1.0 / 30,
        clock.now(), clock.pause(), [&](const auto&, const auto&) { return pipe; });
    const auto pileUp = [&](double from, std::size_t extra) {
        for (std::size_t i = 0; i < PublishSession::heldPictures + extra; ++i)
            ASSERT_TRUE(session->appendCaptured(frame(4, 4, char('b' + i)), 4, 4, from + 0.01 * double(i)));
    };
    pipe->hold(true);
    session->start();
    ASSERT_TRUE(session->appendCaptured(frame(4, 4, 'a'), 4, 4, zero));
    // Still starting, the child takes nothing: what gives way meanwhile is no drop.
    ASSERT_TRUE(pipe->waitUntilHeldBack());
    ASSERT_NO_FATAL_FAILURE(pileUp(zero + 0.5, 5));
    pipe->hold(false);
    ASSERT_TRUE(pipe->waitForWrites(10));
    EXPECT_EQ(session->droppedPictures(), 0) << "a child that has not begun its output is still starting";
    pipe->beginOutput();
    // The write after the next comes after the worker found no slot due: the child keeps up. And
    // past every picture of the start, nothing is held any more.
    ASSERT_TRUE(pipe->waitForWrites(std::max(pipe->writes() + 2, 30)));
    EXPECT_EQ(session->droppedPictures(), 0);
    // Running, the child holds the writes up: what gives way now is dropped.
    pipe->hold(true);
    ASSERT_TRUE(pipe->waitUntilHeldBack());
    ASSERT_NO_FATAL_FAILURE(pileUp(zero + 5, 3));
    pipe->hold(false);
    EXPECT_EQ(session->droppedPictures(), 3);
    session->stop();
}

} // namespace
} // namespace ostrel
