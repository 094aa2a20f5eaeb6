#include "App/ClickPoller.hpp"

#include "Platform/InputState/XcbInputState.hpp"
#include "Support/Clock.hpp"
#include "XTestInput.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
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
    EXPECT_EQ(sink.last, (ClickPointer{300, 200, 0, {}}));

    input.button(1, true);
    input.button(3, true);
    poller.sample();
    EXPECT_EQ(sink.last.buttons, 3);
    input.button(3, false);
    input.moveTo(640, 480);
    poller.sample();
    EXPECT_EQ(sink.last, (ClickPointer{640, 480, 1, {}})) << "a drag keeps the left button down";
    input.button(1, false);
    input.button(2, true);
    poller.sample();
    EXPECT_EQ(sink.last.buttons, 4);
    input.button(2, false);

    input.key('a', true);
    input.key(0xff51, true);
    poller.sample();
    EXPECT_THAT(sink.last.keys, ElementsAre("a", "left"));
    poller.sample();
    EXPECT_THAT(sink.last.keys, IsEmpty());
    input.key('a', false);
    input.key(0xff51, false);

    ASSERT_FALSE(sink.displays.empty());
    EXPECT_EQ(sink.displays[0].width, 1920u);
    EXPECT_EQ(sink.displays[0].height, 1080u);
    EXPECT_EQ(sink.displays[0].pixelWidth, 1920u);
}

} // namespace
} // namespace ostrel
