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

// Transcripts carry no-break and ideographic spaces between words; counting only ASCII spaces
// would join the words on either side of them.
TEST(Text, WordsSplitAtEveryUnicodeSpace)
{
    const struct {
        const char* label;
        const char* text;
        std::size_t words;
    } cases[] = {
        {"empty", "", 0},
        {"only spaces and breaks", " \t\n\u2028\u3000", 0},
        {"runs count once", "  one   two\n\nthree  ", 3},
        {"no-break space", "caf\u00E9\u00A0au\u00A0lait", 3},
        {"ideographic space", "\u6771\u4EAC\u3000\u5927\u962A", 2},
        {"invalid bytes are a word", "a \xFF b", 3},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.label);
        EXPECT_EQ(wordCount(each.text), each.words);
    }
}

} // namespace
} // namespace ostrel
