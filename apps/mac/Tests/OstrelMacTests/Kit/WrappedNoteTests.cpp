/*
 * Checks how a note fits a sentence to a width, first through the static fitted(), which only
 * returns text, then on a live widget whose text, size hints and wrapped height have to agree.
 * Widths are measured with the same font the note uses, so no case depends on how wide a given
 * machine draws it.
 */
#include "Kit/WrappedNote.hpp"
#include "Kit/ZephylTheme.hpp"

#include "QtTestApplication.hpp"
#include "ShownSentence.hpp"

#include <QFontMetrics>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Has no spaces, so word wrapping cannot break it and a narrow line has to shorten it.
const QString longName = QStringLiteral("take-2026-12-29-0930-a-rather-long-name-given-to-this-interview.edit-undo.json");

// Compares the shown text with the whole sentence by words. Shortened file names go through it
// too, and have to pass as said.
std::string unsaid(const QString& shown, const QString& sentence)
{
    return testing::unsaidWord(shown.toStdString(), sentence.toStdString());
}

TEST(WrappedNote, ShortensOnlyAFileNameWiderThanTheLineAndKeepsEveryOtherWord)
{
    const QFontMetrics metrics(ZephylTheme::font(12));
    const QString side = longName + " is not a plain file; the next edit replaces it";
    const QString path = "Exported to /home/someone/Takes/2026-12-29/" + longName.left(40) + ".mp4";
    const QString spoken = QStringLiteral("Transcribing on this computer needs a speech model, which is not installed");
    // Half the name's own width, so the name can never fit on one line.
    const int narrow = metrics.horizontalAdvance(longName) / 2;
    struct Case {
        const char* label;
        QString sentence;
        int width;
        QString name; // the word that must be shortened; empty: the sentence comes back as it is
    };
    // The words-alone case gets just the width of its first word: the sentence has to wrap, but
    // holds no file name to shorten. A width of 0, as before any layout, leaves even a long name
    // whole.
    for (const Case& each : {Case {"room for it all", side, 2 * metrics.horizontalAdvance(side), {}},
             Case {"a name wider than the line", side, narrow, longName},
             Case {"a path wider than the line", path, narrow, path.split(' ').last()},
             Case {"words alone are never shortened", spoken, metrics.horizontalAdvance("Transcribing"), {}},
             Case {"no width yet", side, 0, {}}}) {
        SCOPED_TRACE(each.label);
        const QString shown = WrappedNote::fitted(each.sentence, metrics, each.width);
        if (each.name.isEmpty()) {
            EXPECT_EQ(shown, each.sentence);
            continue;
        }
        EXPECT_NE(shown, each.sentence);
        EXPECT_EQ(unsaid(shown, each.sentence), "");
        EXPECT_FALSE(shown.contains(each.name)) << "the name is the word shortened";
        // Wrapping happens at spaces, so the text fits the line once each single word does.
        for (const QString& word : shown.split(' '))
            EXPECT_LE(metrics.horizontalAdvance(word), each.width) << word.toStdString();
    }
}

TEST(WrappedNote, BreaksOntoLinesAtItsWidthAndAsksForTheWidthItsHeightAllows)
{
    WrappedNote note(ZephylTheme::font(12), ZephylTheme::muted());
    note.show();
    const QString sentence = longName + " is not a plain file; the next edit replaces it";
    note.setSentence(sentence);
    // The tooltip keeps the whole sentence, even when the text on screen is shortened later.
    EXPECT_EQ(note.toolTip(), sentence);
    const int line = note.fontMetrics().height();
    EXPECT_EQ(note.sizeHint().height(), line) << "one line where it has its width";
    EXPECT_GE(note.sizeHint().width(), note.fontMetrics().horizontalAdvance(sentence));

    // Narrower than the name: the name is shortened, the words wrap under it, all of them drawn.
    const int narrow = note.fontMetrics().horizontalAdvance(longName) / 2;
    // The height comes from heightForWidth at the same width, so the checks below show whether
    // that answer leaves room for the text the resize produces.
    note.resize(narrow, note.heightForWidth(narrow));
    EXPECT_EQ(unsaid(note.text(), sentence), "");
    EXPECT_GE(note.height(), 2 * line);
    // The 1000 is only spare height: the rectangle limits the width, and the height that comes
    // back is what the wrapped text needs.
    EXPECT_LE(note.fontMetrics().boundingRect(QRect(0, 0, narrow, 1000), Qt::TextWordWrap, note.text()).height(),
        note.height());

    // Kept to two lines' height, it asks for a width where its lines fit in them.
    note.setMaximumHeight(2 * line + line / 2);
    const QSize least = note.minimumSizeHint();
    EXPECT_LE(note.heightForWidth(least.width()), note.maximumHeight());
    // Just 8 pixels less has to overflow the height, which keeps the hint close to the smallest
    // width that works.
    EXPECT_GT(note.heightForWidth(least.width() - 8), note.maximumHeight()) << "and no wider than that";
    note.resize(least.width(), note.maximumHeight());
    EXPECT_EQ(unsaid(note.text(), sentence), "");
}

} // namespace
} // namespace ostrel
