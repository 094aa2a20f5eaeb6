/*
 * Feeds polled pointer samples and key notes to ClickSampler and checks the clicks, double clicks
 * and drags it makes of them. Samples are pushed one by one and finish() closes what is still held
 * and returns the events. ClickClock turns steady clock times into the milliseconds such samples
 * carry. ClickRecord then stores the events in the timeline document beside the movie, creating,
 * repairing or updating it as needed.
 */
#include "Takes/ClickClock.hpp"
#include "Takes/ClickRecord.hpp"
#include "Takes/ClickSampler.hpp"
#include "Takes/TimelineDocument.hpp"
#include "Support/FakeFileManager.hpp"
#include "Support/FileManager.hpp"

#include "TestHome.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace std::chrono;
using testing::TestHome;

// The part of an event that these tests compare; id, button, key and zoom are left out so that
// expectations stay short.
struct Seen {
    std::string kind;
    std::uint64_t timeMs;
    std::int32_t x;
    std::int32_t y;
    bool operator==(const Seen&) const = default;
};

std::vector<Seen> seen(const std::vector<ClickEvent>& events)
{
    std::vector<Seen> result;
    for (const auto& event : events)
        result.push_back({event.kind, event.timeMs, event.x, event.y});
    return result;
}

// Pushes one press and one release of the left button with nothing between them, so movement shows
// up at the release alone. The fifth argument is the set of held buttons, 1 for left and 0 for
// none, and the last tells whether the pointer is inside the recorded area.
void click(ClickSampler& sampler, std::uint64_t downMs, std::uint64_t upMs, std::int32_t x, std::int32_t y,
    std::int32_t upX, std::int32_t upY)
{
    sampler.push(downMs, x, y, 1, 1, true);
    sampler.push(upMs, upX, upY, 1, 0, true);
}

TEST(ClickSampler, TellsClicksFromDrags)
{
    ClickSampler seven;
    // Moving 7 px on both axes is still a click, though the straight distance is almost 10 px, so
    // the axes are judged apart. The event takes its time from the press and its place from the
    // release.
    click(seven, 100, 180, 10, 10, 17, 3);
    EXPECT_EQ(seen(seven.finish()), (std::vector<Seen>{{"single", 100, 17, 3}}));

    ClickSampler eight;
    // 8 px on one axis makes a drag. No sample lies between press and release, so the start and
    // the end both fall on the release.
    click(eight, 100, 180, 10, 10, 18, 10);
    EXPECT_EQ(seen(eight.finish()), (std::vector<Seen>{{"drag_start", 180, 18, 10}, {"drag_end", 180, 18, 10}}));

    ClickSampler sampled;
    sampled.push(100, 10, 10, 1, 1, true);
    sampled.push(116, 14, 10, 1, 1, true);
    // The 4 px move before this stays within the limit, so the drag starts here. Coming back to
    // within 1 px of the press does not turn it into a click again.
    sampled.push(132, 30, 40, 1, 1, true);
    sampled.push(148, 11, 10, 1, 1, true);
    sampled.push(164, 11, 10, 1, 0, true);
    EXPECT_EQ(seen(sampled.finish()), (std::vector<Seen>{{"drag_start", 132, 30, 40}, {"drag_end", 164, 11, 10}}));
}

TEST(ClickSampler, DoubleClicksNeedCloseReleases)
{
    struct Case {
        const char* label;
        std::uint64_t secondUp;
        std::int32_t secondX;
        const char* secondKind;
    };
    // The time runs from release to release, 600 - 200 = 400 ms at the limit. In the last case the
    // second release is 50 ms earlier than the first; taking the absolute difference would wrongly
    // pair the two.
    const Case cases[] = {
        {"400 ms and 24 px", 600, 124, "double"},
        {"401 ms", 601, 124, "single"},
        {"25 px", 600, 125, "single"},
        {"released before the first", 150, 100, "single"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        ClickSampler sampler;
        click(sampler, 150, 200, 100, 100, 100, 100);
        click(sampler, item.secondUp - 50, item.secondUp, item.secondX, 100, item.secondX, 100);
        const auto events = sampler.finish();
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].kind, "single");
        EXPECT_EQ(events[1].kind, item.secondKind);
    }
    // A double click does not use up the pair: the third click is near the second and is a double
    // too.
    ClickSampler triple;
    click(triple, 0, 50, 5, 5, 5, 5);
    click(triple, 100, 150, 5, 5, 5, 5);
    click(triple, 200, 250, 5, 5, 5, 5);
    EXPECT_EQ(triple.finish().back().kind, "double");
}

