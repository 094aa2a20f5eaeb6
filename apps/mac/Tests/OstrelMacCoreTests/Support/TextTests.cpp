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

// A file name in another encoding and another program's line show the same bytes the same way:
// each byte that is no part of UTF-8 as "\xHH", valid text (multi-byte and all) as it is.
TEST(Text, BytesThatAreNotUTF8AreEscapedTheSameWayInNamesAndInLines)
{
    const struct {
        const char* label;
        std::string text;
        std::string escaped;
    } cases[] = {
        {"valid UTF-8", "caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x8E\xAC.mp4", "caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x8E\xAC.mp4"},
        {"Latin-1", "caf\xE9.mp4", "caf\\xE9.mp4"},
        {"two stray bytes", "bad-\xFF\xFE-name.mp4", "bad-\\xFF\\xFE-name.mp4"},
        {"a sequence cut short", "a\xE2\x82", "a\\xE2\\x82"},
        {"an encoded surrogate", "\xED\xA0\x80z", "\\xED\\xA0\\x80z"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.label);
        EXPECT_EQ(escapedBytes(each.text), each.escaped);
        EXPECT_EQ(printable(each.text), each.escaped) << "a line shows them as a name does";
    }
    EXPECT_EQ(escapedBytes("two\nlines\x1B[0m"), "two\nlines\x1B[0m") << "only the bytes are escaped";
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
