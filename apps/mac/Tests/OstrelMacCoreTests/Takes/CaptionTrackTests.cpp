/*
 * Pins how timed words become caption lines and how those lines are looked up, edited, mapped onto
 * a cut and written as SRT. Cues hold a start, an end and a text; lines add the indices of their
 * first and last cue. Those indices are what an edit hands back to replace the cues behind a line.
 * The limits are tested on both sides of their edge, so a changed constant fails here.
 */
#include "Takes/CaptionTrack.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Cues = std::vector<TranscriptCue>;
using Lines = std::vector<CaptionLine>;

TEST(CaptionTrack, GroupsCuesIntoHeldLines)
{
    EXPECT_TRUE(CaptionTrack::lines(Cues{}).empty());
    EXPECT_TRUE(CaptionTrack::lines(Cues{{0, 100, "  "}, {200, 300, "\n"}}).empty());
    // Cue text is trimmed and joined with one space, and the end at 900 ms is held 600 ms longer,
    // to 1500.
    EXPECT_EQ(CaptionTrack::lines(Cues{{0, 400, "Hello"}, {500, 900, " world "}}), (Lines{{0, 1500, "Hello world", 0, 1}}));
    // The pause runs from 400 to 1099, which is 699 ms and so joins. The blank cue adds no text
    // but keeps its place in the numbering, so the last index is 2.
    EXPECT_EQ(CaptionTrack::lines(Cues{{0, 400, "Hello"}, {450, 460, " "}, {1099, 1200, "again"}}),
        (Lines{{0, 1800, "Hello again", 0, 2}})) << "a blank cue is no speech for the pause test";
}

TEST(CaptionTrack, BreaksLinesAtTheirLimits)
{
    const std::string twenty(20, 'a');
    struct Case {
        const char* label;
        Cues cues;
        std::size_t lineCount;
    };
    // Lengths count the joining space: 20 + 1 + 21 = 42 fits, and one more character does not. The
    // accent case has 63 code points but 42 visible characters, so neither bytes nor code points
    // may be counted.
    const Case cases[] = {
        {"pause of 699 ms joins", {{0, 300, "one"}, {999, 1100, "two"}}, 1},
        {"pause of 700 ms splits", {{0, 300, "one"}, {1000, 1100, "two"}}, 2},
        {"42 characters stay", {{0, 10, twenty}, {10, 20, twenty + "b"}}, 1},
        {"43 characters split", {{0, 10, twenty}, {10, 20, twenty + "bc"}}, 2},
        {"42 graphemes of accents stay", {{0, 10, std::string(20, 'e')}, {10, 20, [] {
             std::string accented;
             for (int i = 0; i < 21; ++i)
                 accented += "e\u0301";
             return accented;
         }()}}, 1},
        {"4000 ms stay", {{0, 3000, "a"}, {3000, 4000, "b"}}, 1},
        {"4001 ms split", {{0, 3000, "a"}, {3000, 4001, "b"}}, 2},
        {"full stop splits", {{0, 10, "Done."}, {20, 30, "Next"}}, 2},
        {"full stop inside quotes splits", {{0, 10, "\u201cDone.\u201d"}, {20, 30, "Next"}}, 2},
        {"question in brackets splits", {{0, 10, "(why?) "}, {20, 30, "Next"}}, 2},
        {"ellipsis joins", {{0, 10, "Wait\u2026"}, {20, 30, "more"}}, 1},
        {"colon joins", {{0, 10, "Note:"}, {20, 30, "more"}}, 1},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        EXPECT_EQ(CaptionTrack::lines(item.cues).size(), item.lineCount);
    }
}

TEST(CaptionTrack, HoldingNeverPassesTheNextLine)
{
    // "One." would be held until 1100, but the next line starts at 800 and cuts the hold there.
    EXPECT_EQ(CaptionTrack::lines(Cues{{0, 500, "One."}, {800, 1000, "Two"}}),
        (Lines{{0, 800, "One.", 0, 0}, {800, 1600, "Two", 1, 1}}));
    // A cue that ends before it starts counts as ending at its start, so the hold gives 900 + 600
    // = 1500.
    EXPECT_EQ(CaptionTrack::lines(Cues{{900, 500, "Back"}}), (Lines{{900, 1500, "Back", 0, 0}}));
    // Both lines start at 100, so cutting the first at the next start would leave it no length; it
    // keeps 1 ms instead.
    EXPECT_EQ(CaptionTrack::lines(Cues{{100, 100, "Now."}, {100, 100, "Then"}}),
        (Lines{{100, 101, "Now.", 0, 0}, {100, 700, "Then", 1, 1}}));
}

