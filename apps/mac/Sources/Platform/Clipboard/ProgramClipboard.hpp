// The clipboard through the desktop's own clipboard programs: wl-copy when a Wayland display is
// set, else xclip when an X display is set. The file goes over as a "text/uri-list" item. Both
// programs leave a process behind that serves the clipboard until another program takes it over.
#pragma once

#include "Platform/Clipboard/Clipboard.hpp"

#include <map>
#include <string>

namespace ostrel {

class ProgramClipboard : public Clipboard {
public:
    // The environment that decides the display and the search path; the process's own by default.
    ProgramClipboard();
    explicit ProgramClipboard(std::map<std::string, std::string> environment);

    [[nodiscard]] std::optional<std::string> copyFile(const std::filesystem::path& file) override;

    // "file://" and the path with every byte outside the unreserved set and "/" percent-encoded.
    [[nodiscard]] static std::string fileURI(const std::filesystem::path& file);

private:
    std::map<std::string, std::string> m_environment;
};

} // namespace ostrel
