/*
 * Checks how camera samples taken during a recording become a track of segments, and how that
 * track is kept in a JSON file beside the movie. Samples pass through tidying, ordering and
 * merging, and come out as back-to-back time ranges that start at 0. The file tests then store
 * such a track, read it back and compare. Reading yields nullopt both for an absent file and for a
 * damaged one, while an empty list is a valid track.
 */
#include "Support/FakeFileManager.hpp"
#include "Takes/BubbleSidecar.hpp"

#include "TestHome.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>

namespace ostrel {
namespace {

using testing::TestHome;

// Reduces a segment to its times so that the table below can compare timing alone. The defaulted
// equality is what lets whole vectors be compared.
struct Range {
    std::uint64_t start;
    std::uint64_t end;
    bool operator==(const Range&) const = default;
};

std::vector<Range> ranges(const std::vector<BubbleSegment>& segments)
{
    std::vector<Range> result;
    for (const auto& segment : segments)
        result.push_back({segment.startMs, segment.endMs});
    return result;
}

// Samples that differ only in time are merged into one segment, so cases that expect several
// ranges must pass different x values.
BubbleSample at(std::uint64_t ms, double x = 1, const char* shape = "circle")
{
    return {ms, x, 1, 0.22, shape};
}

TEST(BubbleSidecar, SegmentsFollowOneAnotherToTheEnd)
{
    struct Case {
        const char* label;
        std::uint64_t duration;
        std::vector<BubbleSample> samples;
        std::vector<Range> ranges;
    };
    // Each range lasts at least 1 ms. Two samples at 0 give {0, 1} and {1, 3000}, and a sample at
    // 1200 in a movie of 1000 is moved to 1000 and ends at 1001. Unsorted samples are put in order
    // first: the one at 200 is pulled back to 0 and lasts until 600.
    const Case cases[] = {
        {"no samples", 5000, {}, {{0, 5000}}},
        {"zero duration", 0, {at(0)}, {{0, 1}}},
        {"two samples at 0 ms", 3000, {at(0, 0), at(0, 1)}, {{0, 1}, {1, 3000}}},
        {"a sample past the end", 1000, {at(0, 0), at(400, 0.5), at(1200, 1)}, {{0, 400}, {400, 1000}, {1000, 1001}}},
        {"first sample late", 1000, {at(300)}, {{0, 1000}}},
        {"unsorted", 1000, {at(600, 0), at(200, 1)}, {{0, 600}, {600, 1000}}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        EXPECT_EQ(ranges(BubbleSidecar::segments(item.duration, "Circle ", item.samples)), item.ranges);
    }

    const auto single = BubbleSidecar::segments(5000, "Circle", {});
    ASSERT_EQ(single.size(), 1u);
    BubbleSegment expected;
    expected.id = "bubble-1";
    expected.endMs = 5000;
    expected.x = 1;
    expected.y = 1;
    expected.size = 0.22;
    expected.shape = "circle";
    expected.look = ShapeLook::historical();
    EXPECT_EQ(single[0], expected);
    // Without samples the fallback shape decides everything, and a name that does not parse leaves
    // no segment at all.
    EXPECT_TRUE(BubbleSidecar::segments(5000, "oval", {}).empty());
}

TEST(BubbleSidecar, SamplesAreTidiedSkippedAndDeduplicated)
{
    const double infinity = std::numeric_limits<double>::infinity();
    // The first sample is clamped to x 2, y -1 and size 1. Those at 10 and 20 ms tidy to the same
    // values and add nothing. The samples at 40 and 50 ms are skipped for a size not above zero,
    // the one at 60 for an infinite x.
    const auto tidy = BubbleSidecar::segments(1000, "oval",
        {{0, 3.5, -4, 1.7, "16:9"}, {10, 3.5, -4, 1.7, " Widescreen"}, {20, 2.00005, -1, 1, "widescreen"},
            {30, 2, -1, 1, "square"}, {40, 0, 0, 0, "circle"}, {50, 0, 0, -1, "circle"}, {60, infinity, 0, 0.3, "circle"},
            {70, 0, 0, 0.3, ""}});
    ASSERT_EQ(tidy.size(), 2u);
    EXPECT_EQ(tidy[0].shape, "widescreen");
    EXPECT_DOUBLE_EQ(tidy[0].x, 2);
    EXPECT_DOUBLE_EQ(tidy[0].y, -1);
    EXPECT_DOUBLE_EQ(tidy[0].size, 1);
    EXPECT_EQ(tidy[1].shape, "square");
    EXPECT_EQ(tidy[1].startMs, 30u);
    // Ids count the segments that are kept, not the samples, so the fourth sample becomes the
    // second segment.
    EXPECT_EQ(tidy[1].id, "bubble-2");

    // When the tidying drops every sample, the result is the same as for none: one segment in the
    // fallback shape, here under its raw name, or nothing if that name is unknown.
    const auto fallback = BubbleSidecar::segments(1000, "round", {{0, 0, 0, 0, "circle"}});
    ASSERT_EQ(fallback.size(), 1u);
    EXPECT_EQ(fallback[0].shape, "rounded-square");
    EXPECT_TRUE(BubbleSidecar::segments(1000, "oval", {{0, 0, 0, 0, "circle"}}).empty());
}

TEST(BubbleSidecar, StoresBesideTheMovieAndReadsItBack)
{
    FakeFileManager files;
    const auto movie = TestHome::path() / "takes" / "clip.mov";
    EXPECT_EQ(BubbleSidecar::file(movie), TestHome::path() / "takes" / "clip.mov.bubbles.json");
    EXPECT_EQ(BubbleSidecar::read(movie, files), std::nullopt);

    // An empty track creates no file when there was none.
    BubbleSidecar::store({}, movie, files);
    EXPECT_FALSE(std::filesystem::exists(BubbleSidecar::file(movie)));

    const auto segments = BubbleSidecar::segments(2000, "circle", {at(0, 0), at(900, 1, "square")});
    BubbleSidecar::store(segments, movie, files);
    // Equality covers ids, times, placement and look, so a field that is not written or not read
    // back would show up here.
    EXPECT_EQ(BubbleSidecar::read(movie, files), segments);
    const auto written = nlohmann::json::parse(testing::readText(BubbleSidecar::file(movie)));
    EXPECT_EQ(written[1]["start_ms"], 900);
    EXPECT_EQ(written[1]["look"]["radius"], 0.22);

    // A failed write keeps the previous track and says nothing.
    files.fail(FileOperation::write, "bubbles");
    BubbleSidecar::store(BubbleSidecar::segments(10, "square", {}), movie, files);
    EXPECT_EQ(BubbleSidecar::read(movie, files), segments);
}

TEST(BubbleSidecar, RejectsAnyDamagedTrackWhole)
{
    FakeFileManager files;
    const auto movie = TestHome::path() / "take.mp4";
    struct Case {
        const char* bytes;
        bool readable;
    };
    // One unusable row rejects the whole list. The shape must be present but its name is not
    // checked on reading, so "oval" passes; a row without a look passes too, while a start of 0.5
    // ms is refused.
    const Case cases[] = {
        {"[]", true},
        {"", false},
        {R"({"id": "bubble-1"})", false},
        {R"([{"id": "bubble-1", "start_ms": 0, "end_ms": 5, "x": 1, "y": 1, "size": 0.2}])", false},
        {R"([{"id": "bubble-1", "start_ms": 0, "end_ms": 5, "x": 1, "y": 1, "size": 0.2, "shape": "oval"}])", true},
        {R"([{"id": "bubble-1", "start_ms": 0.5, "end_ms": 5, "x": 1, "y": 1, "size": 0.2, "shape": "circle"}])", false},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.bytes);
        testing::writeText(BubbleSidecar::file(movie), item.bytes);
        EXPECT_EQ(BubbleSidecar::read(movie, files).has_value(), item.readable);
        // Reading must leave the file alone, whether or not it could be used.
        EXPECT_EQ(testing::readText(BubbleSidecar::file(movie)), item.bytes);
    }
}

} // namespace
} // namespace ostrel
