// "Share link" under a freshly recorded take on the review page: sign in with a desktop token,
// export the take's kept clips, upload a private copy of the result and show its watch link; and
// the folds of a result that may arrive after the page moved on, and of the page reopening.
//
// The share service is reached through the share client's operations, which the page hands in
// bound to its data home and transport, so the review side needs neither. A desktop token only
// travels to a base the share client's own sign-in rule accepts (https, or http to this machine).
//
// Nothing throws; every failure is a sentence. run blocks on ffmpeg and on every request to the
// service: the page calls it from a background task and calls completed on the main thread.
#pragma once

#include "Editor/ExportRun.hpp"
#include "Editor/TakeExport.hpp"

#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

class FileManager;

namespace ReviewShare {

inline constexpr std::string_view label = "Share link";
// The folder of the private copy that is uploaded, in the temporary folder, before its UUID.
inline constexpr std::string_view copyFolderPrefix = "zephyl-review-share-";
inline constexpr std::string_view copyFailed = "io: could not read the take";

// The share client's operations a review share calls. Each refusal or failure is thrown as an
// exception whose what() is the sentence to show.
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
    std::string exportNote;
    std::string watchLink;
    std::string error;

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

// The text trimmed, or `defaultBase` when that leaves nothing.
[[nodiscard]] std::string base(std::string_view text, std::string_view defaultBase);
[[nodiscard]] bool signInReady(std::string_view text, const ShareClient& client);
[[nodiscard]] std::string signInHelp(std::string_view text, const ShareClient& client);

// Refused plan, base the token may not travel to, recipient, sign-in, export, private copy,
// upload, in this order; the copy's folder is gone again whatever the upload did.
[[nodiscard]] Outcome run(const TakeExport::Plan& plan, std::string_view base, std::string_view desktopToken,
    std::string_view email, const ShareClient& client, FileManager& fileManager, const TakeExport::Launcher& launch);

// What the page shows on opening: the note and link only for the take they were made for.
[[nodiscard]] ShownLink appeared(std::string_view linkedPath, std::string_view reviewingPath, const std::string& note,
    const std::string& watchLink);

// Nothing when a newer export or share owns the page; the kept note and link when the page now
// reviews another take; otherwise the outcome, an error shown under the export note and never
// with a link.
[[nodiscard]] std::optional<ShareFinish> completed(int token, int currentToken, const Outcome& outcome,
    const std::optional<std::string>& reviewingPath, const std::string& sourcePath, const std::string& keptNote,
    const std::string& keptLink);

} // namespace ReviewShare
} // namespace ostrel
