/*
 * Feeds a ClickPoller from a fake input state and checks which pointer samples reach a recording
 * sink. There are two ways in: sample() reads what is held at that moment, while take() works
 * through a batch of input events. Both report a held key once, hand nothing over without a
 * pointer position and leave out the key of a stop chord. The sink also supplies the picture
 * clock, whose milliseconds are stamped on the samples. Apart from the last test, which starts the
 * poller's own thread, the tests call the poller directly and read the sink afterwards.
 */
#include "App/ClickPoller.hpp"

#include "Platform/InputState/FakeInputState.hpp"
#include "Platform/InputState/InputState.hpp"
#include "Support/FakeClock.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>

namespace ostrel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct Sample {
    ClickPointer pointer;
    std::vector<ClickDisplay> displays;
    std::uint64_t milliseconds;
};

// One mutex guards both the clock and the samples, because a started poller calls in from its own
// thread. Tests read samples without the lock only where they drive the poller themselves or have
// already stopped it.
class RecordingSink final : public ClickSink {
public:
    std::optional<std::uint64_t> pictureMilliseconds(std::chrono::steady_clock::time_point) override
    {
        std::lock_guard lock(mutex);
        return clock;
    }
    void notePointer(const ClickPointer& pointer, const std::vector<ClickDisplay>& displays,
        std::uint64_t milliseconds) override
    {
        std::lock_guard lock(mutex);
        samples.push_back({pointer, displays, milliseconds});
        arrived.notify_all();
    }
    std::size_t count()
    {
        std::lock_guard lock(mutex);
        return samples.size();
    }
    // The predicate is checked before sleeping, so samples that came in earlier count too. After
    // five seconds the result is false if there are still too few, which turns a poller that never
    // samples into a failure instead of a hang.
    bool waitFor(std::size_t wanted)
    {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, std::chrono::seconds(5), [&] { return samples.size() >= wanted; });
    }

    std::mutex mutex;
    std::condition_variable arrived;
    // Empty stands for a picture clock that is not running yet, while 0 is a running clock at its
    // start.
    std::optional<std::uint64_t> clock = 40;
    std::vector<Sample> samples;
};

PointerState at(double x, double y, bool left = false, bool right = false, bool other = false)
{
    return PointerState{x, y, left, right, other};
}

TEST(ClickPollerTests, ReportsAHeldKeyOnceAndAgainAfterRelease)
{
    RecordingSink sink;
    FakeInputState input;
    FakeClock clock;
    ClickPoller poller(sink, input, clock);
    input.setPointer(at(10.5, -3.5, true, true));
    input.setKeysDown({'a', 0xff1b});
    poller.sample();
    poller.sample();
    // An empty read must come between the two presses of a; without it the key would still count
    // as held and the fourth sample would carry no keys.
    input.setKeysDown({});
    poller.sample();
    input.setKeysDown({'a'});
    poller.sample();
    ASSERT_EQ(sink.samples.size(), 4u);
    // Halves round away from zero, so 10.5 becomes 11 and -3.5 becomes -4. The button mask adds 1
    // for left and 2 for right, which gives 3.
    EXPECT_EQ(sink.samples[0].pointer, (ClickPointer{11, -4, 3, {"a", "escape"}}));
    EXPECT_THAT(sink.samples[1].pointer.keys, IsEmpty());
    EXPECT_THAT(sink.samples[3].pointer.keys, ElementsAre("a"));
    EXPECT_EQ(sink.samples[0].milliseconds, 40u);
}

