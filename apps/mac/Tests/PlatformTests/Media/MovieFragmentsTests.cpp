/*
 * Builds small movie files box by box and checks where MovieFragments finds the end of the last
 * complete fragment. Payloads are filler, so only the boxes' sizes, types and order decide the
 * outcome. One test asks for the answer alone; the other has the file cut and reads it back.
 */
#include "Platform/Media/MovieFragments.hpp"

#include "TestHome.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace ostrel {
namespace {

namespace fs = std::filesystem;

// A top-level box of `type` with `payload` bytes after its header; `largeSize` writes its size in
// the 64-bit field, as muxers do for big media boxes.
std::string box(const std::string& type, std::size_t payload, bool largeSize = false)
{
    // The size counts the header as well: a payload of 300 gives 308, or 316 with the 64-bit
    // field.
    const std::uint64_t length = payload + (largeSize ? 16 : 8);
    std::string bytes;
    const auto bigEndian = [&bytes](std::uint64_t value, int width) {
        for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
    };
    bigEndian(largeSize ? 1 : length, 4);
    bytes += type;
    if (largeSize)
        bigEndian(length, 8);
    return bytes + std::string(payload, 'm');
}

// The head is 28 + 608 = 636 bytes and a fragment 98 + 4008 = 4106.
const std::string head = box("ftyp", 20) + box("moov", 600);
const std::string fragment = box("moof", 90) + box("mdat", 4000);

TEST(MovieFragments, FindsTheEndOfTheLastCompleteFragment)
{
    struct Case {
        const char* label;
        std::string bytes;
        std::uint64_t length;
        int fragments;
    };
    const std::string two = head + fragment + fragment;
    // A fragment counts once its moof is followed directly by a complete mdat, and a complete mfra
    // after the fragments is kept too. The walk ends at the first break, so the good fragment
    // behind the free box is not counted. With the moov cut at byte 300, only the 28 bytes of ftyp
    // remain whole.
    const Case cases[] = {
        {"whole", two, two.size(), 2},
        {"whole with its random-access index", two + box("mfra", 40), two.size() + 48, 2},
        {"a media box in the 64-bit size", head + box("moof", 90) + box("mdat", 300, true), head.size() + 98 + 316, 1},
        {"media cut short", two + box("moof", 90) + box("mdat", 4000).substr(0, 1000), two.size(), 2},
        {"a fragment's index with no media after it", two + box("moof", 90), two.size(), 2},
        {"a fragment's index cut short", two + box("moof", 90).substr(0, 40), two.size(), 2},
        {"a header cut short", two + box("moof", 90).substr(0, 5), two.size(), 2},
        {"the random-access index cut short", two + box("mfra", 40).substr(0, 20), two.size(), 2},
        {"a size below a header's", two + std::string("\0\0\0\4moof", 8) + fragment, two.size(), 2},
        {"a fragment's index followed by something else", head + fragment + box("moof", 90) + box("free", 8) + fragment,
            head.size() + fragment.size(), 1},
        {"the index alone", head, head.size(), 0},
        {"the index cut short", head.substr(0, 300), 28, 0},
        {"not a movie", "not a movie", 0, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        const fs::path file = testing::TestHome::path() / "take.mp4.part";
        testing::writeText(file, test.bytes);
        const auto found = MovieFragments::whole(file);
        ASSERT_TRUE(found);
        EXPECT_EQ(*found, (MovieFragments::Whole {test.length, test.fragments, test.bytes.size()}));
    }
    // A missing file gives no answer at all, while a file that is no movie gives a length of 0.
    EXPECT_FALSE(MovieFragments::whole(testing::TestHome::path() / "missing.mp4.part"));
}

TEST(MovieFragments, CutsOnlyATailAndLeavesAFileWithNothingToKeepAsItIs)
{
    const fs::path file = testing::TestHome::path() / "take.mp4.part";
    const std::string whole = head + fragment;
    // The tail is a whole moof of 98 bytes and 1902 bytes of its mdat; without the complete mdat
    // both must go.
    testing::writeText(file, whole + fragment.substr(0, 2000));
    EXPECT_EQ(MovieFragments::cutToWhole(file), std::nullopt);
    EXPECT_EQ(testing::readText(file), whole);
    EXPECT_EQ(MovieFragments::cutToWhole(file), std::nullopt) << "a whole file stays as it is";
    EXPECT_EQ(testing::readText(file), whole);

    // Only 50 of the moof's 98 bytes are present, so no fragment is left to keep and the bytes
    // must stay untouched.
    const std::string nothing = head + fragment.substr(0, 50);
    testing::writeText(file, nothing);
    EXPECT_EQ(MovieFragments::cutToWhole(file), "take.mp4.part holds no complete fragment");
    EXPECT_EQ(testing::readText(file), nothing);
}

} // namespace
} // namespace ostrel
