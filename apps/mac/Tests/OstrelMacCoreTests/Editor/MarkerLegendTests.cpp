/*
 * Checks the two filters laid over a take's click events and what follows from them.
 * ClickKindFilter picks one kind or all, while MarkerLegend switches whole groups on and off; an
 * event has to pass both. The same pair decides which pins the stage shows and which events
 * stepping can reach, and either one can clear a zoom draft whose event it hides. Stepping is
 * tested first on event lists in memory, then through seekClick, which reads the events from the
 * timeline file beside the movie.
 */
#include "Editor/ClickKindFilter.hpp"
#include "Editor/MarkerLegend.hpp"
#include "Editor/MarkerSteps.hpp"
#include "Support/EditorError.hpp"
#include "Takes/TakePaths.hpp"
#include "Support/FileManager.hpp"

#include "ErrorMatchers.hpp"
#include "TestHome.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::TestHome;
using testing::ThrowsError;
using testing::writeText;

ClickEvent event(std::string id, std::uint64_t timeMs, std::string kind = "single")
{
    // Only the id, time and kind vary between these tests; the other fields hold fixed values.
    return {std::move(id), timeMs, 0, 0, 1, 0, std::move(kind), std::nullopt, std::nullopt};
}

TEST(ClickKindFilter, ShowsItsKindsAndTogglesBackToAll)
{
    EXPECT_EQ(ClickKinds::toggled(ClickKindFilter::single, ClickKindFilter::single), ClickKindFilter::all);
    EXPECT_EQ(ClickKinds::toggled(ClickKindFilter::single, ClickKindFilter::drag), ClickKindFilter::drag);
    EXPECT_EQ(ClickKinds::toggled(ClickKindFilter::all, ClickKindFilter::doubleClick), ClickKindFilter::doubleClick);
    // The single filter accepts the kind "click" as well as "single", the default of event().
    EXPECT_TRUE(ClickKinds::shows(ClickKindFilter::single, "click"));
    EXPECT_FALSE(ClickKinds::shows(ClickKindFilter::single, "double"));
    EXPECT_TRUE(ClickKinds::shows(ClickKindFilter::all, "key"));
    EXPECT_EQ(ClickKinds::id(ClickKindFilter::doubleClick), "double");
    EXPECT_EQ(ClickKinds::label(ClickKindFilter::drag), "Drag");

    const std::vector<ClickEvent> events = {event("d", 0, "double")};
    const ClickZoomDraft draft{"d", "0.5", "900", "linear"};
    // The draft names event "d", a double click that the drag filter hides, so the whole draft is
    // emptied.
    EXPECT_EQ(ClickKinds::keeping(ClickKindFilter::drag, draft, events), ClickZoomDraft::empty());
    // A draft whose id matches no event is left as it is; only an event known to be hidden clears
    // it.
    EXPECT_EQ(ClickKinds::keeping(ClickKindFilter::drag, ClickZoomDraft{"zz"}, events), ClickZoomDraft{"zz"});
}

TEST(MarkerLegend, GroupsKindsAndHidesWholeGroups)
{
    const auto noDrags = MarkerLegend::all().toggled(MarkerLegend::Group::drag);
    EXPECT_EQ(noDrags, (MarkerLegend{true, false, true}));
    EXPECT_EQ(noDrags.toggled(MarkerLegend::Group::drag), MarkerLegend::all());
    const MarkerLegend noKeys{true, true, false};
    EXPECT_FALSE(noKeys.shows(std::string_view("key")));
    // Double clicks belong to the first group, so they stay visible with keys off.
    EXPECT_TRUE(noKeys.shows(std::string_view("double")));
    EXPECT_EQ(MarkerLegend::label(MarkerLegend::Group::key), "Keys");
    EXPECT_EQ(noKeys.keeping(ClickZoomDraft{"k"}, {event("k", 0, "key")}), ClickZoomDraft::empty());
}

TEST(MarkerLegend, TheStageShowsOnlyThePinsOfShownEvents)
{
    EditorStage::Picture picture;
    // Pin "c" has no event in the list below, which separates filtering by event from filtering by
    // the pin's own kind.
    picture.markers = {{"a", 0, EditorStage::MarkerKind::click, false, 0}, {"b", 0.5, EditorStage::MarkerKind::drag, true, 0},
        {"c", 0.9, EditorStage::MarkerKind::drag, false, 0}};
    picture.zooms = {{"a", 0, 0.04, 0, 100, 0, {}}};
    const std::vector<ClickEvent> events = {event("a", 0), event("b", 500, "drag_start")};
    // "a" goes because its event is a single click, and "c" goes although its pin is a drag, since
    // no event vouches for it. The zoom of "a" stays: only pins are filtered.
    const auto drags = EditorStage::showingMarkers(picture, events, ClickKindFilter::drag, MarkerLegend::all());
    ASSERT_EQ(drags.markers.size(), 1u);
    EXPECT_EQ(drags.markers[0].id, "b");
    EXPECT_EQ(drags.zooms, picture.zooms);
    // With nothing filtered the picture comes back unchanged, even with the pin that has no event.
    EXPECT_EQ(EditorStage::showingMarkers(picture, events, ClickKindFilter::all, MarkerLegend::all()), picture);
    EXPECT_TRUE(EditorStage::showingMarkers(picture, events, ClickKindFilter::all, MarkerLegend{false, false, false}).markers.empty());
}

