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
struct PacedClock {
    std::atomic<std::int64_t> micros{1'000'000'000'000};
    PublishSession::Clock now()
    {
        return [this] { return std::chrono::system_clock::time_point(std::chrono::microseconds(micros.load())); };
    }
    std::function<void()> pause()
    {
        return [this] {
            micros += 5000;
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
    const PublishSession odd("/f", {}, 1281, 721, std::nullopt, 0.5, 1.0 / 30, nullptr, nullptr, nullptr);
    EXPECT_EQ(odd.canvasWidth(), 1280);
    EXPECT_EQ(odd.canvasHeight(), 720);
    const PublishSession tiny("/f", {}, 1, 1, std::nullopt, 0.5, 1.0 / 30, nullptr, nullptr, nullptr);
    EXPECT_EQ(tiny.canvasWidth(), 2);
}

TEST(PublishSession, RefusesFramesWhenNotRunningOrTooSmall)
{
    auto session = std::make_shared<PublishSession>("/f", std::vector<std::string>{"-b:v", "5184k"}, 4, 4, std::nullopt, 0.5,
        1.0 / 30, nullptr, nullptr, [](const auto&, const auto&) { return std::make_shared<ScriptedPipe>(); });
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

TEST(PublishSession, RepeatsTheLastFrameAndCountsMissedSlots)
{
    PacedClock clock;
    std::mutex mutex;
    std::condition_variable changed;
    bool appended = false;
    int launches = 0;
    auto pipe = std::make_shared<ScriptedPipe>(5);
    auto session = std::make_shared<PublishSession>("/f", std::vector<std::string>{}, 4, 4, std::nullopt, 0.0, 1.0 / 30,
        clock.now(), clock.pause(), [&](const auto&, const auto&) -> std::shared_ptr<PublishPipe> {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return appended; });
            return ++launches == 1 ? pipe : nullptr;
        });
    session->start();
    EXPECT_TRUE(session->append(frame(4, 4, 7), 4, 4));
    {
        std::lock_guard lock(mutex);
        appended = true;
    }
    changed.notify_all();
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
    std::weak_ptr<PublishSession> weak;
    auto session = std::make_shared<PublishSession>("/f", std::vector<std::string>{}, 4, 4, std::string("k3yk3y"), 0.0,
        1.0 / 30, clock.now(), clock.pause(), [&](const auto&, const auto&) -> std::shared_ptr<PublishPipe> {
            if (auto self = weak.lock())
                labels.push_back(self->label());
            return std::make_shared<ScriptedPipe>(2);
        });
    weak = session;
    session->start();
    ASSERT_TRUE(session->append(frame(4, 4, 1), 4, 4));
    ASSERT_TRUE(testing::until([&] { return !session->isRunning(); }, std::chrono::seconds(5)));
    ASSERT_EQ(labels.size(), 6U);
    for (int retry = 1; retry <= 5; ++retry)
        EXPECT_EQ(labels[retry], "Reconnecting \u00B7 retry " + std::to_string(retry));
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

} // namespace
} // namespace ostrel