TEST(CaptionTrack, FindsTheLineShowingAtATime)
{
    // A line shows from its start up to but not including its end, so 1000 belongs to "b" and 3000
    // to nothing.
    const Lines ordered{{0, 1000, "a", 0, 0}, {1000, 2000, "b", 1, 1}, {2500, 3000, "c", 2, 2}};
    EXPECT_EQ(CaptionTrack::line(999, ordered)->text, "a");
    EXPECT_EQ(CaptionTrack::line(1000, ordered)->text, "b");
    EXPECT_EQ(CaptionTrack::line(2200, ordered), std::nullopt);
    EXPECT_EQ(CaptionTrack::line(3000, ordered), std::nullopt);
    // Where lines overlap, the one that started later wins, and the longer one shows again once
    // that has ended.
    const Lines overlapping{{0, 3000, "long", 0, 0}, {1000, 2000, "short", 1, 1}};
    EXPECT_EQ(CaptionTrack::line(1500, overlapping)->text, "short");
    EXPECT_EQ(CaptionTrack::line(2500, overlapping)->text, "long");
}

TEST(CaptionTrack, ReplacesTheCuesBehindAnEditedLine)
{
    const Cues cues{{0, 100, "a"}, {100, 400, "b"}, {400, 700, "c"}, {900, 1000, "d"}};
    // The new text is split at white space and the words share the time of the replaced cues
    // evenly. Two words over 100 to 700 ms get 300 ms each, and three get 200 ms each.
    EXPECT_EQ(CaptionTrack::replacing(cues, 1, 2, " B\n C "), (Cues{{0, 100, "a"}, {100, 400, "B"}, {400, 700, "C"}, {900, 1000, "d"}}));
    EXPECT_EQ(CaptionTrack::replacing(cues, 1, 2, "x y z"),
        (Cues{{0, 100, "a"}, {100, 300, "x"}, {300, 500, "y"}, {500, 700, "z"}, {900, 1000, "d"}}));
    EXPECT_EQ(CaptionTrack::replacing(cues, 1, 2, "   "), (Cues{{0, 100, "a"}, {900, 1000, "d"}}));
    // A reversed range, one reaching past the last cue and one with a negative index all leave the
    // cues as they were.
    EXPECT_EQ(CaptionTrack::replacing(cues, 2, 1, "x"), cues);
    EXPECT_EQ(CaptionTrack::replacing(cues, 3, 4, "x"), cues);
    EXPECT_EQ(CaptionTrack::replacing(cues, -1, 0, "x"), cues);
}

TEST(CaptionTrack, MapsLinesOntoTheCut)
{
    // On the cut, clip "a" fills 0 to 1000, the empty clip takes no time and "b" begins at 1000.
    // The first line therefore splits in two: 800 to 1000 in "a", and source 3000 to 3500 becomes
    // 1000 to 1500. The second lies wholly in the removed part.
    const Lines lines{{800, 3500, "across", 0, 1}, {1200, 2000, "dropped", 2, 2}};
    const std::vector<TimelineClip> clips{{"a", 0, 1000}, {"empty", 600, 600}, {"b", 3000, 5000}};
    EXPECT_EQ(CaptionTrack::onCut(lines, clips), (Lines{{800, 1000, "across", 0, 1}, {1000, 1500, "across", 0, 1}}));
}

TEST(CaptionTrack, WritesSRTBlocks)
{
    EXPECT_EQ(CaptionTrack::srt({}), "");
    // 360000000 ms is 100 hours, so the hour field must be able to grow beyond two digits.
    EXPECT_EQ(CaptionTrack::srt(Lines{{3723004, 3725000, "Hi", 0, 0}, {360000000, 360000001, "Late", 1, 1}}),
        "1\n01:02:03,004 --> 01:02:05,000\nHi\n\n2\n100:00:00,000 --> 100:00:00,001\nLate\n\n");
}

TEST(CaptionTrack, ReadsCaptionGraphicsInTimeOrder)
{
    // Graphics give a start and a duration, so "world" ends at 500 + 400 = 900 before the hold.
    // The title is left out, while the caption without text still counts in the numbering, which
    // is why the last index is 2.
    const std::vector<TimelineGraphic> graphics{{"g2", "caption", 500, 400, {{"text", "world"}}},
        {"t", "title", 0, 100, {{"text", "Title"}}}, {"g1", "caption", 0, 400, {{"text", "Hello"}}},
        {"g0", "caption", 500, 0, {}}};
    EXPECT_EQ(CaptionTrack::lines(graphics), (Lines{{0, 1500, "Hello world", 0, 2}}));
}

} // namespace
} // namespace ostrel
