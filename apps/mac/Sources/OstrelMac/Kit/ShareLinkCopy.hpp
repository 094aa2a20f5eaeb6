// Putting a share link on the clipboard from a page: the clipboard program may take a moment, so
// the copy runs on the background runner and its answer comes back on the main thread, where the
// page shows "Copied" only for a copy that was made and otherwise says why not.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace ostrel {

class BackgroundTasks;
class Clipboard;
class MainExecutor;

namespace ShareLinkCopy {

// Copies `link` as text and calls `done` on the main thread: with none when the link is on the
// clipboard, else with the sentence to show ("could not copy the link", with the clipboard's
// reason after ": " when it gave one). The clipboard and the runners outlive the copy; `done`
// guards its own target.
void start(Clipboard& clipboard, BackgroundTasks& background, MainExecutor& main, std::string link,
    std::function<void(const std::optional<std::string>& failure)> done);

} // namespace ShareLinkCopy
} // namespace ostrel
