/*
 * Checks how cut proposals are worked out from transcript cues, kept clips, optional sound levels
 * and the spans found earlier. Gaps between words give silences, filler words and restarted
 * phrases give the other two kinds, and touching results in one clip are merged. What is already
 * applied is then left out, and ids in use are not given again. The finder is called directly with
 * plain values, so these tests touch no files.
 */
#include "Editor/CleanCutFinder.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Kind = CleanCutSpan::Kind;

// Mind the order: the flags come first here, while the options hold the minimum silence between
// the first two flags.
CleanCutOptions only(bool silence, bool fillers, bool retakes, std::uint64_t minSilenceMs = 800, std::uint64_t padMs = 120)
{
    return {silence, minSilenceMs, fillers, retakes, padMs};
}

const std::vector<TimelineClip> wholeTake{TimelineClip::full(10000)};

// Holds the parts of a span that the tests compare as a whole; ranges and state are left out and
// checked separately where they matter.
struct Found {
    std::string id;
    Kind kind;
    std::uint64_t startMs;
    std::uint64_t endMs;
    std::string label;
    bool operator==(const Found&) const = default;
    // Lets a failed comparison print readable spans instead of raw bytes.
    friend std::ostream& operator<<(std::ostream& out, const Found& found)
    {
        return out << found.id << " " << static_cast<int>(found.kind) << " " << found.startMs << "-" << found.endMs << " "
                   << found.label;
    }
};

std::vector<Found> summary(const std::vector<CleanCutSpan>& spans)
{
    std::vector<Found> result;
    for (const auto& span : spans)
        result.push_back({span.id, span.kind, span.startMs, span.endMs, span.label});
    return result;
}

TEST(CleanCutFinder, SilencesAreGapsLongerThanTheMinimumWithTheMarginsKept)
{
    // The gap 1000-1800 is exactly 800 ms and the gap 2100-2901 is 801 ms. Only the second is
    // longer than the minimum, and with 120 ms kept at each end it becomes 2220-2781. The label
    // gives the length of the gap, not of the cut.
    const std::vector<TranscriptCue> cues{{0, 1000, "one"}, {1800, 2000, "two"}, {2000, 2100, "x"}, {2901, 3500, "three"},
        {3500, 10000, "four"}};
    const auto found = CleanCut::find(cues, wholeTake, std::nullopt, only(true, false, false), {});
    EXPECT_EQ(summary(found), (std::vector<Found>{{"clean-silence-2220-2781", Kind::silence, 2220, 2781, "Silence 0.8 s"}}))
        << "a gap of exactly 800 ms is no silence; one of 801 ms is";
    EXPECT_EQ(found[0].ranges, (std::vector<TimelineClip>{{"clip-1", 2220, 2781}}));
    EXPECT_EQ(found[0].state, CleanCutSpan::State::proposed);

    // The 300 ms gap passes the 200 ms minimum, but margins of 80 ms leave only 180-320, under the
    // 150 ms a proposal needs.
    EXPECT_TRUE(CleanCut::find({{0, 100, "a"}, {400, 500, "b"}}, {{"clip-1", 0, 500}}, std::nullopt,
        only(true, false, false, 200, 80), {})
                    .empty())
        << "a 140 ms proposal is too short";
    // The time before the first word and after the last one counts as a gap too, and keeps its
    // margin even at the edge of the clip.
    const auto edges = CleanCut::find({{2000, 8000, "middle"}}, wholeTake, std::nullopt, only(true, false, false), {});
    EXPECT_EQ(summary(edges), (std::vector<Found>{{"clean-silence-120-1880", Kind::silence, 120, 1880, "Silence 2.0 s"},
                                  {"clean-silence-8120-9880", Kind::silence, 8120, 9880, "Silence 2.0 s"}}));
}

TEST(CleanCutFinder, NoUsableWordsMeansNoProposalsWhateverTheOptions)
{
    // 500 windows cover the full 10 s and are all quiet, so the sound cannot be what prevents a
    // proposal; blank text, a cue without length and a clip without length are.
    const AudioLevels silent{std::vector<double>(500, 0.0)};
    EXPECT_TRUE(CleanCut::find({{0, 500, "  "}, {3000, 3000, "late"}}, wholeTake, silent, CleanCutOptions::card(), {}).empty());
    EXPECT_TRUE(CleanCut::find({{0, 500, "word"}}, {{"clip-1", 5, 5}}, silent, CleanCutOptions::card(), {}).empty());
}

