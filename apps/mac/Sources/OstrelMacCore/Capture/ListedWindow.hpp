// A shareable window as the source board lists it. Note that size comes before origin here.
// Plain value; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace ostrel {

struct ListedWindow {
    std::uint32_t windowID = 0; // the X window id on Linux
    std::string title;          // unchanged; empty when the window has none
    std::string appName;        // the owning application's name, unchanged; empty when none
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t originX = 0;
    std::int64_t originY = 0;

    [[nodiscard]] std::uint32_t id() const { return windowID; }
    // "App · Title" of the trimmed parts; either alone when the other is blank; "Window" for none.
    [[nodiscard]] std::string label() const;

    bool operator==(const ListedWindow&) const = default;
};

} // namespace ostrel
