// The desktop clipboard, as the take file actions need it: put one file on it, so that pasting in
// a file manager or a mail composer gives the file itself.
//
// The Linux backend (ProgramClipboard) hands the file's URI to wl-copy on Wayland or xclip on X11;
// tests use FakeClipboard. Calls block for at most a few seconds; any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace ostrel {

class Clipboard {
public:
    virtual ~Clipboard();

    // None when the file is on the clipboard; otherwise why not, in words for the person (which
    // may be empty when the clipboard program gave no reason).
    [[nodiscard]] virtual std::optional<std::string> copyFile(const std::filesystem::path& file) = 0;

    // The process-wide clipboard of the desktop session.
    static Clipboard& standard();
};

} // namespace ostrel