TEST(ClickSampler, IgnoresPressesFromOutsideAndEndsHeldButtonsAtFinish)
{
    ClickSampler outside;
    // The left button is already down outside, so its release inside must not become a click.
    outside.push(100, 0, 0, 0, 1, false);
    outside.push(150, 10, 10, 1, 0, true);
    outside.push(200, 10, 10, 1, 2, false);
    EXPECT_TRUE(outside.finish().empty()) << "the right button held from outside is dropped too";

    ClickSampler held;
    held.push(100, 10, 10, 1, 1, true);
    held.push(120, 40, 10, 1, 1, true);
    // The sample from outside is not used for the position, so finish() ends the drag at the last
    // sample inside, 120 ms at 40, 10.
    held.push(140, 90, 90, 1, 1, false);
    EXPECT_EQ(seen(held.finish()), (std::vector<Seen>{{"drag_start", 120, 40, 10}, {"drag_end", 120, 40, 10}}));

    ClickSampler suspended;
    suspended.push(100, 10, 10, 1, 1, true);
    // Suspending drops the press under way, so the later release has nothing to complete.
    suspended.suspend(1);
    suspended.push(200, 10, 10, 1, 0, true);
    EXPECT_TRUE(suspended.finish().empty());
}

TEST(ClickSampler, NumbersEveryEventInOrderAndTrimsKeys)
{
    ClickSampler sampler;
    // A key that is blank after trimming makes no event and uses no number. "Return" is therefore
    // click-1, the click click-2, and the drag takes click-3 and click-4.
    sampler.noteKey(10, " \n");
    sampler.noteKey(20, "  Return\n");
    click(sampler, 30, 40, 5, 5, 5, 5);
    click(sampler, 900, 950, 5, 5, 50, 5);
    const auto events = sampler.finish();
    std::vector<std::string> ids;
    for (const auto& event : events)
        ids.push_back(event.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"click-1", "click-2", "click-3", "click-4"}));
    EXPECT_EQ(events[0].kind, "key");
    EXPECT_EQ(events[0].key, "Return");
    EXPECT_EQ(events[1].button, 0);
    EXPECT_EQ(events[1].zoom, std::nullopt);
}

TEST(ClickClock, CountsMonotonicMillisecondsFromTheFirstPicture)
{
    const steady_clock::time_point start{seconds{1000}};
    EXPECT_EQ(ClickClock::milliseconds(start, start), 0u);
    // Half a millisecond rounds up: 2.5 ms gives 3 and 2.499 ms gives 2.
    EXPECT_EQ(ClickClock::milliseconds(start, start + microseconds{2500}), 3u);
    EXPECT_EQ(ClickClock::milliseconds(start, start + microseconds{2499}), 2u);
    EXPECT_EQ(ClickClock::milliseconds(start, start + minutes{90}), 5'400'000u);
    // A time before the first picture has no value; as an unsigned count it could not be negative.
    EXPECT_EQ(ClickClock::milliseconds(start, start - nanoseconds{1}), std::nullopt);
}

TEST(ClickRecord, PutsEventsIntoTheTimelineDocument)
{
    const auto movie = TestHome::path() / "take/take.mp4";
    const auto document = TestHome::path() / "take/take.timeline.json";
    auto& files = FileManager::standard();
    ClickSampler sampler;
    click(sampler, 30, 40, 5, 5, 5, 5);
    const auto events = sampler.finish();

    // With no events to store, no document is created.
    ClickRecord::store({}, movie, 5000, files);
    EXPECT_FALSE(std::filesystem::exists(document));

    // A document that cannot be parsed is replaced by a fresh quick one that carries the events.
    testing::writeText(document, "{ damaged");
    ClickRecord::store(events, movie, 5000, files);
    auto written = TimelineDocument::parse(nlohmann::json::parse(testing::readText(document)));
    auto expected = TimelineDocument::quick(movie.string(), 5000, TranscriptStatus::unavailable());
    expected.events = events;
    EXPECT_EQ(written, expected);

    // A readable document keeps its own layout and duration, so the 9999 passed here is ignored
    // and the events alone are filled in.
    written.layout = "side";
    written.events.clear();
    testing::writeText(document, written.json().dump());
    ClickRecord::store(events, movie, 9999, files);
    const auto kept = TimelineDocument::parse(nlohmann::json::parse(testing::readText(document)));
    EXPECT_EQ(kept.layout, "side");
    EXPECT_EQ(kept.durationMs, 5000u);
    EXPECT_EQ(kept.events, events);

    // An empty list does not wipe events that are already stored.
    ClickRecord::store({}, movie, 1, files);
    EXPECT_EQ(TimelineDocument::parse(nlohmann::json::parse(testing::readText(document))), kept);

    FakeFileManager failing;
    failing.fail(FileOperation::write, "timeline", -1);
    const auto before = testing::readText(document);
    // A failed write neither throws nor harms the old document. Two events are passed so that a
    // write that did go through would change the text.
    ClickRecord::store({events.front(), events.front()}, movie, 1, failing);
    EXPECT_EQ(testing::readText(document), before);
}

} // namespace
} // namespace ostrel
