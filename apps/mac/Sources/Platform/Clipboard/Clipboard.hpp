// The desktop clipboard, as the take file actions and the studio's still need it: put one file on
// it (pasting in a file manager or a mail composer gives the file itself), a plain text, or the
// bytes of a JPEG picture ("image/jpeg").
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
    // The same answers for a UTF-8 text and for a JPEG picture's bytes.
    [[nodiscard]] virtual std::optional<std::string> copyText(const std::string& text) = 0;
    [[nodiscard]] virtual std::optional<std::string> copyJPEG(const std::string& bytes) = 0;

    // The process-wide clipboard of the desktop session.
    static Clipboard& standard();
};

} // namespace ostrel
