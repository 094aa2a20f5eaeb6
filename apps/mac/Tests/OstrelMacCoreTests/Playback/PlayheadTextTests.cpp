#include "Playback/PlayheadText.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(PlayheadText, KeepsTheHoursOfALongEdit)
{
    const struct {
        std::uint64_t ms;
        const char* text;
    } cases[] = {
        {0, "0:00.0"},
        {65400, "1:05.4"},
        {600000, "10:00.0"},
        {59960, "1:00.0"}, // rounding first: never "0:60.0"
        {3599949, "59:59.9"},
        {3599960, "1:00:00.0"}, // the hour carries as the minute does
        {3725000, "1:02:05.0"},
        {36000000, "10:00:00.0"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.ms);
        EXPECT_EQ(PlayheadText::tenths(item.ms), item.text);
    }
}

} // namespace
} // namespace ostrel