TEST(CleanCutFinder, WithLevelsOnlyQuietGapsAreSilences)
{
    const std::vector<TranscriptCue> cues{{0, 1000, "one"}, {3000, 4000, "two"}};
    std::vector<double> rms(200, 0.001);
    const std::vector<TimelineClip> clip{{"clip-1", 0, 4000}};
    EXPECT_EQ(CleanCut::find(cues, clip, AudioLevels{rms}, only(true, false, false), {}).size(), 1u);
    // The gap 1000-3000 spans windows 50 to 149. With 20 of these 100 loud, 80% are quiet, which
    // is too few.
    for (std::size_t window = 50; window < 70; ++window)
        rms[window] = 0.3;
    EXPECT_TRUE(CleanCut::find(cues, clip, AudioLevels{rms}, only(true, false, false), {}).empty()) << "20 of 100 windows are loud";
    // 100 windows end at 2000 ms; a gap not measured to its end is not taken for silence.
    EXPECT_TRUE(CleanCut::find(cues, clip, AudioLevels{std::vector<double>(100, 0.0)}, only(true, false, false), {}).empty())
        << "the gap runs past the measured sound";
}

TEST(CleanCutFinder, AFillerReachesIntoItsNeighboursGapsAndJoinsAPauseNextToIt)
{
    // "Um," matches despite its capital and comma. "um okay" has more than the filler in its cue,
    // and "uh-huh" is a different word, so both stay.
    const std::vector<TranscriptCue> cues{{0, 1000, "so"}, {1100, 1300, "Um,"}, {1400, 2000, "okay"}, {2100, 2300, "um okay"},
        {2400, 2500, "uh-huh"}, {2600, 10000, "rest"}};
    EXPECT_EQ(summary(CleanCut::find(cues, wholeTake, std::nullopt, only(false, true, false), {})),
        (std::vector<Found>{{"clean-filler-1060-1340", Kind::filler, 1060, 1340, "\u201cum\u201d"}}));

    // The filler takes 1060-1340 and the pause, with a 40 ms margin, takes 1340-2960. They share
    // the point 1340 and become one span, which keeps the filler kind.
    const std::vector<TranscriptCue> paused{{0, 1000, "so"}, {1100, 1300, "um"}, {3000, 10000, "then"}};
    EXPECT_EQ(summary(CleanCut::find(paused, wholeTake, std::nullopt, only(true, true, false, 800, 40), {})),
        (std::vector<Found>{{"clean-filler-1060-2960", Kind::filler, 1060, 2960, "\u201cum\u201d + pause"}}))
        << "the pause's margin leaves it touching the filler";
}

TEST(CleanCutFinder, TouchingProposalsMergeInOneClipButNeverAcrossClips)
{
    // There are no gaps around the fillers to reach into, so they stay at 1000-1100 and 1100-1200;
    // merged, they are 200 ms long and pass the 150 ms minimum.
    const std::vector<TranscriptCue> cues{{0, 1000, "so"}, {1000, 1100, "um"}, {1100, 1200, "uh"}, {1200, 3000, "then"}};
    EXPECT_EQ(summary(CleanCut::find(cues, {{"clip-1", 0, 3000}}, std::nullopt, only(false, true, false), {})),
        (std::vector<Found>{{"clean-filler-1000-1200", Kind::filler, 1000, 1200, "\u201cum\u201d + \u201cuh\u201d"}}));
    EXPECT_EQ(CleanCut::find(cues, {{"clip-1", 0, 1100}, {"clip-2", 1100, 3000}}, std::nullopt, only(false, true, false, 800, 0), {})
                  .size(),
        0u)
        << "each piece alone is under 150 ms";
    // The clip boundary divides the gap 100-1900 into two pieces of 900 ms each, both above the
    // 700 ms minimum.
    const std::vector<TranscriptCue> spread{{0, 100, "a"}, {1900, 2000, "b"}};
    EXPECT_EQ(CleanCut::find(spread, {{"clip-1", 0, 1000}, {"clip-2", 1000, 2000}}, std::nullopt, only(true, false, false, 700, 0), {})
                  .size(),
        2u)
        << "silences meeting at a clip boundary stay two";
}

