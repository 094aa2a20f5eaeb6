// One share of a take from a page, and the decisions that keep the page's note and link with the
// take they belong to while the user opens others during a share. Two buttons start one: the
// review's "Share link" exports the take's kept clips and uploads a private copy of the result;
// the library's "Share" uploads the take's own file. Either checks the recipient and signs this
// machine in (a saved session of the same sign-in is used as it is, otherwise the desktop token is
// exchanged and saved) before anything is made or sent.
//
// The share service is reached through the share client's operations (ShareFlowClient binds them
// to the share desk), so the review can hand in its page's data home and transport. A desktop token
// only travels to a base the share client's sign-in rule accepts (https, or http to this machine).
//
// Nothing throws; every failure is a sentence. run blocks on ffmpeg and on every request to the
// service: the pages call it from background work and call completed on the main thread; the rest
// is pure and any thread. The pages own the state (busy flag, note, link, the path the link
// belongs to, a share counter).
#pragma once

#include "Editor/ExportRun.hpp"
#include "Editor/TakeExport.hpp"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

class FileManager;
class ShareTransport;
struct LegacyPaths;

namespace ShareFlow {

inline constexpr std::string_view reviewLabel = "Share link";
// The folder of the review's private copy, in the temporary folder, before its UUID.
inline constexpr std::string_view copyFolderPrefix = "zephyl-review-share-";
inline constexpr std::string_view copyFailed = "io: could not read the take";

inline constexpr std::string_view libraryLabel = "Share";
inline constexpr std::string_view noneSelected = "No take selected";
inline constexpr std::string_view missingFile = "That take is not on disk.";
inline constexpr std::string_view alreadyRunning = "A share is already running.";

// The share client's operations a share calls. Each refusal or failure is thrown as an exception
// whose what() is the sentence to show.
struct ShareClient {
    // The base used for a blank base text: the share client's setting (may be empty).
    std::string defaultBase;
    // Whether a desktop token may be sent to the base.
    std::function<bool(std::string_view base)> signInReady;
    // The one-line hint under the share field for the base.
    std::function<std::string(std::string_view base)> signInHelp;
    // The acceptable recipient address, or throws.
    std::function<std::string(std::string_view email)> requireEmail;
    // Signs this machine in without confirming the session live (a blank token uses the one saved
    // for the base), or throws.
    std::function<void(std::string_view base, std::string_view desktopToken)> rememberLogin;
    // Uploads the file and answers its watch link, or throws.
    std::function<std::string(const std::filesystem::path& file, std::string_view base, std::string_view desktopToken,
        const std::optional<std::string>& email)>
        shareFile;
    // The share link a failure of shareFile still carries; none when it carries none.
    std::function<std::optional<std::string>(const std::exception& failure)> failureLink;
};

struct Outcome {
    std::string exportNote; // the review's export note; empty where the take's own file is shared
    std::string watchLink;  // empty when none
    std::string error;      // empty on success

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

// The text trimmed, or `defaultBase` when that leaves nothing; without one, the built-in default
// share address (ShareDefaults::defaultBase).
[[nodiscard]] std::string base(std::string_view text, std::string_view defaultBase);
[[nodiscard]] std::string base(std::string_view text);
[[nodiscard]] bool signInReady(std::string_view text, const ShareClient& client);
[[nodiscard]] std::string signInHelp(std::string_view text, const ShareClient& client);
// The share desk's own rule for base(text).
[[nodiscard]] bool signInReady(std::string_view text);
[[nodiscard]] std::string signInHelp(std::string_view text);

// The library's button: whether the open take's path allows a share, and its help text.
[[nodiscard]] bool canShare(std::string_view path);
[[nodiscard]] std::string help(bool hasTake);

// The review's share of an export: refused plan, base the token may not travel to, recipient,
// sign-in, export, private copy, upload, in this order; the copy's folder is gone again whatever
// the upload did. A failure before the export is its note as well. `check` reads the export back
// before it is called done, as TakeExport::run does.
[[nodiscard]] Outcome run(const TakeExport::Plan& plan, std::string_view base, std::string_view desktopToken,
    std::string_view email, const ShareClient& client, FileManager& fileManager, const TakeExport::Launcher& launch,
    const TakeExport::OutputCheck& check = TakeExport::checkMovie);

// The library's share of the take's own file: no take, no file on disk, recipient, sign-in,
// upload, through the share desk on `transport`. A failure comes back with the link it still made
// when there is one; a file-system failure as its cause alone.
[[nodiscard]] Outcome run(std::string_view path, std::string_view base, std::string_view desktopToken,
    std::string_view email, const LegacyPaths& paths, ShareTransport& transport, FileManager& fileManager);

// What the page shows when a share ends: nothing when another share started since; the kept note
// and link when the page now shows another take or none; otherwise the outcome, an error shown
// under the export note (once where it is that note) and never with a link.
[[nodiscard]] std::optional<ShareFinish> completed(std::int64_t token, std::int64_t currentToken,
    const Outcome& outcome, const std::optional<std::string>& openPath, std::string_view sourcePath,
    std::string_view keptNote, std::string_view keptLink);

// What the page shows on opening a take: the note and link only for the take they were made for.
[[nodiscard]] ShownLink appeared(std::string_view linkedPath, std::string_view openPath, std::string_view note,
    std::string_view watchLink);

// The path a new link belongs to: the shared one, when it is still open and a link came.
[[nodiscard]] std::string claim(std::string_view openPath, std::string_view sourcePath, std::string_view watchLink);

} // namespace ShareFlow
} // namespace ostrel
