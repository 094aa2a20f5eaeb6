// The desktop's file manager and web browser, as the studio's reveal and open actions need them:
// show a file selected in its folder, and open a web page.
//
// The Linux backend (DesktopWorkspace) asks the session's file manager over D-Bus
// (org.freedesktop.FileManager1.ShowItems) and, when none answers, opens the file's folder with
// xdg-open; pages go to xdg-open. Tests use FakeWorkspace. Calls block for at most a few seconds;
// any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace ostrel {

class Workspace {
public:
    virtual ~Workspace();

    // None when the file manager shows the file; otherwise why not, in words for the person.
    [[nodiscard]] virtual std::optional<std::string> reveal(const std::filesystem::path& file) = 0;
    // Only http and https addresses are opened; anything else is refused with a reason.
    [[nodiscard]] virtual std::optional<std::string> openURL(const std::string& url) = 0;

    // The process-wide workspace of the desktop session.
    static Workspace& standard();
};

} // namespace ostrel
