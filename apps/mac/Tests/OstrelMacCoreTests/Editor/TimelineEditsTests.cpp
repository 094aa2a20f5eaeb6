/*
 * Applies single edit commands to a timeline and an editor document in memory and compares the
 * result, with no files involved. A command names an action and carries optional fields, and
 * TakeEditor::apply changes both objects in place or throws an EditorError whose text is checked
 * word for word. The two objects belong together: the timeline holds clips, tracks and bubbles,
 * while the document holds the trash, the hidden tracks and the playhead. Several tests run many
 * commands on the same pair, so a later expectation can depend on an earlier edit.
 */
#include "Editor/TimelineEdits.hpp"
#include "Support/EditorError.hpp"

#include "ErrorMatchers.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::ThrowsError;

// A take of 10 s with three tracks. The length is the limit that clips and the playhead are held
// to, and the number of tracks decides the id of an added source.
TimelineDocument take(std::vector<TimelineClip> clips = {TimelineClip::full(10000)})
{
    auto timeline = TimelineDocument::quick("/t/take.mp4", 10000, TranscriptStatus::unavailable());
    timeline.tracks = {{"video", "Video", "video", "/t/take.mp4"}, {"audio", "Audio", "audio", "/t/take.mp4"},
        {"input", "Inputs", "input", ""}};
    timeline.clips = std::move(clips);
    return timeline;
}

// The other fields stay at their defaults, so a test sets just what it needs and can leave one out
// to provoke the refusal.
EditorCommand command(std::string action)
{
    EditorCommand result;
    result.action = std::move(action);
    return result;
}

EditorCommand trim(std::string clip, std::uint64_t start, std::uint64_t end)
{
    auto result = command("trim");
    result.clipId = std::move(clip);
    result.startMs = start;
    result.endMs = end;
    return result;
}

EditorCommand split(std::uint64_t at)
{
    auto result = command("split");
    result.atMs = at;
    return result;
}

// A clean cut that is already in force, with one range covering the whole span.
CleanCutSpan applied(std::string id, std::uint64_t start, std::uint64_t end)
{
    return {std::move(id), CleanCutSpan::Kind::silence, start, end, "Silence", CleanCutSpan::State::applied, {{"clip-1", start, end}}};
}

TEST(TimelineEdits, SplittingNamesTheNewClipAfterEveryIdInUseAndRemembersTheJoint)
{
    auto timeline = take();
    EditorDoc doc;
    // clip-2 is in the trash, not on the timeline, and its id must still not be given out again;
    // the new clip therefore becomes clip-3. The left half keeps the old id.
    doc.removed = {{"clip-2", 0, 10}};
    TakeEditor::apply(timeline, doc, split(4000));
    EXPECT_EQ(timeline.clips, (std::vector<TimelineClip>{{"clip-1", 0, 4000}, {"clip-3", 4000, 10000}}));
    EXPECT_EQ(doc.playheadMs, 4000u);
    // The joint is remembered so that later edits do not merge the two halves again.
    EXPECT_TRUE(timeline.manualBoundaries.contains(4000));
    // Each of these times is the edge of a clip, 4000 since the split above. Splitting there would
    // make a clip of no length.
    for (const std::uint64_t edge : {0, 4000, 10000}) {
        EXPECT_THAT([&] { TakeEditor::apply(timeline, doc, split(edge)); }, ThrowsError<EditorError>("the playhead is not inside a clip"));
    }
    EXPECT_THAT([&] { TakeEditor::apply(timeline, doc, command("split")); },
        ThrowsError<EditorError>("split needs a time in milliseconds"));
}

TEST(TimelineEdits, TrimJoinsTouchingClipsExceptAtTheUsersOwnSplit)
{
    auto timeline = take({{"clip-1", 0, 4000}, {"clip-2", 4000, 10000}});
    EditorDoc doc;
    // Any trim also joins clips that touch. clip-1 ends at 4000 where clip-2 starts, so they
    // become one clip from 0 to 9000 under the first id.
    TakeEditor::apply(timeline, doc, trim("clip-2", 4000, 9000));
    EXPECT_EQ(timeline.clips, (std::vector<TimelineClip>{{"clip-1", 0, 9000}}));

    auto splitTake = take();
    TakeEditor::apply(splitTake, doc, split(5000));
    // These clips touch at 5000 as well, but that joint came from a split command, so both clips
    // stay. The trim range follows the first clip, 1000 to 5000.
    TakeEditor::apply(splitTake, doc, trim("clip-1", 1000, 5000));
    EXPECT_EQ(splitTake.clips, (std::vector<TimelineClip>{{"clip-1", 1000, 5000}, {"clip-2", 5000, 10000}}));
    EXPECT_EQ(splitTake.trimStartMs, 1000u);
    EXPECT_EQ(splitTake.trimEndMs, 5000u);
}

