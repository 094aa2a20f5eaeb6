// The source identity a screen picture is delivered under; the same ids name the per-source
// files of project recordings. Pure; any thread.
#pragma once

#include "Studio/CaptureChoice.hpp"

#include <optional>
#include <string>

namespace ostrel::DisplayIso {

struct Source {
    std::optional<std::string> id;
    std::string label;
    bool operator==(const Source&) const = default;
};

// ("display-7", "Display 7"), ("window-7", "Window 7"); the automatic pick has no id and "".
[[nodiscard]] Source source(const CaptureChoice::Picture& picture);

} // namespace ostrel::DisplayIso
