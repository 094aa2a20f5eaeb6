// After an install, the new app must start once this process has gone. A five-line bash script
// waits for this process to end and then runs the installed bin/OstrelMac in its place; it is
// started detached, in a session of its own, and outlives the studio. Script and log live in an
// owner-only folder of the user's runtime folder ($XDG_RUNTIME_DIR/ostrel), never in the shared
// temporary folder, and the log is opened without following a link, owner-only.
//
// relaunch() throws UpdateError "The updated app could not be opened." when the script cannot be
// started, and the file system's error when its folder or the script cannot be written. Blocks its
// thread only briefly; any thread.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace ostrel::UpdateRelaunch {

// "$XDG_RUNTIME_DIR/ostrel", or empty when the variable is unset or not an absolute path.
[[nodiscard]] std::filesystem::path runtimeFolder();

// The script's text: "#!/bin/bash", a loop testing `kill -0 <pid>` every 0.2 s, "done", and
// `exec '<app>/bin/OstrelMac'` without a final line break. A single quote in the path is written
// as '\'' so the shell reads the path unchanged.
[[nodiscard]] std::string relaunchScript(pid_t pid, const std::filesystem::path& app);

// Shell single quotes around `text`, each ' inside written as '\''.
[[nodiscard]] std::string quoted(const std::string& text);

// Writes ostrel-relaunch-<UUID>.sh (0755) into `folder` (made owner-only when missing; empty:
// a fresh owner-only folder in the temporary folder) and starts `/bin/bash <script>` detached,
// its output in ostrel-relaunch.log beside it. `waitFor` is the process the script outlives:
// this one, unless a test stands another in. Returns the folder used.
std::filesystem::path relaunch(const std::filesystem::path& app, const std::filesystem::path& folder, pid_t waitFor);

inline constexpr const char* logName = "ostrel-relaunch.log";

} // namespace ostrel::UpdateRelaunch
