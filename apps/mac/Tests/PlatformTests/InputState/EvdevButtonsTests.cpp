// The Wayland backend's button reader, fed struct input_event records through a pipe as a mouse's
// event node hands them over; the pointer devices picked from folders laid out as /dev and /sys.
#include "Platform/InputState/EvdevButtons.hpp"
#include "Platform/InputState/EvdevPointers.hpp"
#include "Platform/InputState/WaylandInputState.hpp"

#include "TestHome.hpp"

#include <gtest/gtest.h>

#include <linux/input.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Kind = InputEvent::Kind;

// Splits one microsecond count into the two time fields of the record: 5'000'000'123 becomes 5000
// seconds and 123 microseconds. The casts follow the field types, which differ between platforms.
input_event record(std::uint16_t type, std::uint16_t code, std::int32_t value, std::int64_t microseconds)
{
    input_event event {};
    event.input_event_sec = static_cast<decltype(event.input_event_sec)>(microseconds / 1'000'000);
    event.input_event_usec = static_cast<decltype(event.input_event_usec)>(microseconds % 1'000'000);
    event.type = type;
    event.code = code;
    event.value = value;
    return event;
}

// The kernel closes a group of records that belong together with such a report, so the tests end
// their groups with one too.
input_event report(std::int64_t microseconds)
{
    return record(EV_SYN, SYN_REPORT, 0, microseconds);
}

// A pipe whose read end the reader takes, as it would a node.
struct FakeNode {
    // The reader takes over the read end and this object keeps the write end. Destroying the node
    // closes the writer, which the reader then meets as end of file.
    explicit FakeNode(EvdevButtons& buttons)
    {
        int ends[2] = {-1, -1};
        EXPECT_EQ(::pipe(ends), 0);
        buttons.adopt(UniqueFd(ends[0]));
        writer = UniqueFd(ends[1]);
    }

    void send(const std::vector<input_event>& records) const { sendBytes(records.data(), records.size() * sizeof(input_event)); }
    void sendBytes(const void* bytes, std::size_t size) const { ASSERT_EQ(::write(writer.get(), bytes, size), static_cast<ssize_t>(size)); }

    UniqueFd writer;
};

// Takes the count as time since the steady clock's epoch, so expected events can be compared
// exactly with the records' stamps.
std::chrono::steady_clock::time_point at(std::int64_t microseconds)
{
    return std::chrono::steady_clock::time_point(std::chrono::microseconds(microseconds));
}

InputEvent event(Kind kind, std::uint8_t button, std::int64_t microseconds)
{
    return {kind, button, 0, at(microseconds)};
}

TEST(EvdevButtons, ReportsPressesReleasesAndHeldMotionOnTheRecordsOwnMonotonicTimes)
{
    EvdevButtons buttons;
    const FakeNode node(buttons);
    constexpr std::int64_t t = 5'000'000'123; // 5000 s after boot, and a few microseconds
    // All records are in the pipe before the wait, so a single wait returns them together.
    node.send({
        record(EV_REL, REL_X, 4, t), report(t), // motion with nothing held is no event
        record(EV_KEY, BTN_LEFT, 1, t + 10), report(t + 10),
        record(EV_KEY, BTN_LEFT, 2, t + 20), report(t + 20), // a held button repeating
        record(EV_REL, REL_X, 3, t + 30), record(EV_REL, REL_Y, -2, t + 30), report(t + 30),
        record(EV_KEY, BTN_LEFT, 0, t + 40), report(t + 40),
        record(EV_KEY, BTN_SIDE, 1, t + 50), record(EV_KEY, KEY_A, 1, t + 50), report(t + 50), // not clicks
        record(EV_KEY, BTN_RIGHT, 1, t + 60), record(EV_KEY, BTN_MIDDLE, 1, t + 60), report(t + 60),
        record(EV_KEY, BTN_RIGHT, 0, t + 70), record(EV_KEY, BTN_MIDDLE, 0, t + 70), report(t + 70),
        record(EV_KEY, BTN_RIGHT, 0, t + 80), report(t + 80), // a release of what is not held
    });
    const auto events = buttons.wait();
    ASSERT_TRUE(events);
    // The two movements at t + 30 share one report and become one motion event. The repeat at t +
    // 20, the side button, the letter key and the release at t + 80 leave nothing. Buttons are
    // numbered 0 for left, 1 for right and 2 for middle.
    const std::vector<InputEvent> expected {event(Kind::press, 0, t + 10), event(Kind::motion, 0, t + 30),
        event(Kind::release, 0, t + 40), event(Kind::press, 1, t + 60), event(Kind::press, 2, t + 60),
        event(Kind::release, 1, t + 70), event(Kind::release, 2, t + 70)};
    EXPECT_EQ(*events, expected);
}

