/*
 * Fits a sentence into a QLabel by shortening only overlong file names. m_sentence holds the full
 * text, while the label's own text() holds what fitted() made of it for the current width. A
 * change of sentence, size or font leads to fit(), which refreshes the label's text. The size
 * functions measure from m_sentence, never from the shortened text, so a note that was once narrow
 * can ask for its full width again.
 */
#include "Kit/WrappedNote.hpp"

#include "Kit/KitLabel.hpp"

#include <QEvent>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace ostrel {

namespace {

constexpr int layoutFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
// The narrowest a note is ever made, in average characters: a few words a line.
constexpr int fewestCharacters = 12;

// A path, or a name that ends in an extension (and perhaps the sentence's closing mark).
bool isFileName(const QString& word)
{
    // "take.wav" and "take.wav," match; "done." does not, as nothing follows its dot.
    static const QRegularExpression named(QStringLiteral(R"([^./]\.[A-Za-z0-9]{1,5}[.,;:!?)]?$)"));
    return word.contains('/') || named.match(word).hasMatch();
}

} // namespace

WrappedNote::WrappedNote(const QFont& font, const QColor& color, QWidget* parent)
    : QLabel(parent)
{
    setFont(font);
    setLabelColor(*this, color);
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void WrappedNote::setSentence(const QString& sentence)
{
    // An empty sentence is let through even when nothing changed, so the first call with one still
    // sets the tooltip and the name.
    if (sentence == m_sentence && !sentence.isEmpty())
        return;
    m_sentence = sentence;
    setToolTip(sentence);
    setAccessibleName(sentence);
    updateGeometry();
    fit();
}

QString WrappedNote::fitted(const QString& sentence, const QFontMetrics& metrics, int width)
{
    if (width <= 0)
        return sentence;
    // Splitting at single spaces turns a double space into an empty word, so the join restores the
    // spacing exactly.
    QStringList words = sentence.split(' ');
    for (QString& word : words) {
        if (metrics.horizontalAdvance(word) > width && isFileName(word))
            word = metrics.elidedText(word, Qt::ElideMiddle, width);
    }
    return words.join(' ');
}

int WrappedNote::sideMargins() const
{
    const QMargins margins = contentsMargins();
    // indent() is negative when none is set, which must not widen the text area.
    return margins.left() + margins.right() + 2 * std::max(indent(), 0);
}

int WrappedNote::textHeight(int textWidth) const
{
    const QFontMetrics metrics = fontMetrics();
    // An empty note keeps the height of one line.
    if (m_sentence.isEmpty())
        return metrics.height();
    const QRect bounds(0, 0, std::max(textWidth, 1), QWIDGETSIZE_MAX);
    return metrics.boundingRect(bounds, layoutFlags, fitted(m_sentence, metrics, textWidth)).height();
}

int WrappedNote::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    return textHeight(width - sideMargins()) + margins.top() + margins.bottom();
}

QSize WrappedNote::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    const QMargins margins = contentsMargins();
    // One pixel to spare, so that a sentence given just this width does not wrap.
    const int line = metrics.horizontalAdvance(m_sentence) + 1;
    return {line + sideMargins(), metrics.height() + margins.top() + margins.bottom()};
}

QSize WrappedNote::minimumSizeHint() const
{
    // The widest word that is kept whole, or a few words' width, whichever is more.
    const QFontMetrics metrics = fontMetrics();
    int narrowest = metrics.averageCharWidth() * fewestCharacters;
    for (const QString& word : m_sentence.split(' '))
        if (!isFileName(word))
            narrowest = std::max(narrowest, metrics.horizontalAdvance(word) + 1);
    // A short sentence never asks for more than its single line needs.
    int width = std::min(narrowest + sideMargins(), sizeHint().width());
    // Where its height is bounded, the narrowest width whose lines fit in it.
    if (maximumHeight() < QWIDGETSIZE_MAX && heightForWidth(width) > maximumHeight()) {
        // A binary search: `width` is known to be too narrow, and `wide` starts at the one-line
        // width and moves down to each middle that fits. From 100 and 400 it tries 250, and it
        // ends when the two are neighbours. If not even one line fits the height, the result is
        // the one-line width.
        int wide = sizeHint().width();
        while (width + 1 < wide) {
            const int middle = (width + wide) / 2;
            (heightForWidth(middle) > maximumHeight() ? width : wide) = middle;
        }
        width = wide;
    }
    return {width, heightForWidth(width)};
}

void WrappedNote::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fit();
}

void WrappedNote::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        fit();
    }
}

void WrappedNote::fit()
{
    const QString shown = fitted(m_sentence, fontMetrics(), contentsRect().width() - 2 * std::max(indent(), 0));
    // Setting the text makes the label ask for a new layout, which can resize it and come back
    // here; skipping an equal text ends that round.
    if (shown != text())
        setText(shown);
}

} // namespace ostrel