TEST(ClickPollerTests, EventsGiveASampleForEveryPressReleaseAndNewKeyAndOneForMotionWhileHeld)
{
    RecordingSink sink;
    FakeInputState input;
    FakeClock clock;
    ClickPoller poller(sink, input, clock);
    input.setPointer(at(20.4, 30.6));
    using Kind = InputEvent::Kind;
    const auto now = std::chrono::steady_clock::now();
    // Key events carry a position in keyTable, not a keysym. A name that is not in the table would
    // give the table's size, which is already the index of a modifier.
    const auto key = [](const char* name) {
        const auto& table = ClickPoller::keyTable();
        return static_cast<std::size_t>(std::find_if(table.begin(), table.end(), [&](const auto& entry) {
            return entry.second == name;
        }) - table.begin());
    };
    // A click inside one batch, a right press held through motion, a key repeating while held.
    poller.take({{Kind::press, 0, 0, now}, {Kind::release, 0, 0, now}, {Kind::press, 1, 0, now},
        {Kind::motion, 0, 0, now}, {Kind::motion, 0, 0, now}, {Kind::keyPress, 0, key("a"), now},
        {Kind::keyPress, 0, key("a"), now}});
    poller.take({{Kind::keyRelease, 0, key("a"), now}, {Kind::keyPress, 0, key("a"), now},
        {Kind::release, 1, 0, now}, {Kind::motion, 0, 0, now}});
    std::vector<ClickPointer> pointers;
    for (const Sample& sample : sink.samples)
        pointers.push_back(sample.pointer);
    // Eleven events give seven samples. The left click gives 1 and 0, the right press 2, and the
    // first a its own sample. The two motions merge into one sample without keys, which comes
    // after that of a although the motions came first. The repeated a, its release and the last
    // motion, when no button is down any more, add nothing.
    EXPECT_THAT(pointers, ElementsAre(ClickPointer{20, 31, 1, {}}, ClickPointer{20, 31, 0, {}},
        ClickPointer{20, 31, 2, {}}, ClickPointer{20, 31, 2, {"a"}}, ClickPointer{20, 31, 2, {}},
        ClickPointer{20, 31, 2, {"a"}}, ClickPointer{20, 31, 0, {}}));

    // A press while the pointer cannot be read hands nothing over but is still held afterwards.
    input.setPointer(std::nullopt);
    poller.take({{Kind::press, 0, 0, now}});
    EXPECT_EQ(sink.count(), 7u);
    input.setPointer(at(40, 50));
    poller.take({{Kind::motion, 0, 0, now}});
    ASSERT_EQ(sink.count(), 8u);
    EXPECT_EQ(sink.samples.back().pointer, (ClickPointer{40, 50, 1, {}}));
}

TEST(ClickPollerTests, TheStopChordIsNoKeyOfTheTakeButItsKeyAloneOrWithOtherModifiersIs)
{
    RecordingSink sink;
    FakeInputState input;
    FakeClock clock;
    // The chord asks for command, and the Control keys pressed below satisfy it. Its upper-case R
    // likewise matches the table's lower-case r.
    const GlobalChord stop{"record", 'R', /*command=*/true, /*control=*/false, /*shift=*/true, /*option=*/false};
    ClickPoller poller(sink, input, clock, {stop});
    input.setPointer(at(1, 1));
    using Kind = InputEvent::Kind;
    const auto now = std::chrono::steady_clock::now();
    const std::size_t r = 14;
    // The position is written out above, so a reordered table fails here rather than in the
    // expectations further down.
    ASSERT_EQ(ClickPoller::keyTable()[r].second, "r");
    // Modifiers are numbered straight after the table's last key. They count towards the chord but
    // do not show up as keys in the samples.
    const std::size_t controlL = ClickPoller::keyTable().size(), controlR = controlL + 1, shiftL = controlL + 4;
    // Returns the key list of each sample and empties the sink, so each expectation sees only what
    // came after the one before.
    const auto keys = [&] {
        std::vector<std::vector<std::string>> result;
        for (const Sample& sample : sink.samples)
            result.push_back(sample.pointer.keys);
        sink.samples.clear();
        return result;
    };

    poller.take({{Kind::keyPress, 0, controlL, now}, {Kind::keyPress, 0, shiftL, now}, {Kind::keyPress, 0, r, now},
        {Kind::keyPress, 0, r, now}});
    // The outer list is empty: no sample was handed over at all, not merely samples without keys.
    EXPECT_THAT(keys(), IsEmpty()) << "the chord and its repeat";
    // Once left Control is up only Shift is held, so r is an ordinary key. Then right Control goes
    // down and Shift up, and r with Control alone is reported as well.
    poller.take({{Kind::keyRelease, 0, r, now}, {Kind::keyRelease, 0, controlL, now}, {Kind::keyPress, 0, r, now},
        {Kind::keyRelease, 0, r, now}, {Kind::keyPress, 0, controlR, now}, {Kind::keyRelease, 0, shiftL, now},
        {Kind::keyPress, 0, r, now}});
    EXPECT_THAT(keys(), ElementsAre(ElementsAre("r"), ElementsAre("r"))) << "Shift+R, then Ctrl+R";

    // Sampled where the system gives no events: the same rule over the keys held.
    input.setKeysDown({0xffe4, 0xffe2, 'r'});
    poller.sample();
    input.setKeysDown({});
    poller.sample();
    input.setKeysDown({0xffe4, 'r'});
    poller.sample();
    // Unlike take(), sample() hands over a sample on each of these calls, so the withheld chord
    // shows as a sample with no keys.
    EXPECT_THAT(keys(), ElementsAre(IsEmpty(), IsEmpty(), ElementsAre("r")));
}