TEST(TimelineEdits, TrimRefusalsLeaveTheClipsAsTheyWere)
{
    auto timeline = take({{"clip-1", 0, 4000}, {"clip-2", 6000, 10000}});
    EditorDoc doc;
    // All cases share one timeline, so a refusal that had already changed something would show up
    // against this copy.
    const auto before = timeline;
    auto noStart = trim("clip-1", 0, 1000);
    // The helper sets both times, so the missing one has to be cleared by hand.
    noStart.startMs.reset();
    auto noEnd = trim("clip-1", 0, 1000);
    noEnd.endMs.reset();
    const struct {
        EditorCommand command;
        const char* refusal;
    } cases[] = {
        {noStart, "trim needs a start"},
        {noEnd, "trim needs an end"},
        {trim(" clip-9 ", 0, 100), "that clip is not on the timeline (clip-9)"},
        {trim("clip-2", 6000, 10001), "a clip cannot run past the end of the take (10000 ms)"},
        {trim("", 500, 500), "a clip has to end after it starts"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.refusal);
        EXPECT_THAT([&] { TakeEditor::apply(timeline, doc, item.command); }, ThrowsError<EditorError>(item.refusal));
        EXPECT_EQ(timeline, before);
    }
    TakeEditor::apply(timeline, doc, trim("", 200, 3000));
    EXPECT_EQ(timeline.clips.front(), (TimelineClip{"clip-1", 200, 3000})) << "no id trims the first clip";
}

TEST(TimelineEdits, TrashingMovesAClipToTheTrashAndCutsItOutOfAppliedCleanCuts)
{
    auto timeline = take({{"clip-1", 0, 3000}, {"clip-2", 3000, 6000}, {"clip-3", 6000, 10000}});
    // Trashing clip-2 removes 3000 to 6000. The first cut lies wholly inside and has no range
    // left, so it turns to restored; the second, 5500 to 7000, keeps the part from 6000 to 7000.
    timeline.cleanCuts = {applied("inside", 4000, 5000), applied("across", 5500, 7000)};
    EditorDoc doc;
    // An older entry in the trash shows that the new one is added at the end and does not replace
    // it.
    doc.removed = {{"clip-0", 0, 1}};
    auto trash = command("trash");
    trash.clipId = " clip-2 ";
    TakeEditor::apply(timeline, doc, trash);
    EXPECT_EQ(timeline.clips, (std::vector<TimelineClip>{{"clip-1", 0, 3000}, {"clip-3", 6000, 10000}}));
    EXPECT_EQ(doc.removed.back(), (TimelineClip{"clip-2", 3000, 6000}));
    EXPECT_EQ(timeline.cleanCuts[0].state, CleanCutSpan::State::restored);
    EXPECT_EQ(timeline.cleanCuts[1].ranges, (std::vector<TimelineClip>{{"clip-1", 6000, 7000}}));

    // The only clip cannot be trashed, because an edit must keep at least one.
    auto single = take();
    trash.clipId = "clip-1";
    EXPECT_THAT([&] { TakeEditor::apply(single, doc, trash); }, ThrowsError<EditorError>("the edit needs at least one clip"));
}

