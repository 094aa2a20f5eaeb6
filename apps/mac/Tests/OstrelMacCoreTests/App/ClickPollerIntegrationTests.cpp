#include "App/ClickPoller.hpp"

#include "Platform/InputState/XcbInputState.hpp"
#include "Support/Clock.hpp"
#include "XTestInput.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

using ::testing::Contains;
using ::testing::IsSupersetOf;
using ::testing::Not;
using testing::XTestInput;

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