TEST(MarkerSteps, StepsByTimeThenIdAndNeverToTheStart)
{
    // The list is deliberately out of time order, and the index returned refers to this list, not
    // to a sorted copy.
    const std::vector<ClickEvent> events = {event("c3", 3000), event("k", 2500, "key"), event("c1", 1000), event("c2", 2000)};
    const auto step = [&](std::uint64_t time, bool next) {
        const auto found = TakeEditor::stepIndex(events, time, next, std::nullopt, ClickKindFilter::all, MarkerLegend::all());
        return found ? events[*found].id : std::string("none");
    };
    // The key event at 2500 is passed over even with every kind shown, so the step from 2000 lands
    // on 3000. Keys can be a starting time but not a stop.
    EXPECT_EQ(step(2000, true), "c3");
    EXPECT_EQ(step(2000, false), "c1");
    EXPECT_EQ(step(2500, true), "c3");
    EXPECT_EQ(step(2500, false), "c2");
    // Stepping does not wrap around at either end.
    EXPECT_EQ(step(3000, true), "none");
    EXPECT_EQ(step(1000, false), "none");

    // Two events share 500 ms, so the id breaks the tie. Ids compare as text, which puts
    // "click-10" before "click-2".
    const std::vector<ClickEvent> twins = {event("click-2", 500), event("click-10", 500), event("drag", 600, "drag_end"),
        event("dbl", 700, "double")};
    // Time alone could not tell the twins apart; passing the current id lets the step move from
    // "click-10" to "click-2", index 0, at the same time.
    const auto from = TakeEditor::stepIndex(twins, 500, true, std::string("click-10"), ClickKindFilter::all, MarkerLegend::all());
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(TakeEditor::stepIndex(twins, 500, true, std::string("click-10"), ClickKindFilter::doubleClick, MarkerLegend::all()), 3u);
    // With drags hidden by the legend, the "drag_end" at 600 is skipped and the double click at
    // 700 is next.
    EXPECT_EQ(TakeEditor::stepIndex(twins, 550, true, std::nullopt, ClickKindFilter::all, MarkerLegend{true, false, true}), 3u);
    EXPECT_EQ(TakeEditor::stepIndex(twins, 500, true, std::string("click-2"), ClickKindFilter::single, MarkerLegend::all()), std::nullopt);
    // The id is trimmed before the lookup, and the place counts in step order: "click-10" is
    // first, so "click-2" is second.
    EXPECT_EQ(TakeEditor::stepPlace(twins, " click-2 ", ClickKindFilter::all, MarkerLegend::all()), "Click 2 of 4");
    EXPECT_EQ(TakeEditor::stepPlace(twins, "dbl", ClickKindFilter::single, MarkerLegend::all()), std::nullopt);
}

TEST(MarkerSteps, SeeksOnATakesFile)
{
    const auto movie = TestHome::path() / "take.mp4";
    // The movie's content is plain text, so seeking here depends on the file being present and on
    // its timeline, not on readable video.
    writeText(movie, "movie");
    auto document = TimelineDocument::quick(movie.string(), 5000, TranscriptStatus::unavailable());
    document.events = {event("a", 1000), event("b", 2000)};
    writeText(TakePaths::sibling(movie, "timeline.json"), document.json().dump());
    const auto seek = [&](const std::string& direction, std::uint64_t time) {
        return TakeEditor::seekClick(movie, time, direction, std::nullopt, ClickKindFilter::all, MarkerLegend::all(), FileManager::standard());
    };
    // The direction is trimmed and its case ignored.
    EXPECT_EQ(seek(" Next ", 1000).id, "b");
    EXPECT_THAT([&] { (void)seek("forward", 0); }, ThrowsError<EditorError>("click is next or prev"));
    // Where stepIndex returns nothing, seekClick throws, with a message for each direction.
    EXPECT_THAT([&] { (void)seek("next", 2000); }, ThrowsError<EditorError>("no next click"));
    EXPECT_THAT([&] { (void)seek("prev", 1000); }, ThrowsError<EditorError>("no previous click"));
    EXPECT_THAT([&] {
        (void)TakeEditor::seekClick(TestHome::path() / "gone.mp4", 0, "next", std::nullopt, ClickKindFilter::all,
            MarkerLegend::all(), FileManager::standard());
    }, ThrowsError<EditorError>("that take is not on disk"));
}

} // namespace
} // namespace ostrel
