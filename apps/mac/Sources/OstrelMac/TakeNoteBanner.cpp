/*
 * Keeps at most one notice widget in step with the capture controller's note: refresh() compares
 * the note with the text last laid out and rebuilds the notice only when they differ. shownOn()
 * only answers a question. Nothing here subscribes to the controller or hides the banner, so its
 * owner has to call both when the note or the page changes.
 */
#include "TakeNoteBanner.hpp"

#include "Controllers/CaptureController.hpp"
#include "Kit/AmberNotice.hpp"
#include "Pages/PageText.hpp"

#include <QVBoxLayout>

namespace ostrel {

TakeNoteBanner::TakeNoteBanner(CaptureController& captures, QWidget* parent)
    : QWidget(parent)
    , m_captures(&captures)
    , m_column(new QVBoxLayout(this))
{
    setObjectName("takeNoteBanner");
    m_column->setContentsMargins(0, 0, 0, 0);
    refresh();
}

bool TakeNoteBanner::shownOn(ShellSection section) const
{
    if (!m_captures || m_captures->captureNote().empty() || m_captures->captureNoteIsDone())
        return false;
    return section != ShellSection::studio && section != ShellSection::quick && section != ShellSection::project;
}

void TakeNoteBanner::refresh()
{
    // A note that tells of something done counts as empty, so it takes down a notice still
    // showing.
    const std::string note = m_captures && !m_captures->captureNoteIsDone() ? m_captures->captureNote() : std::string();
    if (note == m_shown)
        return;
    m_shown = note;
    delete m_notice;
    m_notice = nullptr;
    if (note.empty())
        return;
    m_notice = new AmberNotice(QStringLiteral("exclamationmark.triangle"), pageText(note), {}, {},
        QStringLiteral("Dismiss"), /*compact=*/true, this);
    m_notice->setObjectName("takeNote");
    m_notice->setAccessibleName(pageText(note));
    connect(m_notice, &AmberNotice::quietClicked, this, [this] {
        if (m_captures)
            m_captures->dismissCaptureNote();
    });
    m_column->addWidget(m_notice);
}

} // namespace ostrel
