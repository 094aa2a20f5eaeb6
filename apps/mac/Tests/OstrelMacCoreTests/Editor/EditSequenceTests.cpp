/*
 * Checks how an edit of several takes is read, timed, changed and kept up with moved files,
 * without real movies. The state lies in the editor.json beside the owner take: a test writes it
 * through writeEditor, calls EditSequence, then reads the file back through editorOf or compares
 * its raw text. Lengths come from a table passed in as a function, so starts and ends can be
 * checked to the millisecond. The tests of time and effects build a sequence in memory instead and
 * touch no document. The follow tests hand over lists of moves and look at which documents were
 * rewritten.
 */
#include "Support/EditorError.hpp"
#include "Support/FileManager.hpp"
#include "Takes/EditSequence.hpp"
#include "Takes/EditorDoc.hpp"
#include "Takes/TakePaths.hpp"

#include "ErrorMatchers.hpp"
#include "TestHome.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <map>

namespace fs = std::filesystem;

namespace ostrel {
namespace {

using testing::readText;
using testing::TestHome;
using testing::ThrowsError;
using testing::writeText;

// The file has to exist, because a take that is not on disk is refused by add and read as missing,
// but its bytes are no movie. Lengths therefore have to come from lengths().
fs::path placedTake(const std::string& name)
{
    const auto movie = TestHome::path() / "takes" / (name + ".mp4");
    writeText(movie, "movie bytes");
    return movie;
}

// Replaces the whole document, so a test can write it again in the middle to start from a new
// state.
void writeEditor(const fs::path& owner, const EditorDoc& doc)
{
    writeText(TakePaths::sibling(owner, "editor.json"), doc.json().dump());
}

EditorDoc editorOf(const fs::path& owner)
{
    return EditorDoc::parse(nlohmann::json::parse(readText(TakePaths::sibling(owner, "editor.json"))));
}

// The table is captured by value, so the returned function stays valid after the argument is gone.
// It looks at the file name and ignores the folder; a name not in the table gives 0, the same as a
// movie whose length cannot be told.
EditSequence::DurationOf lengths(std::map<std::string, std::uint64_t> table)
{
    return [table](const fs::path& take) {
        const auto found = table.find(take.filename().string());
        return found == table.end() ? std::uint64_t{0} : found->second;
    };
}

// The id depends on the source alone, so a test that needs just the id of a placed take can pass
// any layer, start and length, as in video(c, 0, 0, 1).id.
CompositorClip video(const fs::path& source, std::int64_t layer, std::uint64_t start, std::uint64_t length)
{
    return {"video-" + source.string(), "video", layer, start, length, source.string(), 1.0};
}

// The path is made up and nothing is written to disk. The take counts as present and has no source
// length, which the sequence tests set themselves where it matters.
SequenceTake take(std::string name, std::uint64_t start, std::uint64_t length, std::int64_t layer = 0)
{
    return {"/takes/" + name + ".mp4", start, length, layer, false, std::nullopt};
}

TEST(EditSequenceRead, AnOwnerAloneIsOneTakeOnTheDefaultBoard)
{
    const auto owner = placedTake("a");
    const auto sequence = EditSequence::read(owner, lengths({{"a.mp4", 5000}}), FileManager::standard());
    ASSERT_EQ(sequence.takes.size(), 1u);
    EXPECT_EQ(sequence.takes[0], (SequenceTake{owner, 0, 5000, 0, false, std::nullopt}));
    ASSERT_EQ(sequence.compositor.clips.size(), 1u);
    // No editor.json was written, so the board is built from the owner. Its clip has the id
    // take-0, not the video- form used for stored pictures.
    EXPECT_EQ(sequence.compositor.clips[0].id, "take-0");
    EXPECT_FALSE(sequence.playsAsComposition());
}

TEST(EditSequenceRead, TheListKeepsItsOrderOncePerTakeAndLaysMissingTakesAsOneSecond)
{
    const auto owner = placedTake("a");
    const auto second = placedTake("b");
    const auto gone = TestHome::path() / "takes/gone.mp4";
    EditorDoc doc;
    // Five entries come down to three: the empty one is dropped, and the last is b again, spelled
    // through a parent folder, so paths have to be normalised before they are compared. The first
    // appearance sets the order.
    doc.takes = {second.string(), "", gone.string(), owner.string(), (second.parent_path() / "../takes/b.mp4").string()};
    writeEditor(owner, doc);
    EXPECT_EQ(EditSequence::paths(owner, FileManager::standard()), (std::vector<fs::path>{second, gone, owner}));

    const auto sequence = EditSequence::read(owner, lengths({{"a.mp4", 4000}, {"b.mp4", 0}}), FileManager::standard());
    ASSERT_EQ(sequence.takes.size(), 3u);
    // A length of 0 is laid as 1 ms, so b fills 0 to 1. The missing take gets 1000 ms and fills 1
    // to 1001, then the owner's 4000 ms end at 5001.
    EXPECT_EQ(sequence.takes[0].durationMs, 1u);
    EXPECT_EQ(sequence.takes[1], (SequenceTake{gone, 1, 1000, 0, true, std::nullopt}));
    EXPECT_EQ(sequence.takes[2].startMs, 1001u);
    EXPECT_EQ(sequence.durationMs(), 5001u);

    // A list that leaves out the owner gets it back at the front.
    doc.takes = {second.string(), gone.string()};
    writeEditor(owner, doc);
    EXPECT_EQ(EditSequence::paths(owner, FileManager::standard()), (std::vector<fs::path>{owner, second, gone}));
    // Reading a damaged document falls back to the owner alone. An edit of the same document is
    // refused instead, as a later test shows.
    writeText(TakePaths::sibling(owner, "editor.json"), "{");
    EXPECT_EQ(EditSequence::paths(owner, FileManager::standard()), std::vector<fs::path>{owner});
}

TEST(EditSequenceRead, StoredPicturesBecomeTheTakes)
{
    const auto owner = placedTake("a");
    const auto second = placedTake("b");
    EditorDoc doc;
    doc.takes = {owner.string(), second.string()};
    doc.compositor = {video(second, 1, 2000, 3000), {"song", "audio", 0, 0, 9000, "/music.m4a", 0.5}};
    writeEditor(owner, doc);
    const auto sequence = EditSequence::read(owner, lengths({{"b.mp4", 6000}}), FileManager::standard());
    // Once the board holds a video clip, the takes come from the board and not from the list, so
    // the owner, listed but not placed, is absent. The clip's 3000 ms against the movie's 6000 is
    // what placedLengthDiffers reports.
    EXPECT_EQ(sequence.takes, (std::vector<SequenceTake>{{second, 2000, 3000, 1, false, std::uint64_t{6000}}}));
    EXPECT_EQ(sequence.compositor.clips, doc.compositor);
    // Sound counts towards the length: the picture ends at 5000, the song at 9000.
    EXPECT_EQ(sequence.durationMs(), 9000u);
    EXPECT_TRUE(sequence.placedLengthDiffers());

    // A board with sound but no picture does not stand in for the list, so both listed takes come
    // back.
    doc.compositor = {{"song", "audio", 0, 0, 9000, "/music.m4a", 0.5}};
    writeEditor(owner, doc);
    EXPECT_EQ(EditSequence::read(owner, lengths({}), FileManager::standard()).takes.size(), 2u);
}

TEST(EditSequenceTime, LocatesTheTopTakeAndMapsBack)
{
    // On layer 0, a covers 0 to 4000, b 6000 to 9000 and d 7000 to 8000. On layer 1, c covers 2000
    // to 3000. That leaves a gap from 4000 to 6000 and two overlaps.
    const EditSequence sequence("/takes/a.mp4", {take("a", 0, 4000), take("b", 6000, 3000), take("c", 2000, 1000, 1),
                                                    take("d", 7000, 1000)});
    using Location = EditSequence::Location;
    EXPECT_EQ(sequence.locate(2500), (Location{2, 500}));
    // Here b and d share a layer, and the one later in the list wins: 7500 is 500 ms into d.
    EXPECT_EQ(sequence.locate(7500), (Location{3, 500}));
    EXPECT_EQ(sequence.locate(5000), std::nullopt);
    // A time at or past the end is held at the end of the take that finishes last, b at its full
    // 3000 ms, while a time in the gap above finds nothing.
    EXPECT_EQ(sequence.locate(9000), (Location{1, 3000}));
    EXPECT_EQ(sequence.locate(99999), (Location{1, 3000}));
    EXPECT_EQ(EditSequence{}.locate(0), std::nullopt);
    // The time within the take is capped at its length: 6000 plus 3000, not 6000 plus 5000. An
    // index outside the list gives the time back unchanged.
    EXPECT_EQ(sequence.programMs(1, 5000), 9000u);
    EXPECT_EQ(sequence.programMs(7, 5000), 5000u);
    EXPECT_EQ(sequence.focusIndex(fs::path("/takes/x/../c.mp4")), 2u);
    EXPECT_EQ(sequence.focusIndex(std::nullopt), 0u);
}

TEST(EditSequenceTime, OneTakePlacedShorterThanItsMoviePlaysAsAComposition)
{
    // A single take can play as its own movie while its placed length equals the source length. At
    // 8000 of 10000 ms the movie would run on past the placement, so it has to play as a
    // composition.
    auto placed = take("a", 0, 8000);
    placed.sourceMs = 10000;
    EXPECT_TRUE(EditSequence("/takes/a.mp4", {placed}).playsAsComposition());
    placed.durationMs = 10000;
    EXPECT_FALSE(EditSequence("/takes/a.mp4", {placed}).playsAsComposition());
    EXPECT_TRUE(EditSequence("/takes/a.mp4", {take("a", 0, 1), take("b", 1, 1)}).playsAsComposition());
}

TEST(EditSequenceEffects, ShiftsClicksIntoProgramTimeAndThePicture)
{
    const EditSequence sequence("/takes/a.mp4", {take("a", 0, 5000), take("b", 5000, 5000), take("c", 10000, 5000)});
    const ClickEvent click{"c1", 100, 640, 360, 1, 0, "single", std::nullopt, std::nullopt};
    auto portrait = click;
    portrait.x = 540;
    portrait.y = 960;
    // Positions are mapped into the first take's 1920 by 1080 picture. The second take is scaled
    // by 1.5, so 640, 360 becomes 960, 540. The portrait click lies at the centre of its own
    // picture and lands at the centre of the first.
    const auto events = sequence.programEvents({{click}, {click}, {portrait}}, {{1920, 1080}, {1280, 720}, {1080, 1920}});
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ((std::tuple{events[0].timeMs, events[0].x, events[0].y}), (std::tuple<std::uint64_t, int, int>{100, 640, 360}));
    EXPECT_EQ((std::tuple{events[1].timeMs, events[1].x, events[1].y}), (std::tuple<std::uint64_t, int, int>{5100, 960, 540}));
    EXPECT_EQ((std::tuple{events[2].x, events[2].y}), (std::tuple<int, int>{960, 540}));

    // A size of zero, or one left out of the list, gives no scale to work with. The position then
    // stays as it was, while the time is still shifted.
    const auto unscaled = sequence.programEvents({{click}, {click}}, {{1, 1}, {0, 0}});
    EXPECT_EQ((std::tuple{unscaled[1].timeMs, unscaled[1].x}), (std::tuple<std::uint64_t, int>{5100, 640}));
    EXPECT_EQ(sequence.programEvents({{click}, {click}}, {{1920, 1080}}).at(1).x, 640);

    // Captions are cut at the end of their take: 4800 to 5600 in b becomes 9800 to 10600 and is
    // trimmed to 10000. One that starts at 5000, exactly where the take ends, is dropped.
    const auto lines = sequence.programCaptions({{}, {{4800, 5600, "end", 0, 0}, {5000, 5100, "after", 1, 1}}});
    EXPECT_EQ(lines, (std::vector<CaptionLine>{{9800, 10000, "end", 0, 0}}));
    MotionInstance pan{"pan-c1", "pan", "camera", 300, "c1", {}};
    EXPECT_EQ(sequence.programMotion({{}, {}, {pan}}).at(0).atMs, 10300u);
}

TEST(EditSequenceEdits, RefusesWhatAnEditCannotDoAndWritesNothing)
{
    const auto owner = placedTake("a");
    const auto second = placedTake("b");
    EXPECT_THAT([&] { EditSequence::add(TestHome::path() / "none.mp4", owner, FileManager::standard()); },
        ThrowsError<EditorError>("that take is not on disk"));
    // The trailing "/." spells the owner's path in another way, so a plain comparison of strings
    // would miss that this is the owner.
    EXPECT_THAT([&] { EditSequence::remove(fs::path(owner.string() + "/."), owner, FileManager::standard()); },
        ThrowsError<EditorError>("the first take holds this edit and cannot leave it"));
    EXPECT_THAT([&] { EditSequence::move(second, 1, owner, FileManager::standard()); },
        ThrowsError<EditorError>("that take is not in this edit"));
    EXPECT_THAT([&] { EditSequence::removePlaced("take-0", owner, FileManager::standard()); },
        ThrowsError<EditorError>("that placement is not in this edit"));
    // None of the refused edits above may leave a document behind where there was none.
    EXPECT_FALSE(fs::exists(TakePaths::sibling(owner, "editor.json")));

    EditorDoc doc;
    doc.takes = {owner.string(), second.string()};
    // The clips cover 0 to 1000 and 500 to 1500 on two layers, so they form no line along which a
    // take could move earlier or later.
    doc.compositor = {video(owner, 0, 0, 1000), video(second, 1, 500, 1000)};
    writeEditor(owner, doc);
    const auto before = readText(TakePaths::sibling(owner, "editor.json"));
    EXPECT_THAT([&] { EditSequence::move(second, -1, owner, FileManager::standard()); },
        ThrowsError<EditorError>("move earlier and later apply to a line of takes. Overlapping takes stay where they were placed."));
    EXPECT_THAT([&] { EditSequence::removePlaced(video(owner, 0, 0, 1).id, owner, FileManager::standard()); },
        ThrowsError<EditorError>("remove a take from the edit to take its picture out"));
    // The raw text is compared, so even a rewrite with the same meaning but another layout would
    // fail.
    EXPECT_EQ(readText(TakePaths::sibling(owner, "editor.json")), before);

    // An edit that took the damaged text for an empty document would overwrite whatever the owner
    // still had in it, so add has to throw and leave the text alone.
    writeText(TakePaths::sibling(owner, "editor.json"), "{");
    EXPECT_THAT([&] { EditSequence::add(second, owner, FileManager::standard()); },
        ThrowsError<EditorError>("a.editor.json is damaged and was not replaced"));
    EXPECT_EQ(readText(TakePaths::sibling(owner, "editor.json")), "{");
}

TEST(EditSequenceEdits, MovesAlongTheListAndRelaysAStoredLine)
{
    const auto a = placedTake("a");
    const auto b = placedTake("b");
    const auto c = placedTake("c");
    EditorDoc doc;
    doc.takes = {a.string(), b.string(), c.string()};
    writeEditor(a, doc);
    // Steps beyond either end are held at the end: c is last already and stays, and a moved by 5
    // in a list of three becomes last.
    EXPECT_EQ(EditSequence::move(c, 1, a, FileManager::standard()), (std::vector<fs::path>{a, b, c}));
    EXPECT_EQ(EditSequence::move(a, 5, a, FileManager::standard()), (std::vector<fs::path>{b, c, a}));
    EXPECT_EQ(editorOf(a).takes, (std::vector<std::string>{b.string(), c.string(), a.string()}));

    // The three pictures follow one another without a gap on one layer, which makes this a line
    // that a move can lay out again. The image is on the board to show that other clips are left
    // alone.
    doc.compositor = {video(a, 0, 0, 1000), video(b, 0, 1000, 2000), video(c, 0, 3000, 500),
        {"img", "image", 2, 100, 50, "/still.png", 1.0}};
    writeEditor(a, doc);
    EditSequence::move(c, -2, a, FileManager::standard());
    const auto moved = editorOf(a);
    EXPECT_EQ(moved.takes, (std::vector<std::string>{c.string(), a.string(), b.string()}));
    std::vector<std::pair<std::string, std::uint64_t>> starts;
    for (const auto& clip : moved.compositor)
        starts.emplace_back(clip.id, clip.startMs);
    // The pictures are laid out again in the new order by their own lengths: c takes 0 to 500, a
    // 500 to 1500, and b starts at 1500. The image keeps its start of 100.
    EXPECT_EQ(starts, (std::vector<std::pair<std::string, std::uint64_t>>{{video(c, 0, 0, 1).id, 0},
                          {video(a, 0, 0, 1).id, 500}, {video(b, 0, 0, 1).id, 1500}, {"img", 100}}));
}

TEST(EditSequenceEdits, RemovingTheLastOtherTakeEndsTheSequence)
{
    const auto a = placedTake("a");
    const auto b = placedTake("b");
    EditorDoc doc;
    doc.takes = {a.string(), b.string()};
    doc.sequencePlayheadMs = 4200;
    // The voice clip takes its sound from b's file. Removing b takes out its picture clip but not
    // this audio clip, so the source path alone does not decide what goes.
    doc.compositor = {video(a, 0, 0, 1000), video(b, 0, 1000, 1000), {"voice", "audio", 0, 0, 500, b.string(), 1.0}};
    writeEditor(a, doc);
    EXPECT_EQ(EditSequence::remove(b, a, FileManager::standard()), std::vector<fs::path>{a});
    const auto after = editorOf(a);
    EXPECT_TRUE(after.takes.empty());
    EXPECT_EQ(after.sequencePlayheadMs, 0u);
    EXPECT_EQ(after.compositor, (std::vector<CompositorClip>{video(a, 0, 0, 1000), doc.compositor[2]}));
}

TEST(EditSequenceEdits, PlacesClipsAndThePlayhead)
{
    const auto a = placedTake("a");
    const auto b = placedTake("b");
    // The first clip placed on an empty board brings the owner's own picture with it, ahead of the
    // image. The length of 0 is raised to 1 ms.
    auto board = EditSequence::placeClip({"still", "image", 3, 0, 0, "/still.png", 1.0}, a, FileManager::standard());
    ASSERT_EQ(board.clips.size(), 2u);
    EXPECT_EQ(board.clips[0].id, "take-0");
    EXPECT_EQ(board.clips[1].durationMs, 1u);
    // An image is no take, so placing one does not start a take list. The video clip placed next
    // does, and the owner is listed with it.
    EXPECT_TRUE(editorOf(a).takes.empty());

    board = EditSequence::placeClip(video(b, 1, 250, 700), a, FileManager::standard());
    EXPECT_EQ(editorOf(a).takes, (std::vector<std::string>{a.string(), b.string()}));
    board = EditSequence::removePlaced("still", a, FileManager::standard());
    EXPECT_EQ(board.clips.size(), 2u);

    EditSequence::savePlayhead(1234, a, FileManager::standard());
    EXPECT_EQ(EditSequence::playhead(a, FileManager::standard()), 1234u);
}

// The paths passed in need not exist, so a test can describe files as they lay before or after a
// move.
void writeMovedOwner(const fs::path& owner, const std::vector<std::string>& takes, const std::vector<CompositorClip>& clips)
{
    EditorDoc doc;
    doc.takes = takes;
    doc.compositor = clips;
    writeEditor(owner, doc);
}

TEST(EditSequenceFollow, OnlyMovedEntriesCountAndChainInOrder)
{
    const auto owner = placedTake("a");
    const auto root = TestHome::path() / "takes";
    writeMovedOwner(owner, {owner.string(), "/old/b.mp4"}, {});
    // Neither move may count: the first names a listed path but its state is not "moved", and the
    // second ends where it began.
    const std::vector<TakeLayout::Move> idle = {{"/old/b.mp4", "/new/b.mp4", "missing"}, {"/x", "/x", "moved"}};
    EXPECT_TRUE(EditSequence::followMoves(idle, root, FileManager::standard()).empty());

    // The second move is of a folder and matches only what the first produced: /old/b.mp4 becomes
    // /mid/b.mp4, then /end/b.mp4. Applied in the other order, the path would stop at /mid.
    const std::vector<TakeLayout::Move> chained = {{"/old/b.mp4", "/mid/b.mp4", "moved"}, {"/mid", "/end", "moved"}};
    EXPECT_EQ(EditSequence::followMoves(chained, root, FileManager::standard()), std::vector<fs::path>{owner});
    EXPECT_EQ(editorOf(owner).takes, (std::vector<std::string>{owner.string(), "/end/b.mp4"}));
    // The same moves a second time find no old path left, so no document is reported as rewritten.
    EXPECT_TRUE(EditSequence::followMoves(chained, root, FileManager::standard()).empty());
}

TEST(EditSequenceFollow, PicturesSoundAndImagesFollowButShortListsAndOtherKindsStay)
{
    const auto owner = placedTake("a");
    writeMovedOwner(owner, {}, {{"v", "video", 0, 0, 10, "/old/b.mp4", 1.0}, {"s", "audio", 0, 0, 10, "/old/s.m4a", 1.0},
                                   {"i", "image", 0, 0, 10, "/old/i.png", 1.0}, {"t", "text", 0, 0, 10, "/old/t", 1.0}});
    auto doc = editorOf(owner);
    // A list of a single take is no sequence. It is not carried along with the move, and the
    // document reads back with no takes.
    doc.takes = {"/old/b.mp4"};
    writeEditor(owner, doc);
    // The move names a folder, so clips are matched by the start of their path. The text clip's
    // source also begins with /old but is not followed, as its kind does not point to a file.
    ASSERT_TRUE(EditSequence::follow({{"/old", "/new", "moved"}}, owner, FileManager::standard()));
    const auto after = editorOf(owner);
    EXPECT_EQ(after.compositor[0].source, "/new/b.mp4");
    EXPECT_EQ(after.compositor[1].source, "/new/s.m4a");
    EXPECT_EQ(after.compositor[2].source, "/new/i.png");
    EXPECT_EQ(after.compositor[3].source, "/old/t");
    EXPECT_TRUE(after.takes.empty());
}

TEST(EditSequenceFollow, AMovedOwnerIsListedOnceAndDocumentsWithoutTheKeysAreNotRead)
{
    const auto owner = placedTake("a");
    // The list still names the owner by its old path. Following the move has to turn that entry
    // into the present path and not add the owner a second time.
    writeMovedOwner(owner, {"/old/a.mp4", "/old/b.mp4"}, {});
    ASSERT_TRUE(EditSequence::follow({{"/old/a.mp4", owner.string(), "moved"}}, owner, FileManager::standard()));
    EXPECT_EQ(editorOf(owner).takes, (std::vector<std::string>{owner.string(), "/old/b.mp4"}));

    const auto plain = placedTake("c");
    // Damaged text that holds neither the takes nor the compositor key cannot name a moved file,
    // so it has to stay exactly as it is.
    writeText(TakePaths::sibling(plain, "editor.json"), "{ damaged but \"take\" only");
    writeMovedOwner(placedTake("d"), {"/x/d.mp4", "/old/b.mp4"}, {});
    // This one has the key but cannot be parsed. It must not stop the walk: the documents of a and
    // d, which both list the moved b, are still rewritten, hence two.
    writeText(TakePaths::sibling(placedTake("e"), "editor.json"), "{\"takes\": [");
    const auto rewritten = EditSequence::followMoves({{"/old/b.mp4", "/b.mp4", "moved"}}, TestHome::path(), FileManager::standard());
    EXPECT_EQ(rewritten.size(), 2u);
    EXPECT_EQ(readText(TakePaths::sibling(plain, "editor.json")), "{ damaged but \"take\" only");
}

} // namespace
} // namespace ostrel
