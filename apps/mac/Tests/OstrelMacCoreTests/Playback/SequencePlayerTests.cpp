/*
 * Checks how an edit becomes a playable item. needsLayeredPlayback chooses between two builds: a
 * plain line lays takes one after another in a single picture, while a layered edit gives clips
 * their own tracks plus overlay instructions that say what to stack at each time. Both read movies
 * through SequenceSources, which Shelf fills from maps, so no real files are opened. An item comes
 * back only when there is a picture to show, which may be a black pad.
 */
#include "Playback/SequencePlayer.hpp"

#include <gtest/gtest.h>

#include <map>

namespace ostrel {
namespace {

MediaTime ms(std::int64_t value)
{
    return {value, 1000};
}

// Width and height are the stored size, before rotation is applied, so a track rotated by 90 shows
// with its sides swapped.
MovieProbe::VideoTrack picture(int width, int height, double seconds, int rotation = 0, MediaTime frame = {1, 30})
{
    MovieProbe::VideoTrack track;
    track.width = width;
    track.height = height;
    track.rotation = rotation;
    track.timeRange = {MediaTime::zero(), MediaTime::fromSeconds(seconds, 1000)};
    track.frameDuration = frame;
    return track;
}

MovieProbe::AudioTrack sound(double seconds)
{
    MovieProbe::AudioTrack track;
    track.timeRange = {MediaTime::zero(), MediaTime::fromSeconds(seconds, 1000)};
    return track;
}

// Movies by path; a path without an entry has no track of that kind. Every take has one click.
struct Shelf {
    std::map<std::string, MovieProbe::VideoTrack> pictures;
    std::map<std::string, MovieProbe::AudioTrack> sounds;
    // Mutable because the click source is made in a const method and still counts its calls.
    mutable int sideReads = 0;