TEST(TimelineEdits, HideShowAndAddFindAndNameTracks)
{
    auto timeline = take();
    EditorDoc doc;
    auto hide = command("hide");
    // A track is found by its name in any letter case, and the document stores its id: "inputs"
    // matches the label Inputs and is kept as input.
    hide.track = "VIDEO";
    TakeEditor::apply(timeline, doc, hide);
    // Hiding a track twice must leave a single entry.
    TakeEditor::apply(timeline, doc, hide);
    hide.track = "inputs";
    TakeEditor::apply(timeline, doc, hide);
    EXPECT_EQ(doc.hidden, (std::vector<std::string>{"video", "input"}));
    // A duplicate put in by hand, as a file might contain: show has to remove each copy, or the
    // track would stay hidden.
    doc.hidden.push_back("video");
    auto show = command("show");
    show.track = "Video";
    TakeEditor::apply(timeline, doc, show);
    EXPECT_EQ(doc.hidden, std::vector<std::string>{"input"});
    show.track = " Screen ";
    EXPECT_THAT([&] { TakeEditor::apply(timeline, doc, show); }, ThrowsError<EditorError>("that track is not on the timeline (Screen)"));
    show.track = " ";
    EXPECT_THAT([&] { TakeEditor::apply(timeline, doc, show); }, ThrowsError<EditorError>("name the track"));

    // Kind, label and source are stripped of spaces and the kind is lowercased. With three tracks
    // present the new one gets the id src-4.
    auto add = command("add");
    add.kind = " Audio ";
    add.label = " Mic ";
    add.source = " /t/mic.m4a ";
    TakeEditor::apply(timeline, doc, add);
    EXPECT_EQ(timeline.tracks.back(), (TimelineTrack{"src-4", "Mic", "audio", "/t/mic.m4a"}));
    add.kind = "camera";
    EXPECT_THAT([&] { TakeEditor::apply(timeline, doc, add); }, ThrowsError<EditorError>("a source is video, audio, or input"));
    add.kind = "video";
    add.label = "";
    EXPECT_THAT([&] { TakeEditor::apply(timeline, doc, add); }, ThrowsError<EditorError>("a source needs a label"));
}

TEST(TimelineEdits, TheBubbleMovesWithinThePictureAndIsMadeWhenThereIsNone)
{
    auto timeline = take();
    EditorDoc doc;
    auto bubble = command("bubble");
    // Positions are fractions of the picture, so 1.5 is held to 1 and -2 to 0. The time of 20000
    // ms is likewise held to the 10000 ms of the take.
    bubble.x = 1.5;
    bubble.y = -2;
    bubble.atMs = 20000;
    TakeEditor::apply(timeline, doc, bubble);
    EXPECT_EQ(doc.playheadMs, 10000u) << "the playhead stops at the end of the take";
    ASSERT_EQ(timeline.bubbles.size(), 1u);
    // With no bubble to move, one is made that covers the whole take.
    EXPECT_EQ(timeline.bubbles[0],
        (BubbleSegment{"bubble-1", 0, 10000, 1.0, 0.0, 0.22, "widescreen", false, false, false, ShapeLook{}}));

    timeline.bubbles.push_back({"bubble-2", 5000, 10000, 0.1, 0.1, 0.22, "round", false, false, false, ShapeLook{}});
    timeline.bubbles[0].endMs = 5000;
    // The first bubble now ends at 5000, so a playhead at 6000 lies in the second, and that is the
    // one that has to move.
    bubble.playheadMs = 6000;
    bubble.x = 0.25;
    bubble.y = 0.75;
    TakeEditor::apply(timeline, doc, bubble);
    EXPECT_EQ(timeline.bubbles[1].x, 0.25);
    EXPECT_EQ(timeline.bubbles[1].y, 0.75);
    // A missing coordinate is refused, although one out of range was merely held to the picture.
    bubble.x.reset();
    EXPECT_THAT([&] { TakeEditor::apply(timeline, doc, bubble); },
        ThrowsError<EditorError>("move bubble needs an x and a y from 0 to 1"));
    EXPECT_THAT([&] { TakeEditor::apply(timeline, doc, command("Zoom")); }, ThrowsError<EditorError>("unknown edit action: Zoom"));
}

TEST(TimelineEdits, ApplyClipsChecksEveryClipAndTrimsToTheFirst)
{
    auto timeline = take();
    // The clips keep the order given, even out of time order and overlapping. The trim range
    // follows the first in the list, 6000 to 9000, and not the earliest.
    TakeEditor::applyClips(timeline, {{"clip-2", 6000, 9000}, {"clip-1", 0, 10000}});
    EXPECT_EQ(timeline.trimStartMs, 6000u);
    EXPECT_EQ(timeline.trimEndMs, 9000u);
    EXPECT_THAT([&] { TakeEditor::applyClips(timeline, {}); }, ThrowsError<EditorError>("the edit needs at least one clip"));
    EXPECT_THAT([&] { TakeEditor::applyClips(timeline, {{" ", 0, 10}}); }, ThrowsError<EditorError>("a clip needs an id"));
    EXPECT_TRUE(TakeEditor::uniqueClipId({}).starts_with("clip-"));
    // The prefix has 5 characters and 36 follow, so these ids differ from the short numbered ones
    // that a split gives.
    EXPECT_EQ(TakeEditor::uniqueClipId({}).size(), 41u);
}

} // namespace
} // namespace ostrel
