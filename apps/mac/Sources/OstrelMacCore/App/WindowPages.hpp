// Which page each attached main window shows, keyed by the window's identifier. The studio
// controller keeps the one value and is its only writer; main thread. Nothing here throws.
#pragma once

#include "App/ShellModel.hpp"

#include <map>
#include <string>

namespace ostrel {

struct WindowPages {
    struct Page {
        ShellSection section = ShellSection::quick;
        bool reviewing = false;
        bool operator==(const Page&) const = default;
    };

    std::map<std::string, Page> pages;

    // False, and nothing changes, when the window is already attached; otherwise it starts on the
    // Quick page, not reviewing.
    bool attach(const std::string& id);
    void detach(const std::string& id);
    // A window that is not attached reads as the Quick page, not reviewing.
    [[nodiscard]] Page page(const std::string& id) const;
    // Ignored for a window that is not attached: no entry is created.
    void show(ShellSection section, const std::string& window, bool reviewing);

    bool operator==(const WindowPages&) const = default;
};

} // namespace ostrel
