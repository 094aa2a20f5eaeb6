/*
 * Lays out two groups of notes in one row and ties the strip's own visibility to theirs. Both add
 * methods end in watch, which makes the strip an event filter on the note, so that a later show or
 * hide of that note works the strip's visibility out again.
 */
#include "Kit/NoteStrip.hpp"

#include "Kit/PageFrame.hpp"
#include "Kit/WrappedNote.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QEvent>
#include <QHBoxLayout>

#include <algorithm>

namespace ostrel {

namespace {

// As far in as the bar above holds its first and last buttons.
constexpr int leadingInset = 24;
constexpr int trailingInset = 20;

} // namespace

NoteStrip::NoteStrip(QWidget* parent)
    : QWidget(parent)
    , m_leading(new QHBoxLayout)
    , m_trailing(new QHBoxLayout)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(leadingInset, Space::small, trailingInset, Space::small);
    row->setSpacing(Space::large);
    for (QHBoxLayout* group : {m_leading, m_trailing}) {
        group->setContentsMargins(0, 0, 0, 0);
        group->setSpacing(Space::large);
    }
    row->addLayout(m_leading);
    row->addStretch(1);
    row->addLayout(m_trailing);
    new EdgeLine(EdgeLine::Edge::bottom, this);
    setVisible(false);
}

void NoteStrip::addLeading(WrappedNote* note)
{
    m_leading->addWidget(note);
    watch(note);
}

void NoteStrip::addTrailing(WrappedNote* note)
{
    m_trailing->addWidget(note);
    watch(note);
}

void NoteStrip::watch(WrappedNote* note)
{
    note->setParent(this);
    note->installEventFilter(this);
    m_notes.append(note);
    showWhenSaying();
}

bool NoteStrip::eventFilter(QObject* watched, QEvent* event)
{
    // These two events reach a note even while the strip is hidden, which a plain Show does not,
    // so a note can bring the strip back.
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        showWhenSaying();
    return QWidget::eventFilter(watched, event);
}

void NoteStrip::showWhenSaying()
{
    // isHidden tells the note's own state. isVisible would be false for every note in a hidden
    // strip, which could then never reappear. With no notes the strip stays hidden.
    setVisible(std::any_of(m_notes.begin(), m_notes.end(), [](const WrappedNote* note) { return !note->isHidden(); }));
}

} // namespace ostrel
