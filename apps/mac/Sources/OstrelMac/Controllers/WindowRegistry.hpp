// The studio's open main windows: the record of what each one owns, which one has the focus (or
// asked for it before it attached), and the page each one shows. StudioMenu owns it and tells the
// other concerns of every attach, focus and close; they read the windows here.
//
// Main thread only. Every operation on a window that is not attached does nothing.
#pragma once

#include "App/FocusedWindows.hpp"
#include "App/WindowPages.hpp"
#include "Controllers/StudioConcern.hpp"
#include "Controllers/WindowStudio.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace ostrel {

class DisplayPreview;
class MainDisplay;

class WindowRegistry final : public StudioConcern {
    Q_OBJECT
public:
    // `mainDisplay`: the system's main display, which a window without a display of its own uses.
    explicit WindowRegistry(const MainDisplay& mainDisplay, QObject* parent = nullptr);

    [[nodiscard]] const std::map<std::string, WindowStudio>& all() const { return m_windows; }
    [[nodiscard]] std::set<std::string> ids() const;
    [[nodiscard]] const WindowPages& pages() const { return m_pages; }
    [[nodiscard]] const std::optional<std::string>& focused() const { return m_focus.focused; }
    [[nodiscard]] bool isFocused(const std::string& id) const;
    // The focused window's record; none when no window is focused or it is not registered.
    [[nodiscard]] std::optional<WindowStudio> current() const;
    [[nodiscard]] std::optional<WindowStudio> window(const std::string& id) const;
    // The window that owns `preview`, or none.
    [[nodiscard]] std::optional<std::string> windowOf(const DisplayPreview& preview) const;
    // The section of the focused window's page; the studio page when no window is focused.
    [[nodiscard]] ShellSection focusedSection() const;
    [[nodiscard]] ShellSection section(const std::string& window) const { return m_pages.page(window).section; }
    // The system's main display.
    [[nodiscard]] std::uint32_t mainDisplay() const;
    // The display whose per-display bubble settings the focused window uses; 1 without one.
    [[nodiscard]] std::uint32_t studioDisplayID() const;

    // A main window appeared with its capture objects; replaces an earlier record of the window.
    // A window new to the pages shows `firstPage`. True when the window took the focus (the first
    // window, or one whose focus request came early).
    bool attach(const std::string& id, const WindowStudio& studio, ShellSection firstPage);
    // The window became the key window; one that has not attached yet becomes the pending focus.
    // True when the focused window changed.
    bool focus(const std::string& id);
    // Forgets the window's record, page and focus.
    void detach(const std::string& id);
    // Shows a page in a window.
    void show(ShellSection section, const std::string& window, bool reviewing);

private:
    const MainDisplay& m_mainDisplay;
    std::map<std::string, WindowStudio> m_windows;
    FocusedWindows m_focus;
    WindowPages m_pages;
};

} // namespace ostrel
