#include "Editor/EditorTimelineClock.hpp"
#include "Editor/PunchScale.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ostrel {
namespace {

TEST(EditorTimelineClock, CountsWholeMinutesWithNoHourPart)
{
    const struct {
        std::uint64_t ms;
        const char* text;
    } cases[] = {
        {0, "0:00.0"},
        {5000, "0:05.0"},
        {65300, "1:05.3"},
        {83456, "1:23.5"},
        {59960, "1:00.0"}, // rounding first: never "0:60.0"
        {59949, "0:59.9"},
        {600000, "10:00.0"},
        {3599960, "60:00.0"},
        {3723400, "62:03.4"}, // a click an hour in still reads in minutes
        {36000000, "600:00.0"},
        {119950, "2:00.0"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.ms);
        EXPECT_EQ(EditorTimelineClock::longText(item.ms), item.text);
    }
}

TEST(PunchScale, MapsTheSliderScaleToAStoredMagnitudeAndBack)
{
    EXPECT_DOUBLE_EQ(PunchScale::magnitude(2.0), 1.0);
    EXPECT_NEAR(PunchScale::magnitude(1.5), 2.0 / 3.0, 1e-12);
    // Below the edit's least magnitude, and outside the slider's range, the scale is held.
    EXPECT_DOUBLE_EQ(PunchScale::magnitude(1.0), PunchScale::leastMagnitude);
    EXPECT_DOUBLE_EQ(PunchScale::magnitude(3.0), 1.0);
    EXPECT_DOUBLE_EQ(PunchScale::magnitude(std::numeric_limits<double>::quiet_NaN()), PunchScale::leastMagnitude);

    EXPECT_EQ(PunchScale::magnitudeText(1.5), "0.6667");
    EXPECT_EQ(PunchScale::magnitudeText(2.0), "1");
    // Each slider step survives the trip through the stored text.
    for (int tenth = 11; tenth <= 20; ++tenth) {
        const double scale = tenth / 10.0;
        SCOPED_TRACE(scale);
        const double stored = std::stod(PunchScale::magnitudeText(scale));
        EXPECT_EQ(PunchScale::scaleText(PunchScale::scale(stored)), PunchScale::scaleText(scale));
    }
    EXPECT_EQ(PunchScale::scaleText(PunchScale::scale(1.0)), "2.0×");
    EXPECT_EQ(PunchScale::scaleText(PunchScale::scale(std::nan(""))), "1.0×");
}

} // namespace
} // namespace ostrel
