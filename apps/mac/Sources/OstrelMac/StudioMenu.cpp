/*
 * Carries out the page and capture commands on one shared phase and one page registry. open() is
 * the guarded way to change page: it asks CaptureDesk whether the window may leave, then hands
 * over to show(), which writes the registry and raises the tick. Both end a review through
 * setCapture(), which settles the take's recovery entry before replacing the phase.
 */
#include "StudioMenu.hpp"

#include "App/RecordMode.hpp"
#include "Capture/CaptureDesk.hpp"
#include "Capture/DisplayPreview.hpp"
#include "Capture/SourceBoard.hpp"
#include "Composite/Compositor.hpp"
#include "Home/LegacyPaths.hpp"
#include "Library/LibraryView.hpp"
#include "Library/RecoveryOffers.hpp"
#include "Support/FileManager.hpp"

#include <exception>
#include <utility>
#include <variant>

namespace ostrel {

StudioMenu::StudioMenu(QObject* parent)
    : QObject(parent)
{
}

void StudioMenu::bump()
{
    ++m_tick;
    emit changed();
}

void StudioMenu::setText(std::string& field, const std::string& text)
{
    // An unchanged text emits nothing, so views don't redraw for it.
    if (field == text)
        return;
    field = text;
    emit changed();
}

void StudioMenu::attach(const std::string& id)
{
    // Goes to the registry directly, not through show(), which would end a running review when the
    // remembered page is quick.
    if (m_pages.attach(id))
        m_pages.show(recordPage(), id, /*reviewing=*/false);
    bump();
}

ShellSection StudioMenu::recordPage() const
{
    return RecordMode::resolved(RecordMode::load(SourceBoard::defaultHome(), FileManager::standard()));
}

NavRailReading StudioMenu::railReading(const std::string& window, const DisplayPreview& preview) const
{
    const Compositor& compositor = preview.compositor();
    return NavRail::reading(m_pages.page(window).section, m_capture, compositor.isRecording(), compositor.isPublishing());
}

void StudioMenu::detach(const std::string& id)
{
    m_pages.detach(id);
    bump();
}

void StudioMenu::finishRecovery(const std::filesystem::path& movie)
{
    try {
        (void)LibraryDesk::finishRecovery(LegacyPaths{SourceBoard::defaultHome()}, movie.string(),
            FileManager::standard());
    } catch (const std::exception& error) {
        setText(m_recoveryMessage, error.what());
    }
}

void StudioMenu::setCapture(CapturePhase phase)
{
    // Must run while m_capture still holds the old phase, since the dropped take is found by
    // comparing the two.
    if (const auto dropped = CaptureDesk::discardsReview(m_capture, phase))
        finishRecovery(*dropped);
    if (phase == m_capture)
        return;
    m_capture = std::move(phase);
    emit changed();
}

void StudioMenu::show(ShellSection section, const std::string& window, bool reviewing)
{
    if (!reviewing && section == ShellSection::quick && std::holds_alternative<CapturePhases::Review>(m_capture))
        setCapture(CapturePhases::Idle{});
    m_pages.show(section, window, reviewing);
    bump();
}

void StudioMenu::open(ShellSection section, const std::string& window)
{
    const ShellSection from = m_pages.page(window).section;
    if (const auto note = CaptureDesk::leave(m_capture, from, section)) {
        setText(m_captureNote, *note);
        setText(m_recordNote, *note);
        // A repeated refusal sets the same notes and emits nothing there; this still raises the
        // tick.
        bump();
        return;
    }
    // Only the record pages are written; remembering is a convenience, so a failure is ignored.
    (void)RecordMode::save(section, SourceBoard::defaultHome(), FileManager::standard());
    // show() ends a review only for the quick page, so the editor's case is handled here.
    if (section == ShellSection::editor && std::holds_alternative<CapturePhases::Review>(m_capture))
        setCapture(CapturePhases::Idle{});
    show(section, window, /*reviewing=*/false);
}

} // namespace ostrel
