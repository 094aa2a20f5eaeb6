#include "Support/Text.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(Text, ASCIILowercasingTouchesOnlyAToZ)
{
    EXPECT_EQ(asciiLowercased("RTMPS://Live.EXAMPLE/App"), "rtmps://live.example/app");
    EXPECT_EQ(asciiLowercased("\xC3\x89t\xC3\xA9 [Z]@"), "\xC3\x89t\xC3\xA9 [z]@") << "É and bytes beyond ASCII stay";
}

TEST(Text, PercentDecodingKeepsWhatIsNotAnEscape)
{
    const struct {
        const char* label;
        const char* text;
        std::string decoded;
    } cases[] = {
        {"either case of hex", "%6B%6bey", "kkey"},
        {"a lone percent", "100%", "100%"},
        {"one digit at the end", "a%4", "a%4"},
        {"not hex", "%zz%41+", "%zzA+"},
        {"a byte that is no UTF-8", "%FF", "\xFF"},
        {"an encoded NUL", "a%00b", std::string("a\0b", 3)},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.label);
        EXPECT_EQ(percentDecoded(each.text), each.decoded);
    }
}

} // namespace
} // namespace ostrel