TEST(ClickPollerTests, NothingIsHandedOverBeforeThePictureClockRuns)
{
    RecordingSink sink;
    FakeInputState input;
    FakeClock clock;
    ClickPoller poller(sink, input, clock);
    sink.clock.reset();
    input.setPointer(at(1, 1, false, false, true));
    input.setKeysDown({'k'});
    poller.sample();
    EXPECT_EQ(sink.count(), 0u);
    EXPECT_EQ(input.keyReads(), 0) << "keys pressed before the clock starts are not swallowed";

    sink.clock = 0;
    input.setPointer(std::nullopt);
    poller.sample();
    EXPECT_EQ(sink.count(), 0u) << "no pointer, no sample";

    input.setPointer(at(1, 1, false, false, true));
    poller.sample();
    ASSERT_EQ(sink.count(), 1u);
    EXPECT_EQ(sink.samples[0].pointer.buttons, 4);
    // Neither the call without a clock nor the one without a pointer used up the held k, so it
    // still counts as new here.
    EXPECT_THAT(sink.samples[0].pointer.keys, ElementsAre("k"));
}

TEST(ClickPollerTests, DisplaySizesNeverFallBelowTheirMinimum)
{
    struct Case {
        const char* label;
        DisplayState display;
        ClickDisplay expected;
    };
    // The pixel size is the larger of mode and bounds, and at least 2 each way: a 1200 × 800 mode
    // on 1440 × 900 points gives 1440 × 900, and a display of one point gives 2 × 2. A missing
    // mode and a mode of 0 × 0 both fall back to the rounded bounds.
    const Case cases[] = {
        {"mode as large as the bounds", {7, -1920.4, 0.5, 1920, 1080, 3840, 2160}, {7, -1920, 1, 1920, 1080, 3840, 2160}},
        {"mode smaller than the points", {1, 0, 0, 1440, 900, 1200, 800}, {1, 0, 0, 1440, 900, 1440, 900}},
        {"no mode", {2, 0, 0, 800, 600, std::nullopt, std::nullopt}, {2, 0, 0, 800, 600, 800, 600}},
        {"one point", {3, 0, 0, 1, 1, 1, 1}, {3, 0, 0, 1, 1, 2, 2}},
        {"rounding halves away from zero", {4, 0.5, -0.5, 99.5, 10.4, 0, 0}, {4, 1, -1, 100, 10, 100, 10}},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.label);
        EXPECT_EQ(ClickPoller::clickDisplay(entry.display), entry.expected);
    }
}

TEST(ClickPollerTests, StartTwiceRunsOneThreadAndStopWaitsForIt)
{
    RecordingSink sink;
    FakeInputState input;
    FakeClock clock;
    input.setPointer(at(5, 5));
    input.setDisplays({{9, 0, 0, 640, 480, 640, 480}});
    ClickPoller poller(sink, input, clock);
    // Stopping a poller that was never started has no thread to wait for and must simply return.
    poller.stop();
    EXPECT_FALSE(poller.running());

    poller.start();
    poller.start();
    EXPECT_TRUE(poller.running());
    // Two samples show that the thread goes round again after its first pass.
    ASSERT_TRUE(sink.waitFor(2));
    poller.stop();
    EXPECT_FALSE(poller.running());
    // Reading the samples without the lock relies on stop() having waited for the thread to end.
    EXPECT_EQ(sink.samples[0].displays, (std::vector<ClickDisplay>{{9, 0, 0, 640, 480, 640, 480}}));
}

} // namespace
} // namespace ostrel