TEST(CleanCutFinder, ARestartedPhraseIsARetakeUpToTheMarginBeforeTheRepeat)
{
    std::vector<TranscriptCue> cues;
    std::uint64_t at = 0;
    for (const auto* word : {"So,", "today", "we", "will"}) {
        cues.push_back({at, at + 200, word});
        at += 250;
    }
    // The first try starts at 0, 250, 500 and 750, which puts the repeat at 1000 + 500 = 1500. The
    // cut runs from the first word to 1500 - 120 = 1380.
    at += 500;
    for (const auto* word : {"so", "today", "we", "will", "look"}) {
        cues.push_back({at, at + 200, word});
        at += 250;
    }
    const std::vector<TimelineClip> clip{{"clip-1", 0, at}};
    EXPECT_EQ(summary(CleanCut::find(cues, clip, std::nullopt, only(false, false, true), {})),
        (std::vector<Found>{{"clean-retake-0-1380", Kind::retake, 0, 1380, "Retake: \u201cSo, today we will\u2026\u201d"}}));

    // One cue with two words means the transcript no longer has a cue per word, and then no
    // retakes are looked for.
    auto sentence = cues;
    sentence.push_back({at + 1000, at + 1500, "two words"});
    EXPECT_TRUE(CleanCut::find(sentence, {{"clip-1", 0, at + 2000}}, std::nullopt, only(false, false, true), {}).empty());
    auto far = cues;
    // Index 4 is the first word of the repeat. Starting it at 5500 rather than 1500 puts it too
    // far from the first try to count as a restart.
    for (std::size_t index = 4; index < far.size(); ++index) {
        far[index].startMs += 4000;
        far[index].endMs += 4000;
    }
    EXPECT_TRUE(CleanCut::find(far, {{"clip-1", 0, at + 4000}}, std::nullopt, only(false, false, true), {}).empty());
}

TEST(CleanCutFinder, AppliedSpansAreCarvedOutAndEveryEarlierIdStaysReserved)
{
    const std::vector<TranscriptCue> cues{{0, 1000, "so"}, {1100, 1300, "um"}, {1400, 10000, "okay"}};
    const auto plain = CleanCut::find(cues, wholeTake, std::nullopt, only(false, true, false), {});
    ASSERT_EQ(plain.size(), 1u);
    // A restored span no longer blocks its place, so the same filler is proposed again, but under
    // a new id ending in -2.
    auto restored = plain[0];
    restored.state = CleanCutSpan::State::restored;
    EXPECT_EQ(CleanCut::find(cues, wholeTake, std::nullopt, only(false, true, false), {restored})[0].id, "clean-filler-1060-1340-2");

    const std::vector<TranscriptCue> gap{{0, 1000, "a"}, {4000, 10000, "b"}};
    // The proposal 1120-3880 loses the applied part 2000-2500 and falls into two; both keep the
    // label of the whole 3 s gap.
    const CleanCutSpan applied{"cut", Kind::silence, 2000, 2500, "", CleanCutSpan::State::applied, {}};
    EXPECT_EQ(summary(CleanCut::find(gap, wholeTake, std::nullopt, only(true, false, false), {applied})),
        (std::vector<Found>{{"clean-silence-1120-2000", Kind::silence, 1120, 2000, "Silence 3.0 s"},
            {"clean-silence-2500-3880", Kind::silence, 2500, 3880, "Silence 3.0 s"}}));
    const CleanCutSpan covering{"cut", Kind::silence, 1000, 4000, "", CleanCutSpan::State::applied, {}};
    EXPECT_TRUE(CleanCut::find(gap, wholeTake, std::nullopt, only(true, false, false), {covering}).empty());
}

TEST(CleanCutFinder, WordsAreComparedByTheirLettersAndDigits)
{
    // Case and accented letters survive, while spaces, punctuation and the multiplication sign are
    // dropped.
    EXPECT_EQ(CleanCut::normalized("Um,"), "Um");
    EXPECT_EQ(CleanCut::normalized("uh-huh"), "uhhuh");
    EXPECT_EQ(CleanCut::normalized("Ça va? 2×"), "Çava2");
    // Spaces around a word do not matter, but spaces inside a cue do, and an empty transcript is
    // not word level.
    EXPECT_TRUE(CleanCut::wordLevel({{0, 1, " one "}, {1, 2, "two"}}));
    EXPECT_FALSE(CleanCut::wordLevel({{0, 1, "one two"}}));
    EXPECT_FALSE(CleanCut::wordLevel({}));
}

} // namespace
} // namespace ostrel
