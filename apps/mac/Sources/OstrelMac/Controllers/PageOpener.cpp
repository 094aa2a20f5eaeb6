/*
 * Switches a window between pages and keeps the capture phase in step with the page shown. A
 * requested switch is first put to the capture desk, which may refuse it with a note; otherwise
 * the page is remembered, a finished review may be closed, and the registry shows the page.
 */
#include "Controllers/PageOpener.hpp"

#include "App/RecordMode.hpp"
#include "Capture/CaptureDesk.hpp"
#include "Capture/SourceBoard.hpp"
#include "Controllers/CaptureController.hpp"
#include "Controllers/WindowRegistry.hpp"
#include "Support/FileManager.hpp"
#include "Support/Log.hpp"

#include <QPointer>

#include <utility>
#include <variant>

namespace ostrel {

namespace {

bool isReviewPhase(const CapturePhase& phase)
{
    return std::holds_alternative<CapturePhases::Review>(phase);
}

} // namespace

PageOpener::PageOpener(WindowRegistry& windows, CaptureController& captures, QObject* parent)
    : StudioConcern(parent)
    , m_windows(windows)
    , m_captures(captures)
{
}

ShellSection PageOpener::recordPage()
{
    return RecordMode::resolved(RecordMode::load(SourceBoard::defaultHome(), FileManager::standard()));
}

void PageOpener::open(ShellSection section, const std::string& window)
{
    const ShellSection from = m_windows.section(window);
    // A refusal returns before anything is saved or shown, so the window stays on its page.
    if (const auto note = CaptureDesk::leave(m_captures.capture(), from, section))
        return m_captures.refuse(*note);
    // Only the record pages are written; remembering is a convenience, so a failure is only logged.
    if (const auto failed = RecordMode::save(section, SourceBoard::defaultHome(), FileManager::standard()))
        Log::write("Studio: the record page was not remembered: " + *failed);
    // Opening the editor ends a review here, because `show` does so only for the quick page.
    if (section == ShellSection::editor && isReviewPhase(m_captures.capture()))
        m_captures.setCapture(CapturePhases::Idle {});
    show(section, window, /*reviewing=*/false);
}

std::function<void(ShellSection)> PageOpener::opener(std::string window)
{
    // The callback owns its copy of the window id and does nothing once this object is gone.
    return [self = QPointer<PageOpener>(this), window = std::move(window)](ShellSection section) {
        if (self)
            self->open(section, window);
    };
}

void PageOpener::show(ShellSection section, const std::string& window, bool reviewing)
{
    // With `reviewing` set, the quick page opens and the review phase stays; without it, a
    // leftover review returns to idle before the page appears.
    if (!reviewing && section == ShellSection::quick && isReviewPhase(m_captures.capture()))
        m_captures.setCapture(CapturePhases::Idle {});
    m_windows.show(section, window, reviewing);
    bump();
}

} // namespace ostrel