    // The functions hold a pointer to this shelf, so it must outlive them. They look movies up
    // when called, which means that entries added later are found too.
    [[nodiscard]] SequenceSources sources() const
    {
        return {
            [this](const std::filesystem::path& movie) -> std::optional<MovieProbe::VideoTrack> {
                const auto found = pictures.find(movie.string());
                if (found == pictures.end())
                    return std::nullopt;
                return found->second;
            },
            [this](const std::filesystem::path& movie) -> std::optional<MovieProbe::AudioTrack> {
                const auto found = sounds.find(movie.string());
                if (found == sounds.end())
                    return std::nullopt;
                return found->second;
            },
            [this](const std::filesystem::path& movie) {
                ++sideReads;
                // The click's id is the movie's path, which keeps clicks from different movies
                // apart.
                return std::vector<ClickEvent> {ClickEvent {movie.string(), 0, 1, 1, 1, 0, "single", std::nullopt, std::nullopt}};
            },
            [](const std::filesystem::path&) { return std::vector<MotionInstance> {}; },
        };
    }
};

SequenceTake take(std::string path, std::uint64_t startMs, std::uint64_t durationMs, std::int64_t layer = 0, bool missing = false)
{
    return {std::move(path), startMs, durationMs, layer, missing, std::nullopt};
}

CompositorClip clip(std::string id, std::string kind, std::int64_t layer, std::uint64_t startMs, std::uint64_t durationMs,
    std::string source = {}, double gain = 1.0)
{
    return {std::move(id), std::move(kind), layer, startMs, durationMs, std::move(source), gain};
}

EditSequence line(std::vector<SequenceTake> takes)
{
    return EditSequence("/takes/a.mov", std::move(takes));
}

// No takes are given here, so what plays comes from the compositor clips alone.
EditSequence board(std::vector<CompositorClip> clips)
{
    return EditSequence("/takes/a.mov", {}, TimelineCompositor {std::move(clips)});
}

TEST(SequencePlayer, TellsPlainLinesFromLayeredEdits)
{
    const auto video = [](std::uint64_t start, double gain = 1.0, std::string kind = "video") {
        return clip(std::string("c").append(std::to_string(start)), std::move(kind), 0, start, 1000, "/m.mov", gain);
    };
    struct Case {
        const char* label;
        EditSequence sequence;
        bool layered;
    };
    // Plain playback needs takes in order of start, all on layer 0, and clips of the exact kind
    // "video" that do not overlap and have a gain of about 1. The gain may be off by 0.00005 but
    // not by 0.0002. Takes with equal starts still count as in order.
    const std::vector<Case> cases = {
        {"empty", board({}), false},
        {"out of order", EditSequence("/a", {take("/a", 0, 5000), take("/b", 5000, 1), take("/c", 4000, 1)}, TimelineCompositor {}), true},
        {"equal starts", EditSequence("/a", {take("/a", 0, 5000), take("/b", 5000, 1), take("/c", 5000, 1)}, TimelineCompositor {}), false},
        {"gain within", board({video(0, 1.00005)}), false},
        {"gain above", board({video(0, 1.0002)}), true},
        {"gain below", board({video(0, 0.9998)}), true},
        {"capital kind", board({video(0, 1.0, "Video")}), true},
        {"audio clip", board({video(0, 1.0, "audio")}), true},
        {"overlap", board({video(0), clip("d", "video", 0, 500, 1000, "/m.mov")}), true},
        {"layer", EditSequence("/a", {take("/a", 0, 1000, 1)}, TimelineCompositor {}), true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.label);
        EXPECT_EQ(SequencePlayer::needsLayeredPlayback(each.sequence), each.layered);
    }
}

TEST(SequencePlayer, PlainItemLaysTakesAtTheirStartsInTheFirstSizedPicture)
{
    Shelf shelf;
    shelf.pictures["/a"] = picture(1, 1080, 10);                              // too thin to size the render
    shelf.pictures["/b"] = picture(1920, 1080, 10, 90, {1, 60});              // recorded turned: 1080 × 1920
    shelf.pictures["/c"] = picture(1920, 1080, 2, 0, MediaTime::invalid());   // shorter than its slot
    shelf.sounds["/b"] = sound(4);
    const auto item = SequencePlayer::item(line({take("/a", 0, 1000), take("/b", 1000, 3000), take("/gone", 4000, 1000, 0, true),
                                                    take("/c", 5000, 4000)}),
        shelf.sources());
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->layered);
    const auto& composition = item->composition;
    // The first take is only one pixel wide and is passed over, so the second sets the size, with
    // its sides swapped by the rotation.
    EXPECT_EQ(composition.renderSize, (MediaSize {1080, 1920}));
    EXPECT_EQ(composition.frameDuration, (MediaTime {1, 60}));
    EXPECT_EQ(composition.duration(), ms(9000)); // the short last movie keeps its slot
    ASSERT_EQ(composition.tracks.size(), 4u);     // a, b picture, b sound, c; the missing take adds none
    EXPECT_EQ(composition.tracks[1].segments.front().programStart, ms(1000));
    EXPECT_EQ(composition.tracks[1].segments.front().range.duration, ms(3000));
    EXPECT_FALSE(composition.tracks[2].video);
    EXPECT_EQ(composition.tracks[2].segments.front().range.duration, ms(3000)); // cut at the slot's end
    // The movie lasts 2 seconds in a slot of 4, so the segment ends with the movie and is not
    // stretched.
    EXPECT_EQ(composition.tracks[3].segments.front().range.duration, ms(2000));
    // The landscape take is fitted whole and centred in the portrait render size.
    const auto [left, top] = composition.tracks[3].transform.applied(0, 0);
    const auto [right, bottom] = composition.tracks[3].transform.applied(1920, 1080);
    EXPECT_NEAR(left, 0, 1e-9);
    EXPECT_NEAR(right, 1080, 1e-9);
    // Fitting 1920 into 1080 scales by 0.5625, which makes the height 607.5; the rest of 1920 is
    // split evenly above and below.
    EXPECT_NEAR(top, (1920 - 607.5) / 2, 1e-9);
    EXPECT_NEAR(bottom - top, 607.5, 1e-9);
    EXPECT_TRUE(item->instructions.empty());
}

TEST(SequencePlayer, AnEditOfSoundAloneGivesNoItem)
{
    Shelf shelf;
    shelf.sounds["/voice"] = sound(3);
    shelf.sounds["/voice2"] = sound(3);
    EXPECT_FALSE(SequencePlayer::item(line({take("/voice", 0, 3000)}), shelf.sources())) << "a sound-only take";
    EXPECT_FALSE(SequencePlayer::item(line({take("/voice", 0, 3000), take("/voice2", 3000, 3000)}), shelf.sources()));
    // Gains other than 1 and the audio kind send this edit through the layered build, which must
    // refuse sound alone just as the plain one does. Both sources last as long as their clips, so
    // no black pad is called for.
    EXPECT_FALSE(SequencePlayer::item(board({clip("v", "audio", 0, 0, 3000, "/voice", 0.4),
                                          clip("w", "audio", 1, 1000, 3000, "/voice2", 1.0)}),
        shelf.sources()))
        << "audio clips alone";
    EXPECT_FALSE(SequencePlayer::item(line({}), shelf.sources()));
    EXPECT_FALSE(SequencePlayer::item(line({take("/gone", 0, 1000, 0, true)}), shelf.sources()));
    // This take is not marked missing, but its path has neither picture nor sound, so there is
    // still nothing to play.
    EXPECT_FALSE(SequencePlayer::item(line({take("/silent-nothing", 0, 1000)}), shelf.sources()));

    // A sound-only take beside a picture still plays: its slot shows the picture's black.
    shelf.pictures["/a"] = picture(640, 360, 3);
    const auto mixed = SequencePlayer::item(line({take("/a", 0, 3000), take("/voice", 3000, 3000)}), shelf.sources());
    ASSERT_TRUE(mixed);
    EXPECT_EQ(mixed->composition.duration(), ms(6000));

    // When the audio clip that ends last has no sound to give, the program is padded to its end
    // with a black picture, and that padded edit plays.
    const auto padded = SequencePlayer::item(board({clip("v", "audio", 0, 0, 3000, "/voice", 0.4),
                                                 clip("w", "audio", 1, 1000, 5000, "/gone", 1.0)}),
        shelf.sources());
    ASSERT_TRUE(padded);
    EXPECT_TRUE(padded->layered);
    EXPECT_EQ(padded->composition.renderSize, SequencePlayer::padSize);
    // The second clip starts at 1000 and lasts 5000, so the program ends at 6000 although the only
    // sound stops at 3000.
    EXPECT_EQ(padded->composition.duration(), ms(6000));
    ASSERT_EQ(padded->composition.tracks.size(), 2u);
    EXPECT_FLOAT_EQ(static_cast<float>(padded->composition.tracks[0].gain), 0.4f);
}

TEST(SequencePlayer, LayeredItemGivesEachClipItsTracksLevelsAndInstructions)
{
    Shelf shelf;
    shelf.pictures["/a"] = picture(640, 360, 10);
    shelf.pictures["/b"] = picture(320, 240, 5, 0, {1, 25});
    shelf.sounds["/a"] = sound(10);
    shelf.sounds["/b"] = sound(5);
    // The clips cover each case in turn: a base picture, an overlapping one above it with too high
    // a gain, one with gain 0, one whose source is missing, and a card that has text instead of a
    // movie.
    const auto item = SequencePlayer::item(board({
                                               clip("a", "video", 0, 0, 10000, "/a"),
                                               clip("b", "video", 1, 2000, 5000, "/b", 2.5),
                                               clip("mute", "video", 2, 0, 1000, "/b", 0),
                                               clip("gone", "video", 0, 10000, 2000, "/missing"),
                                               clip("t", "card", 2, 12000, 3000, "Chapter two"),
                                           }),
        shelf.sources());
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->layered);
    const auto& composition = item->composition;
    EXPECT_EQ(composition.renderSize, (MediaSize {640, 360})); // the first sized clip in stored order
    EXPECT_EQ(composition.frameDuration, (MediaTime {1, 30}));
    EXPECT_EQ(composition.duration(), ms(15000)); // the card that ends last lengthens the program
    // Pictures first in clip order, then the sounds of the clips above gain 0.
    ASSERT_EQ(composition.tracks.size(), 7u);
    EXPECT_TRUE(composition.tracks[3].segments.empty()); // the missing source keeps its empty track
    // The four video clips take picture tracks 0 to 3. The clip with gain 0 gets no sound track,
    // so the sounds of "a", "b" and "gone" follow as 4, 5 and 6.
    EXPECT_DOUBLE_EQ(composition.tracks[4].gain, 1.0);
    EXPECT_DOUBLE_EQ(composition.tracks[5].gain, 1.0); // 2.5 plays at full volume, without boost
    EXPECT_TRUE(composition.tracks[6].segments.empty());
    EXPECT_EQ(composition.tracks[1].segments.front().programStart, ms(2000));

