// The rules of the library page's "Share" button for the take open in its player: its texts, the
// base address to share to, the blocking share itself, and the three decisions that keep the
// page's note and link with the right take while the user opens others during a share. The page
// owns the state (busy flag, note, link, the path the link belongs to, a share counter); run()
// blocks for its requests and belongs on background work, the rest is pure and any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

class FileManager;
class ShareTransport;
struct LegacyPaths;

namespace LibraryShare {

inline constexpr std::string_view label = "Share";
inline constexpr std::string_view noneSelected = "No take selected";
inline constexpr std::string_view missingFile = "That take is not on disk.";
inline constexpr std::string_view alreadyRunning = "A share is already running.";

struct Outcome {
    std::string watchLink; // empty when none
    std::string error;     // empty on success
    bool operator==(const Outcome&) const = default;
};

struct ShareFinish {
    bool busy = false;
    std::string note;
    std::string watchLink;
    bool operator==(const ShareFinish&) const = default;
};

struct ShownLink {
    std::string linkedPath;
    std::string note;
    std::string watchLink;
    bool operator==(const ShownLink&) const = default;
};

// The built-in default share address (ShareDefaults::defaultBase).
[[nodiscard]] std::string defaultBase();
// The trimmed base, or the default when that is empty.
[[nodiscard]] std::string base(std::string_view typed);
[[nodiscard]] bool signInReady(std::string_view typed);
[[nodiscard]] std::string signInHelp(std::string_view typed);
[[nodiscard]] bool canShare(std::string_view path);
[[nodiscard]] std::string help(bool hasTake);

// One share of the open take (a saved session of the same sign-in is used as it is, otherwise the
// desktop token is exchanged and saved first). Never throws: a failure comes back as the error,
// with the link it still made when there is one.
[[nodiscard]] Outcome run(std::string_view path, std::string_view base, std::string_view desktopToken,
    std::string_view email, const LegacyPaths& paths, ShareTransport& transport, FileManager& fileManager);

// What the page shows when a share ends; none when another share started since.
[[nodiscard]] std::optional<ShareFinish> completed(std::int64_t token, std::int64_t currentToken, const Outcome& outcome,
    const std::optional<std::string>& openPath, std::string_view sourcePath, std::string_view keptNote,
    std::string_view keptLink);
// What the page shows when another take is opened: its link only when it belongs to that take.
[[nodiscard]] ShownLink appeared(std::string_view linkedPath, std::string_view openPath, std::string_view note,
    std::string_view watchLink);
// The path a new link belongs to: the shared one, when it is still open and a link came.
[[nodiscard]] std::string claim(std::string_view openPath, std::string_view sourcePath, std::string_view watchLink);

} // namespace LibraryShare
} // namespace ostrel
