#include "App/ClickPoller.hpp"

#include "Platform/InputState/XcbInputState.hpp"
#include "Support/Clock.hpp"
#include "Takes/ClickClock.hpp"
#include "Takes/ClickSampler.hpp"
#include "Wait.hpp"
#include "XTestInput.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <ostream>

namespace ostrel {

void PrintTo(const ClickEvent& event, std::ostream* out)
{
    *out << event.kind << " of button " << int(event.button) << " at " << event.x << "," << event.y
         << (event.key ? " key " + *event.key : std::string());
}

namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::Field;
using ::testing::IsSupersetOf;
using ::testing::Not;
using testing::XTestInput;
using namespace std::chrono_literals;

class LastSample final : public ClickSink {
public:
    std::optional<std::uint64_t> pictureMilliseconds(std::chrono::steady_clock::time_point) override { return 1; }
    void notePointer(const ClickPointer& pointer, const std::vector<ClickDisplay>& shown, std::uint64_t) override
    {
        last = pointer;
        displays = shown;
    }
    ClickPointer last;
    std::vector<ClickDisplay> displays;
};

// Feeds a click sampler as the compositor does for an unscaled screen, on a picture clock that
// started with the sink, and remembers the samples' button masks.
class SamplingSink final : public ClickSink {
public:
    std::optional<std::uint64_t> pictureMilliseconds(std::chrono::steady_clock::time_point now) override
    {
        return ClickClock::milliseconds(m_started, now);
    }
    void notePointer(const ClickPointer& pointer, const std::vector<ClickDisplay>&, std::uint64_t milliseconds) override
    {
        for (const std::string& key : pointer.keys)
            m_sampler.noteKey(milliseconds, key);
        m_sampler.push(milliseconds, pointer.x, pointer.y, 0, pointer.buttons, true);
        const std::lock_guard lock(m_mutex);
        m_held.push_back(pointer.buttons);
        m_last = pointer;
    }
    // How many samples after the first `since` ones had these buttons held.
    std::size_t seen(std::size_t since, std::uint8_t buttons)
    {
        const std::lock_guard lock(m_mutex);
        return static_cast<std::size_t>(std::count(
            m_held.begin() + static_cast<std::ptrdiff_t>(std::min(since, m_held.size())), m_held.end(), buttons));
    }
    bool saw(std::size_t since, std::uint8_t buttons) { return seen(since, buttons) > 0; }
    std::size_t count()
    {
        const std::lock_guard lock(m_mutex);
        return m_held.size();
    }
    ClickPointer last()
    {
        const std::lock_guard lock(m_mutex);
        return m_last;
    }
    std::vector<ClickEvent> finish() { return m_sampler.finish(); }

private:
    const std::chrono::steady_clock::time_point m_started = std::chrono::steady_clock::now();
    ClickSampler m_sampler;
    std::mutex m_mutex;
    std::vector<std::uint8_t> m_held;
    ClickPointer m_last;
};

auto event(const char* kind, std::int32_t x, std::int32_t y, std::uint8_t button = 0)
{
    return AllOf(Field(&ClickEvent::kind, kind), Field(&ClickEvent::x, x), Field(&ClickEvent::y, y),
        Field(&ClickEvent::button, button));
}

TEST(ClickPollerIntegrationTests, RecordsClicksShorterThanAPollDoubleClicksAndDrags)
{
    XTestInput input;
    ASSERT_TRUE(input.connected()) << "needs the X server of scripts/test";
    XcbInputState state;
    SamplingSink sink;
    ClickPoller poller(sink, state, Clock::system());
    poller.start();

    // A press and its release sent back to back, far quicker than a poll.
    input.moveTo(310, 210);
    std::size_t before = sink.count();
    input.button(1, true);
    input.button(1, false);
    EXPECT_TRUE(testing::until([&] { return sink.saw(before, 1) && sink.saw(before, 0); }, 3s))
        << "the instant click was not seen";

    // Two instant clicks of the right button in one place.
    input.moveTo(520, 330);
    before = sink.count();
    for (int click = 0; click < 2; ++click) {
        input.button(3, true);
        input.button(3, false);
    }
    // The position is read when the events arrive: move on only once both releases were seen.
    EXPECT_TRUE(testing::until([&] { return sink.seen(before, 2) >= 2 && sink.seen(before, 0) >= 2; }, 3s));

    // A drag: pressed, moved while held, let go.
    input.moveTo(100, 120);
    before = sink.count();
    input.button(1, true);
    EXPECT_TRUE(testing::until([&] { return sink.saw(before, 1); }, 3s));
    input.moveTo(400, 300);
    EXPECT_TRUE(testing::until([&] { return sink.last().x == 400 && sink.last().y == 300; }, 3s));
    before = sink.count();
    input.button(1, false);
    EXPECT_TRUE(testing::until([&] { return sink.saw(before, 0); }, 3s));

    // A key tapped as quickly.
    input.key('q', true);
    input.key('q', false);
    EXPECT_TRUE(testing::until([&] {
        const auto events = sink.finish();
        return std::any_of(events.begin(), events.end(), [](const ClickEvent& e) { return e.key == "q"; });
    }, 3s));

    poller.stop();
    // Other tests may click on the same X server meanwhile: look only for the events sent here.
    const std::vector<ClickEvent> events = sink.finish();
    EXPECT_THAT(events, Contains(event("single", 310, 210)));
    EXPECT_THAT(events, Contains(event("single", 520, 330, 1)));
    EXPECT_THAT(events, Contains(event("double", 520, 330, 1)));
    EXPECT_THAT(events, Contains(event("drag_start", 400, 300)));
    EXPECT_THAT(events, Contains(event("drag_end", 400, 300)));
    EXPECT_THAT(events, Not(Contains(event("single", 100, 120))));
}

TEST(ClickPollerIntegrationTests, SeesClicksDragsAndKeysSentThroughXTest)
{
    XTestInput input;
    ASSERT_TRUE(input.connected()) << "needs the X server of scripts/test";
    XcbInputState state;
    LastSample sink;
    ClickPoller poller(sink, state, Clock::system());

    input.moveTo(300, 200);
    poller.sample();
    EXPECT_EQ(sink.last.x, 300);
    EXPECT_EQ(sink.last.y, 200);
    EXPECT_EQ(sink.last.buttons, 0);

    input.button(1, true);
    input.button(3, true);
    poller.sample();
    EXPECT_EQ(sink.last.buttons, 3);
    input.button(3, false);
    input.moveTo(640, 480);
    poller.sample();
    EXPECT_EQ(sink.last.x, 640);
    EXPECT_EQ(sink.last.y, 480);
    EXPECT_EQ(sink.last.buttons, 1) << "a drag keeps the left button down";
    input.button(1, false);
    input.button(2, true);
    poller.sample();
    EXPECT_EQ(sink.last.buttons, 4);
    input.button(2, false);

    input.key('a', true);
    input.key(0xff51, true);
    poller.sample();
    // Other tests may type on the same X server meanwhile: look only at the keys sent here.
    EXPECT_THAT(sink.last.keys, IsSupersetOf({"a", "left"}));
    poller.sample();
    EXPECT_THAT(sink.last.keys, Not(Contains("a")));
    EXPECT_THAT(sink.last.keys, Not(Contains("left")));
    input.key('a', false);
    input.key(0xff51, false);

    ASSERT_FALSE(sink.displays.empty());
    EXPECT_EQ(sink.displays[0].width, 1920u);
    EXPECT_EQ(sink.displays[0].height, 1080u);
    EXPECT_EQ(sink.displays[0].pixelWidth, 1920u);
}

} // namespace
} // namespace ostrel
