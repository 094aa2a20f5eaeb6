/*
 * Edits the zooms on a take's recorded clicks and checks each layer that does so. The
 * ClickZoomList tests work on plain event vectors. The ClickZoomFile and MotionEdits tests go
 * through a take on disk, where timeline.json holds the clicks and a motion file beside it has to
 * agree with them, so a failed second write must undo the first. The draft and history tests cover
 * the inspector's text fields and the undo stack, which are values that return changed copies.
 */
#include "Editor/ClickZoom.hpp"
#include "Editor/ClickZoomDraft.hpp"
#include "Editor/ClickZoomHistory.hpp"
#include "Editor/MotionEdits.hpp"
#include "Editor/MotionFiles.hpp"
#include "Support/EditorError.hpp"
#include "Takes/TakePaths.hpp"
#include "Takes/TimelineDocument.hpp"
#include "Support/FakeFileManager.hpp"
#include "Support/FileManager.hpp"

#include "ErrorMatchers.hpp"
#include "TestHome.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <limits>

namespace fs = std::filesystem;

namespace ostrel {
namespace {

using testing::readText;
using testing::TestHome;
using testing::ThrowsError;
using testing::writeText;

ClickEvent click(std::string id, std::uint64_t timeMs, std::string kind = "single", std::optional<ZoomEdit> zoom = std::nullopt)
{
    return {std::move(id), timeMs, 100, 200, 1, 0, std::move(kind), std::nullopt, std::move(zoom)};
}

fs::path takeWith(const std::vector<ClickEvent>& events)
{
    const auto movie = TestHome::path() / "takes/take-2025-03-04-0915.mp4";
    writeText(movie, "movie");
    auto document = TimelineDocument::quick(movie.string(), 10000, TranscriptStatus::unavailable());
    document.events = events;
    writeText(TakePaths::sibling(movie, "timeline.json"), document.json().dump(2));
    return movie;
}

fs::path timelineOf(const fs::path& movie)
{
    return TakePaths::sibling(movie, "timeline.json");
}

// Stands for an argument left out. applyZoom takes the id, the time, the magnitude, the duration
// and the easing in that order, each of them optional.
const auto noValue = std::nullopt;

// Lets the document be written once and refuses the write that would put it back.
class SecondTimelineWriteFails final : public FakeFileManager {
public:
    void writeFile(const fs::path& path, std::string_view bytes, std::optional<fs::perms> mode) override
    {
        // The counter moves only for paths that contain "timeline", because the first operand
        // short-circuits. The throw comes before the base call, so the refused write leaves the
        // file alone, and other paths still meet the failures set with fail().
        if (path.string().find("timeline") != std::string::npos && ++m_timelineWrites == 2)
            throw fs::filesystem_error("disk full", path, std::make_error_code(std::errc::no_space_on_device));
        FakeFileManager::writeFile(path, bytes, mode);
    }

private:
    int m_timelineWrites = 0;
};

TEST(ClickZoomList, FindsTheMarkerByIdOrWithinHalfASecond)
{
    std::vector<ClickEvent> events = {click("a", 1000), click("b", 2000)};
    // 1500 lies exactly 500 ms from both clicks, so the limit is inclusive and the earlier click
    // wins the tie.
    TakeEditor::applyZoom(events, noValue, 1500, noValue, noValue, noValue);
    EXPECT_TRUE(events[0].zoom && !events[1].zoom);

    // The key marker is nearer to 2000, at 300 ms against 500 ms, but a search by time passes over
    // keys. At 2001 the click is 501 ms away and nothing is left to match.
    std::vector<ClickEvent> single = {click("k", 1700, "key"), click("c", 1500)};
    TakeEditor::applyZoom(single, noValue, 2000, noValue, noValue, noValue);
    EXPECT_TRUE(single[1].zoom);
    EXPECT_THAT([&] { TakeEditor::applyZoom(single, noValue, 2001, noValue, noValue, noValue); },
        ThrowsError<EditorError>("no click within 500 ms of 2001"));
    // A blank id counts as no id, and with no time either there is nothing to search by.
    EXPECT_THAT([&] { TakeEditor::applyZoom(single, std::string(" "), noValue, noValue, noValue, noValue); },
        ThrowsError<EditorError>("name the click with an id or a time"));
    EXPECT_THAT([&] { TakeEditor::removeZoom(single, std::string(" zz "), noValue); }, ThrowsError<EditorError>("no click named zz"));
    // Naming a key by its id does find it, so the refusal here is about its kind and not about a
    // failed search.
    EXPECT_THAT([&] { TakeEditor::applyZoom(single, std::string("k"), noValue, noValue, noValue, noValue); },
        ThrowsError<EditorError>("a key marker cannot zoom"));
}

TEST(ClickZoomList, ApplyClampsItsValuesAndNeverKeepsTheOldOnes)
{
    // The click starts with a zoom that differs from every expected result, so a value carried
    // over from it would show. Magnitude is held to 0.05 through 1.0 and duration to 80 through
    // 8000 ms. In the last row nothing is passed, and the defaults of 1.0, 800 and ease-in-out
    // apply instead of the old 0.5, 1200 and linear.
    std::vector<ClickEvent> events = {click("a", 0, "single", ZoomEdit{0.5, 1200, "linear"})};
    const std::vector<std::tuple<std::optional<double>, std::optional<std::uint64_t>, std::optional<std::string>, ZoomEdit>> cases = {
        {3.0, 20, std::string(" Ease_In "), {1.0, 80, "ease-in"}},
        {0.0, 20000, std::string(""), {0.05, 8000, "ease-in-out"}},
        {std::nullopt, std::nullopt, std::nullopt, {1.0, 800, "ease-in-out"}},
    };
    for (const auto& [magnitude, duration, easing, expected] : cases) {
        TakeEditor::applyZoom(events, std::string("a"), noValue, magnitude, duration, easing);
        EXPECT_EQ(events[0].zoom, expected);
    }
    // Infinity is refused and not clamped to 1.0, unlike the finite 3.0 above.
    EXPECT_THAT([&] { TakeEditor::applyZoom(events, std::string("a"), noValue, std::numeric_limits<double>::infinity(), noValue, noValue); },
        ThrowsError<EditorError>("magnitude has to be a number"));
    EXPECT_THAT([] { (void)TakeEditor::normalizeEasing("bounce"); },
        ThrowsError<EditorError>("unknown easing bounce. Use linear, ease-in, ease-out, or ease-in-out."));
}

TEST(ClickZoomList, ToggleTakesTheNearestClickAndTiesByTimeThenId)
{
    // The later click is listed first, so a search that kept the first of two equal distances
    // would pick b. Both are 500 ms from 1500 and the earlier time decides. The second toggle must
    // land on the same click to take its zoom off again.
    std::vector<ClickEvent> events = {click("b", 2000), click("a", 1000)};
    TakeEditor::toggleNearest(events, 1500);
    EXPECT_TRUE(events[1].zoom && !events[0].zoom);
    TakeEditor::toggleNearest(events, 1500);
    EXPECT_FALSE(events[1].zoom);
    // With equal times the smaller id decides, so m at index 1 comes before z.
    std::vector<ClickEvent> same = {click("z", 1000), click("m", 1000)};
    EXPECT_EQ(TakeEditor::nearestIndex(same, 0), 1u);
    // Keys are not clicks for this purpose, so a take that has only keys is treated like one with
    // none.
    std::vector<ClickEvent> keys = {click("k", 0, "key")};
    EXPECT_THAT([&] { TakeEditor::toggleNearest(keys, 0); }, ThrowsError<EditorError>("this take has no recorded clicks"));
}

TEST(ClickZoomList, PresetsAndKindsZoomOnlyWhatTheyName)
{
    // The kept zoom differs from the standard one, which shows whether a preset leaves an existing
    // zoom alone or writes over it.
    const auto kept = ZoomEdit{0.3, 300, "linear"};
    std::vector<ClickEvent> events = {click("s", 0, "single", kept), click("d", 1, "double"), click("c", 2, "click", kept),
        click("ds", 3, "drag_start"), click("de", 4, "drag_end", kept)};
    // The tutorial preset covers single and double clicks: s keeps its own zoom, d gets the
    // standard one, and the zooms on the other kinds are cleared. A preset can therefore remove
    // zooms as well as add them.
    TakeEditor::suggestZooms(events, "tutorial");
    EXPECT_EQ(events[0].zoom, kept);
    EXPECT_EQ(events[1].zoom, ZoomEdit::standard());
    EXPECT_FALSE(events[2].zoom || events[3].zoom || events[4].zoom);
    // The demo preset also covers drag starts. Case and surrounding spaces in the preset's name do
    // not matter.
    TakeEditor::suggestZooms(events, " Demo ");
    EXPECT_EQ(events[3].zoom, ZoomEdit::standard());
    TakeEditor::suggestZooms(events, "Talking-Head");
    EXPECT_TRUE(std::none_of(events.begin(), events.end(), [](const auto& event) { return event.zoom.has_value(); }));
    EXPECT_THAT([&] { TakeEditor::suggestZooms(events, "vlog"); }, ThrowsError<EditorError>("preset is tutorial, demo, or talking head"));

    // Naming one end of a drag zooms both its start and its end. The single click stays without a
    // zoom, which the preset before this had cleared.
    TakeEditor::zoomKind(events, "drag_end");
    EXPECT_TRUE(events[3].zoom && events[4].zoom && !events[0].zoom);
    std::vector<ClickEvent> singles = {click("s", 0)};
    // "Double-Click" is understood as the double kind and fails only because the take has none,
    // whereas "tap" is no known kind.
    EXPECT_THAT([&] { TakeEditor::zoomKind(singles, "Double-Click"); }, ThrowsError<EditorError>("no double clicks on this take"));
    EXPECT_THAT([&] { TakeEditor::zoomKind(singles, "tap"); }, ThrowsError<EditorError>("kind is single, double, or drag"));
}

TEST(ClickZoomList, SelectionsChangeNothingWhenOneIdIsRefused)
{
    std::vector<ClickEvent> events = {click("a", 0), click("b", 1, "single", ZoomEdit{0.4, 500, "linear"}), click("k", 2, "key")};
    const auto before = events;
    // The refused id comes last on purpose. Applying the ids one by one would already have zoomed
    // a by the time k is reached, so the whole selection has to be checked before the first
    // change.
    EXPECT_THAT([&] { TakeEditor::setSelectionZoom(events, {"a", "b", "k"}, true); }, ThrowsError<EditorError>("a key marker cannot zoom"));
    EXPECT_THAT([&] { TakeEditor::setSelectionZoom(events, {}, true); }, ThrowsError<EditorError>("select at least one marker"));
    EXPECT_THAT([&] { TakeEditor::setSelectionZoomLength(events, {"a"}, 900, "bounce"); },
        ThrowsError<EditorError>("unknown easing bounce. Use linear, ease-in, ease-out, or ease-in-out."));
    EXPECT_EQ(events, before);

    // Switching a selection on fills in the standard zoom only where there is none, so b keeps its
    // 0.4, 500 and linear.
    TakeEditor::setSelectionZoom(events, {"a", "b"}, true);
    EXPECT_EQ(events[0].zoom, ZoomEdit::standard());
    EXPECT_EQ(events[1].zoom, before[1].zoom);
    // With a's zoom off again, setting a length has to create one at magnitude 1.0, while b keeps
    // its 0.4. The 20 ms are raised to the 80 ms minimum for both.
    TakeEditor::setSelectionZoom(events, {"a"}, false);
    TakeEditor::setSelectionZoomLength(events, {"a", "b"}, 20, "ease_out");
    EXPECT_EQ(events[0].zoom, (ZoomEdit{1.0, 80, "ease-out"}));
    EXPECT_EQ(events[1].zoom, (ZoomEdit{0.4, 80, "ease-out"}));
}

TEST(ClickZoomFile, AnEditWritesTheDocumentAndKeepsTheMotionFileInStep)
{
    const auto movie = takeWith({click("a", 1000), click("b", 3000)});
    // An empty motion file is planted first, so the edit has something to bring up to date.
    // Afterwards it holds one instance for the zoomed click and a beat for each of the two clicks.
    MotionSpec{}.write(MotionFiles::sidecar(movie), FileManager::standard());
    const auto write = TakeEditor::editZoom(movie, "apply", std::string("b"), noValue, 0.5, 1200, std::string("linear"),
        FileManager::standard());
    EXPECT_FALSE(write.previous[1].zoom);
    EXPECT_EQ(TakeEditor::recordedClicks(movie, FileManager::standard()), write.saved);
    const auto motion = MotionSpec::load(MotionFiles::sidecar(movie), FileManager::standard());
    ASSERT_TRUE(motion);
    EXPECT_EQ(motion->instances.at(0).id, "click-zoom-b");
    EXPECT_EQ(motion->beats.size(), 2u);

    // Removing a zoom that is not there is no error: previous and saved come back equal and the
    // file keeps its bytes.
    const auto bytes = readText(timelineOf(movie));
    const auto unchanged = TakeEditor::editZoom(movie, "remove", std::string("a"), noValue, noValue, noValue, noValue,
        FileManager::standard());
    EXPECT_EQ(unchanged.previous, unchanged.saved);
    EXPECT_EQ(readText(timelineOf(movie)), bytes);
    // The edit's name is matched exactly, so a capital letter is enough to refuse it, unlike
    // preset names.
    EXPECT_THAT([&] { TakeEditor::editZoom(movie, "Apply", std::string("a"), noValue, noValue, noValue, noValue, FileManager::standard()); },
        ThrowsError<EditorError>("unknown zoom edit Apply. Use apply or remove."));
    // This call toggles: b had a zoom from the first edit and returns none, a had none and returns
    // its new one. The id is trimmed.
    EXPECT_EQ(TakeEditor::zoomOnThisClick(movie, "b", FileManager::standard()), std::nullopt);
    EXPECT_TRUE(TakeEditor::zoomOnThisClick(movie, " a ", FileManager::standard()));
}

TEST(ClickZoomFile, AMotionFileThatCannotBeWrittenPutsTheDocumentBack)
{
    const auto movie = takeWith({click("a", 1000)});
    MotionSpec{}.write(MotionFiles::sidecar(movie), FileManager::standard());
    const auto bytes = readText(timelineOf(movie));
    // The timeline is written first and the motion file second. When the second write fails, the
    // old timeline is written back and the original error reaches the caller.
    FakeFileManager failing;
    failing.fail(FileOperation::write, "motion", -1);
    EXPECT_THROW(TakeEditor::toggleZoom(movie, 1000, failing), fs::filesystem_error);
    EXPECT_EQ(readText(timelineOf(movie)), bytes);


    // Here the write that puts the timeline back fails as well. The two files may now disagree, so
    // the caller gets an EditorError saying so instead of the plain file error.
    SecondTimelineWriteFails stuck;
    stuck.fail(FileOperation::write, "motion", -1);
    EXPECT_THAT([&] { TakeEditor::toggleZoom(movie, 1000, stuck); },
        ThrowsError<EditorError>("the motion file could not be written, and the timeline could not be put back"));
}

TEST(ClickZoomFile, RefusesMissingTakesAndClicklessDocuments)
{
    const auto gone = TestHome::path() / "gone.mp4";
    EXPECT_THAT([&] { TakeEditor::toggleZoom(gone, 0, FileManager::standard()); }, ThrowsError<EditorError>("that take is not on disk"));
    const auto movie = takeWith({});
    EXPECT_THAT([&] { TakeEditor::toggleZoom(movie, 0, FileManager::standard()); },
        ThrowsError<EditorError>("this take has no recorded clicks"));
    // Restoring clicks is how undo writes a whole list back, so it accepts a take that has no
    // clicks and also an empty list. Toggling on the same take was refused above.
    EXPECT_EQ(TakeEditor::restoreClicks(movie, {click("x", 5)}, FileManager::standard()).size(), 1u);
    EXPECT_TRUE(TakeEditor::restoreClicks(movie, {}, FileManager::standard()).empty());
    EXPECT_TRUE(TakeEditor::recordedClicks(movie, FileManager::standard()).empty());
    // A timeline that cannot be parsed is reported in the same words as one without clicks.
    writeText(timelineOf(movie), "{");
    EXPECT_THAT([&] { TakeEditor::restoreClicks(movie, {}, FileManager::standard()); },
        ThrowsError<EditorError>("this take has no recorded clicks"));
}

TEST(MotionEdits, PlacingCreatesTheFileAndItsUndoDeletesIt)
{
    const auto movie = takeWith({click("a", 1000), click("b", 3000)});
    // The preset name is normalized, so Lower_Third is stored as lower-third. With no motion file
    // before, the result has no earlier spec and says that this call created the file. Undo needs
    // both facts.
    const auto placed = TakeEditor::applyMotion(movie, "Lower_Third", "b", FileManager::standard());
    EXPECT_TRUE(placed.createdSidecar);
    EXPECT_FALSE(placed.earlier);
    // The summary has an entry for each click, with "none" for a, while the picture holds only the
    // one preset that was placed.
    EXPECT_EQ(TakeEditor::motionSummary(movie, FileManager::standard()), "single none · single lower-third");
    EXPECT_EQ(TakeEditor::motionPicture(movie, FileManager::standard()).size(), 1u);

    const auto again = TakeEditor::applyMotion(movie, "pan", "a", FileManager::standard());
    EXPECT_EQ(again.earlier, placed.spec);
    // There was an earlier spec this time, so undoing writes it back and the file stays.
    TakeEditor::restoreMotion(movie, again.earlier, again.createdSidecar, FileManager::standard());
    EXPECT_EQ(MotionSpec::load(MotionFiles::sidecar(movie), FileManager::standard()), placed.spec);

    // No earlier spec together with a file this edit created means that undoing deletes it.
    // Running the same undo when the file is already gone does nothing and does not throw.
    TakeEditor::restoreMotion(movie, placed.earlier, placed.createdSidecar, FileManager::standard());
    EXPECT_FALSE(fs::exists(MotionFiles::sidecar(movie)));
    EXPECT_NO_THROW(TakeEditor::restoreMotion(movie, std::nullopt, true, FileManager::standard()));
}

TEST(MotionEdits, AClickZoomPresetIsTheClicksOwnZoomAndIsPutBackWithTheFile)
{
    const auto movie = takeWith({click("a", 1000)});
    const auto bytes = readText(timelineOf(movie));
    // The zoom preset changes the click in timeline.json as well as the motion file, so it needs
    // the same way back as a zoom edit when the motion write fails.
    FakeFileManager failing;
    failing.fail(FileOperation::write, "motion", -1);
    EXPECT_THROW(TakeEditor::applyMotion(movie, "zoom", "a", failing), fs::filesystem_error);
    EXPECT_EQ(readText(timelineOf(movie)), bytes);

    const auto zoomed = TakeEditor::applyMotion(movie, "zoom", "a", FileManager::standard());
    EXPECT_EQ(zoomed.saved.at(0).zoom, ZoomEdit::standard());
    EXPECT_EQ(TakeEditor::recordedClicks(movie, FileManager::standard()), zoomed.saved);
    // The zoom belongs to the click and does not count as a motion preset, so there is nothing
    // here for removeMotion to take off.
    EXPECT_THAT([&] { TakeEditor::removeMotion(movie, "a", FileManager::standard()); },
        ThrowsError<EditorError>("that click has no motion preset"));
}

TEST(MotionEdits, RemovingTakesOffEveryPresetButTheZoomAndADamagedFileStopsEdits)
{
    // A key marker cannot zoom but can carry other motion presets, two of them here, and a single
    // removal takes off both.
    const auto movie = takeWith({click("a", 1000, "key")});
    TakeEditor::applyMotion(movie, "callout", "a", FileManager::standard());
    TakeEditor::applyMotion(movie, "headline", "a", FileManager::standard());
    EXPECT_THAT([&] { TakeEditor::removeMotion(movie, " ", FileManager::standard()); }, ThrowsError<EditorError>("name one marker"));
    EXPECT_THAT([&] { TakeEditor::removeMotion(movie, "q", FileManager::standard()); }, ThrowsError<EditorError>("no marker q"));
    const auto removed = TakeEditor::removeMotion(movie, "a", FileManager::standard());
    EXPECT_TRUE(removed.spec.instances.empty());
    EXPECT_FALSE(removed.createdSidecar);

    // Reading the summary of a damaged motion file does not throw, but an edit does, before it
    // could write over the bytes.
    writeText(MotionFiles::sidecar(movie), "{");
    EXPECT_EQ(TakeEditor::motionSummary(movie, FileManager::standard()), "");
    EXPECT_THAT([&] { TakeEditor::applyMotion(movie, "pan", "a", FileManager::standard()); },
        ThrowsError<EditorError>("the motion file beside this take could not be read"));
    EXPECT_EQ(readText(MotionFiles::sidecar(movie)), "{");
}

TEST(ClickZoomDraft, ShowsAndReadsTheInspectorTexts)
{
    // A click with a zoom fills the fields from it; one without shows the defaults an apply would
    // use. Numbers appear without trailing zeros, so 1.0 reads as 1.
    const auto zoomed = click("c", 1200, "double", ZoomEdit{0.5, 1200, "ease-out"});
    EXPECT_EQ(ClickZoomDraft::from(zoomed), (ClickZoomDraft{"c", "0.5", "1200", "ease-out"}));
    EXPECT_EQ(ClickZoomDraft::from(click("d", 0)), (ClickZoomDraft{"d", "1", "800", "ease-in-out"}));
    EXPECT_EQ(ClickZoomDraft::text(1.0), "1");
    EXPECT_EQ(ClickZoomDraft::text(0.25), "0.25");
    EXPECT_EQ(ClickZoomDraft::row(click("k", 40, "key")), "k Key 40 ms");
    EXPECT_EQ(ClickZoomDraft::row(zoomed), "c double 1200 ms · zoom 0.5 · 1200 ms · ease-out");

    EXPECT_EQ((ClickZoomDraft{"c", " 0.7 ", "900", "Ease_In"}.parsed()), (ClickZoomDraft::Apply{0.7, 900, "ease-in"}));
    // A floating-point parser can accept "inf", so the value has to be checked for being finite as
    // well as for being readable.
    for (const auto* magnitude : {"inf", "abc", ""}) {
        SCOPED_TRACE(magnitude);
        const ClickZoomDraft draft{"c", magnitude, "900", ""};
        EXPECT_THAT([&] { (void)draft.parsed(); }, ThrowsError<EditorError>("magnitude has to be a number"));
    }
    // A duration is a whole number of milliseconds, so neither a sign nor a fraction is accepted.
    for (const auto* duration : {"-5", "12.5", ""}) {
        SCOPED_TRACE(duration);
        const ClickZoomDraft draft{"c", "1", duration, ""};
        EXPECT_THAT([&] { (void)draft.lengthAndEase(); }, ThrowsError<EditorError>("duration has to be a number"));
    }
    // Setting only the length ignores the magnitude field, here an unreadable "x", and hands the
    // easing on as typed. setSelectionZoomLength is the one that refuses "bounce".
    EXPECT_EQ((ClickZoomDraft{"c", "x", "900", "bounce"}.lengthAndEase()), (ClickZoomDraft::Length{900, "bounce"}));

    const ClickZoomDraft typed{"c", "0.9", "100", "linear"};
    // Typed text survives while the draft's click is not in the list. Once a click with that id is
    // found, its recorded values replace what was typed, so 0.9 and 100 become 0.5 and 1200.
    EXPECT_EQ(typed.reconciled({click("other", 0)}), typed);
    EXPECT_EQ(typed.reconciled({zoomed}), ClickZoomDraft::from(zoomed));
    // The two paths are the take before and after: the draft lasts while they are the same and is
    // emptied when they differ.
    EXPECT_EQ(typed.kept("/a.mp4", "/a.mp4"), typed);
    EXPECT_EQ(typed.kept("/a.mp4", "/b.mp4"), ClickZoomDraft::empty());
}

TEST(ClickZoomHistory, StartsOverForAnotherTakeAndPopsStepByStep)
{
    const std::vector<ClickEvent> first = {click("a", 1)};
    // Each step stores the clicks and what to do about the motion file, in two lists that grow
    // together. clicksOnly marks a step that leaves the motion file out.
    auto history = ClickZoomHistory::empty().remembering(first, "/a.mp4", MotionUndo::clicksOnly());
    history = history.remembering({}, "/a.mp4", MotionUndo{MotionSpec{}, false});
    EXPECT_EQ(history.stack.size(), 2u);
    EXPECT_TRUE(history.motion.back().restoresSpec());
    EXPECT_FALSE(MotionUndo::clicksOnly().restoresSpec());

    // Remembering a step for another take starts a new stack of one. history itself is not changed
    // by this, which the calls below rely on.
    const auto other = history.remembering(first, "/b.mp4", MotionUndo::clicksOnly());
    EXPECT_EQ(other.stack.size(), 1u);
    EXPECT_EQ(history.kept("/b.mp4"), (ClickZoomHistory{"/b.mp4", {}, {}}));

    // The step popped last was an empty click list, which is a real state to restore and not the
    // same as having nothing to pop. Popping an empty history gives neither events nor motion.
    const auto popped = history.popped();
    EXPECT_EQ(popped.history.stack, std::vector<std::vector<ClickEvent>>{first});
    EXPECT_EQ(popped.events, std::vector<ClickEvent>{});
    const auto nothing = ClickZoomHistory::empty().popped();
    EXPECT_EQ(nothing.history, ClickZoomHistory::empty());
    EXPECT_FALSE(nothing.events || nothing.motion);
}

} // namespace
} // namespace ostrel