    const auto& instructions = item->instructions;
    ASSERT_FALSE(instructions.empty());
    EXPECT_EQ(instructions.front()->timeRange().start, MediaTime::zero());
    EXPECT_EQ(instructions.back()->timeRange().end(), ms(15000));
    // Each instruction starts exactly where the one before it ends, so no moment of the program is
    // without one and none has two.
    for (std::size_t index = 1; index < instructions.size(); ++index)
        EXPECT_EQ(instructions[index]->timeRange().start, instructions[index - 1]->timeRange().end());
    const auto atThree = OverlayTimeline::at(instructions, 3.0);
    ASSERT_TRUE(atThree);
    // At 3 seconds "a" and "b" are both running, while "mute" ended at 1 second. The stack is
    // ordered from the lowest layer up, and each trackID matches the position of the clip's
    // picture track.
    ASSERT_EQ(atThree->stack().size(), 2u);
    EXPECT_EQ(atThree->stack()[0].trackID, std::optional<std::int32_t>(0)) << "layer 0 first";
    EXPECT_EQ(atThree->stack()[1].trackID, std::optional<std::int32_t>(1));
    EXPECT_EQ(atThree->stack()[1].startMs, 2000u);
    EXPECT_EQ(atThree->stack()[1].clicks.size(), 1u);
    const auto atEleven = OverlayTimeline::at(instructions, 11.0);
    ASSERT_EQ(atEleven->stack().size(), 1u);
    EXPECT_EQ(atEleven->stack()[0].trackID, std::optional<std::int32_t>(3)); // still named, though it has no pictures
    EXPECT_EQ(atEleven->stack()[0].transform, MediaTransform::identity());   // no geometry without a source
    const auto atThirteen = OverlayTimeline::at(instructions, 13.0);
    ASSERT_EQ(atThirteen->stack().size(), 1u);
    // A card has no movie behind it, so it names no track and brings no clicks.
    EXPECT_FALSE(atThirteen->stack()[0].trackID);
    EXPECT_TRUE(atThirteen->stack()[0].clicks.empty());
}

