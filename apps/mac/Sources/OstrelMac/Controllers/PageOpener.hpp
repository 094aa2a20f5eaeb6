// The page switches of the main windows, asked for by the menus, the capture flow and the controls
// that switch their window's page: leaving a page is up to the capture, a record page is
// remembered for the next window, and leaving a review ends it. StudioMenu owns it; the pages
// that switch their window's page take it.
//
// Main thread only. Every switch of a window that is not attached only raises the counter.
#pragma once

#include "App/ShellModel.hpp"
#include "Controllers/StudioConcern.hpp"

#include <functional>
#include <string>

namespace ostrel {

class CaptureController;
class WindowRegistry;

class PageOpener final : public StudioConcern {
    Q_OBJECT
public:
    PageOpener(WindowRegistry& windows, CaptureController& captures, QObject* parent = nullptr);

    // The record page a window opens first: the page last remembered (record-mode.txt).
    [[nodiscard]] static ShellSection recordPage();

    // Switches a window to a page unless the capture forbids leaving its page (both status lines
    // then say why and the page stays); a record page is remembered in record-mode.txt (a failure
    // to save is ignored); the editor ends a review.
    void open(ShellSection section, const std::string& window);
    // open() for one window, for a control that switches its window's page; does nothing once the
    // opener is gone.
    [[nodiscard]] std::function<void(ShellSection)> opener(std::string window);
    // Shows a page in a window; leaving a review for the quick page ends the review first.
    // Ignored for a window that is not attached, but the counter still rises.
    void show(ShellSection section, const std::string& window, bool reviewing);

private:
    WindowRegistry& m_windows;
    CaptureController& m_captures;
};

} // namespace ostrel
