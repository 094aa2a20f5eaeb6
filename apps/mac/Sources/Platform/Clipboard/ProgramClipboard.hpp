// The clipboard through the desktop's own clipboard programs: wl-copy when a Wayland display is
// set, else xclip when an X display is set. A file goes over as a "text/uri-list" item, a text as
// UTF-8 text and a picture as "image/jpeg". Both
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
    [[nodiscard]] std::optional<std::string> copyText(const std::string& text) override;
    [[nodiscard]] std::optional<std::string> copyJPEG(const std::string& bytes) override;

    // "file://" and the path with every byte outside the unreserved set and "/" percent-encoded.
    [[nodiscard]] static std::string fileURI(const std::filesystem::path& file);

private:
    // Hands `bytes` to the clipboard program as one item of that type (xclip may name it otherwise).
    [[nodiscard]] std::optional<std::string> put(const std::string& bytes, const std::string& waylandType,
        const std::string& xTarget);

    std::map<std::string, std::string> m_environment;
};

} // namespace ostrel