TEST(EvdevButtons, SkipsWhatTheKernelDroppedAndJoinsRecordsAReadCutInTwo)
{
    EvdevButtons buttons;
    const FakeNode node(buttons);
    // The records after a drop up to the next report are a partial picture: left out.
    node.send({record(EV_SYN, SYN_DROPPED, 0, 100), record(EV_KEY, BTN_LEFT, 1, 110), report(120),
        record(EV_KEY, BTN_RIGHT, 1, 130), report(130)});
    // The left press at 110 lies between the drop and the report at 120, so it is lost. The right
    // press at 130 comes after that report and counts again.
    const auto afterDrop = buttons.wait();
    ASSERT_TRUE(afterDrop);
    EXPECT_EQ(*afterDrop, (std::vector<InputEvent> {event(Kind::press, 1, 130)}));

    const input_event press = record(EV_KEY, BTN_LEFT, 1, 200);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&press);
    node.sendBytes(bytes, 10);
    // Ten bytes make no complete record, so the wake gives the next wait a reason to return. The
    // reader must keep those bytes until the rest arrives.
    buttons.wake();
    const auto woken = buttons.wait();
    ASSERT_TRUE(woken);
    EXPECT_TRUE(woken->empty()) << "half a record is no event yet";
    node.sendBytes(bytes + 10, sizeof(press) - 10);
    node.send({report(200)});
    const auto joined = buttons.wait();
    ASSERT_TRUE(joined);
    EXPECT_EQ(*joined, (std::vector<InputEvent> {event(Kind::press, 0, 200)}));
}

TEST(EvdevButtons, MergesNodesByTimeForgetsOneThatWentAndWakesFromAnotherThread)
{
    EvdevButtons buttons;
    // Held by pointer so that the test can destroy this node midway, while the touchpad stays
    // open.
    auto mouse = std::make_unique<FakeNode>(buttons);
    const FakeNode touchpad(buttons);
    mouse->send({record(EV_KEY, BTN_LEFT, 1, 300), report(300)});
    touchpad.send({record(EV_KEY, BTN_RIGHT, 1, 200), report(200)});
    // Both are readable before the wait, so one wait gets both, in the order they happened.
    const auto both = buttons.wait();
    ASSERT_TRUE(both);
    // The mouse was written first but its press is stamped 300, so the touchpad's press at 200
    // must come out ahead of it.
    EXPECT_EQ(*both, (std::vector<InputEvent> {event(Kind::press, 1, 200), event(Kind::press, 0, 300)}));

    mouse.reset(); // unplugged: its end closes
    touchpad.send({record(EV_KEY, BTN_RIGHT, 0, 400), report(400)});
    const auto after = buttons.wait();
    ASSERT_TRUE(after);
    // The release counts because the press from the earlier wait is still remembered; losing the
    // mouse must not clear the touchpad's held buttons.
    EXPECT_EQ(*after, (std::vector<InputEvent> {event(Kind::release, 1, 400)}));
    EXPECT_EQ(buttons.reading(), 1u);

    std::thread waker([&buttons] {
        std::this_thread::sleep_for(50ms);
        buttons.wake();
    });
    const auto woken = buttons.wait();
    // Joined before the assertion, since a failed ASSERT returns from the test and destroying a
    // joinable thread ends the process.
    waker.join();
    ASSERT_TRUE(woken);
    EXPECT_TRUE(woken->empty());
}