TEST(SequencePlayer, InstructionsFillTheGapsBetweenSpansUpToTheLength)
{
    Shelf shelf;
    const auto sources = shelf.sources();
    // With no spans and no length there is no time to cover, so the list is empty; a length alone
    // gives one instruction over all of it.
    EXPECT_TRUE(SequencePlayer::overlayInstructions({}, MediaTime::zero(), {}, {}, {1920, 1080}, sources).empty());
    const auto whole = SequencePlayer::overlayInstructions({}, ms(3000), {}, {}, {1920, 1080}, sources);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0]->timeRange(), (MediaTimeRange {MediaTime::zero(), ms(3000)}));

    const auto text = clip("t", "text", 0, 0, 1, "Hello");
    // The text clip itself lasts only 1 ms, yet its piece shows for the whole of each span: the
    // span decides the time range. The gaps lie at 1000 to 3000 and 4000 to 4500.
    const std::vector<CompositorSpan> spans = {{0, 1000, {text}}, {3000, 4000, {text}}, {4500, 6000, {text}}};
    const auto list = SequencePlayer::overlayInstructions(spans, ms(5000), {}, {}, {1920, 1080}, sources);
    std::vector<std::pair<std::int64_t, std::size_t>> shape; // (start in ms, pieces)
    // Converting to a scale of 1000 makes the value milliseconds whatever scale the instruction
    // uses.
    for (const auto& each : list)
        shape.emplace_back(each->timeRange().start.convertScale(1000).value, each->stack().size());
    // Gaps become instructions with no pieces. The last span already reaches past the length of
    // 5000, so nothing is added after it.
    EXPECT_EQ(shape, (std::vector<std::pair<std::int64_t, std::size_t>> {{0, 1}, {1000, 0}, {3000, 1}, {4000, 0}, {4500, 1}}));
    EXPECT_EQ(list.back()->timeRange().end(), ms(6000)); // a span past the length keeps its range
    // Times outside the program give the nearest instruction, the last one for 99 seconds and the
    // first for -1, so a lookup in a list that is not empty still has an answer there.
    EXPECT_EQ(OverlayTimeline::at(list, 99.0), list.back());
    EXPECT_EQ(OverlayTimeline::at(list, -1.0), list.front());
}

} // namespace
} // namespace ostrel
