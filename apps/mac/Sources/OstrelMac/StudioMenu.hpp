// The application-wide studio controller that every main window, page and the menu bar share. It
// holds the capture phase with its two status lines, the page each main window shows, and the
// change counter `tick` that almost every command raises so that views redraw even when only
// objects outside the controller changed. Views read it and redraw on `changed`.
//
// This form carries the page choice: the window registry's pages, the capture phase and the page
// commands; the recording flow, presets, looks and the other studio state join it later.
//
// Main thread only. No failure leaves an operation: refusals are silent or become the status
// lines, store failures become `recoveryMessage`. Every store call uses the data home of
// SourceBoard::defaultHome() and the standard file manager.
#pragma once

#include "App/ShellModel.hpp"
#include "App/StudioChrome.hpp"
#include "App/WindowPages.hpp"
#include "Takes/CapturePhase.hpp"

#include <QObject>

#include <cstdint>
#include <filesystem>
#include <string>

namespace ostrel {

class DisplayPreview;

class StudioMenu final : public QObject {
    Q_OBJECT
public:
    explicit StudioMenu(QObject* parent = nullptr);

    [[nodiscard]] std::int64_t tick() const { return m_tick; }
    [[nodiscard]] const CapturePhase& capture() const { return m_capture; }
    [[nodiscard]] const WindowPages& pages() const { return m_pages; }
    [[nodiscard]] const std::string& recordNote() const { return m_recordNote; }
    [[nodiscard]] const std::string& captureNote() const { return m_captureNote; }
    [[nodiscard]] const std::string& recoveryMessage() const { return m_recoveryMessage; }

    // The record page the window's record row opens: the page last remembered (record-mode.txt).
    [[nodiscard]] ShellSection recordPage() const;
    // What a window's navigation rail shows: its page, the capture phase and whether the
    // compositor of `preview` records or publishes right now.
    [[nodiscard]] NavRailReading railReading(const std::string& window, const DisplayPreview& preview) const;

    // A main window appeared: a window seen for the first time shows the remembered record page
    // (record-mode.txt: studio, project, else quick). Attaching again keeps its page.
    void attach(const std::string& id);
    // The window disappeared: its page is forgotten.
    void detach(const std::string& id);

    // Stores the phase; a phase that drops the review of a take first closes that take's
    // crash-recovery entry in the catalog.
    void setCapture(CapturePhase phase);
    // Shows a page in a window; leaving a review for the quick page ends the review first.
    // Ignored for a window that is not attached, but `tick` still rises.
    void show(ShellSection section, const std::string& window, bool reviewing);
    // Switches a window to a page unless the capture forbids leaving its page (both status lines
    // then say why and the page stays); a record page is remembered in record-mode.txt (a failure
    // to save is ignored); the editor ends a review.
    void open(ShellSection section, const std::string& window);

signals:
    // Any field a view reads changed (the counter, the phase, the pages or a text).
    void changed();

private:
    void bump();
    void setText(std::string& field, const std::string& text);
    void finishRecovery(const std::filesystem::path& movie);

    std::int64_t m_tick = 0;
    std::string m_recordNote = "Not recording.";
    CapturePhase m_capture = CapturePhases::Idle{};
    std::string m_captureNote;
    std::string m_recoveryMessage;
    WindowPages m_pages;
};

} // namespace ostrel