TEST(EvdevPointers, ButtonsAreReadFromTheCapabilityBitmap)
{
    struct Case {
        const char* label;
        std::string bitmap;
        unsigned wordBits;
        bool buttons;
    };
    // The words are hexadecimal with the highest first. BTN_LEFT is 0x110, or 272: with 64-bit
    // words that is bit 16 of the fifth word from the right, so 10000 there means left and 20000
    // means right. With 32-bit words it is bit 16 of the ninth. A keyboard's list is too short to
    // reach that word, and damage matters just where the buttons are.
    const std::vector<Case> cases {
        {"a mouse: left to extra", "1f0000 0 0 0 0", 64, true},
        {"a touchpad: left only, and touch", "6420 30000 0 0 0 0", 64, true},
        {"a right button only", "20000 0 0 0 0", 64, true},
        {"a keyboard", "fffffffffffffffe", 64, false},
        {"a keyboard with media keys", "100000000 0 0 fffffffffffffffe", 64, false},
        {"on a 32-bit kernel", "10000 0 0 0 0 0 0 0 0", 32, true},
        {"nothing", "0", 64, false},
        {"an empty file", "", 64, false},
        {"damaged elsewhere", "1f0000 zz 0 0 0", 64, true},
        {"damaged where the buttons are", "1g0000 0 0 0 0", 64, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        EXPECT_EQ(EvdevPointers::reportsButtons(each.bitmap, each.wordBits), each.buttons);
    }
}

// A folder laid out as /dev and /sys with one node per name, `bitmap` its buttons (none: no sysfs entry).
void addNode(const fs::path& root, const std::string& name, const std::optional<std::string>& bitmap)
{
    // The node is an ordinary empty file, enough to be listed and opened but not to deliver
    // events.
    testing::writeText(root / "dev" / "input" / name, "");
    if (bitmap)
        testing::writeText(root / "sys" / "class" / "input" / name / "device" / "capabilities" / "key", *bitmap + "\n");
}

TEST(WaylandInputState, GivesNoPointerReadsOnlyRealEventNodesAndIsTheStandardOneOnWayland)
{
    const fs::path root = testing::TestHome::path();
    addNode(root, "event0", "fffffffffffffffe");
    addNode(root, "event1", "1f0000 0 0 0 0");
    addNode(root, "event2", std::nullopt);
    addNode(root, "mouse0", "1f0000 0 0 0 0");
    // Just event1 qualifies: event0 has no button bits, event2 has no capability entry, and mouse0
    // has the bits but is not an event node.
    const std::vector<PointerNode> pointers = EvdevPointers::list(root / "dev", root / "sys");
    ASSERT_EQ(pointers.size(), 1u);
    EXPECT_EQ(pointers[0].node, root / "dev" / "input" / "event1");
    EXPECT_TRUE(pointers[0].readable);

    WaylandInputState input(root / "dev", root / "sys");
    EXPECT_FALSE(input.pointer()) << "Wayland gives no global pointer";
    EXPECT_EQ(input.keysDown({'a', 'b'}), (std::vector<bool> {false, false}));
    EXPECT_TRUE(input.displays().empty());
    EXPECT_TRUE(input.watch({'a'})) << "the recorder waits for events rather than sampling nothing";
    EXPECT_EQ(input.reading(), 0u) << "a plain file takes no event clock, so it is no event node";
    // The wake comes before the wait and must not be lost, because no node is being read that
    // could end the wait.
    input.wake();
    const auto woken = input.waitForEvents();
    ASSERT_TRUE(woken);
    EXPECT_TRUE(woken->empty());
    input.unwatch();

    const char* saved = std::getenv("WAYLAND_DISPLAY");
    // The value is copied into a string because setenv may invalidate the pointer that getenv
    // returned.
    const std::optional<std::string> before = saved ? std::optional<std::string>(saved) : std::nullopt;
    ::setenv("WAYLAND_DISPLAY", "wayland-7", 1);
    // The choice of backend is made while WAYLAND_DISPLAY is set; the variable is then restored,
    // or removed if it was absent.
    const std::unique_ptr<InputState> standard = InputState::makeStandard();
    if (before)
        ::setenv("WAYLAND_DISPLAY", before->c_str(), 1);
    else
        ::unsetenv("WAYLAND_DISPLAY");
    EXPECT_NE(dynamic_cast<WaylandInputState*>(standard.get()), nullptr);
}

} // namespace
} // namespace ostrel
