// The rules of capture: what a record, stop, page change, window close or review request means in
// the current capture phase (pure, total, no state), and the three file operations of a capture:
// preparing a project session folder with its project.json, reading its id back, and finding the
// newest take for review. Only prepareProject throws. Main thread by convention; any thread works.
#pragma once

#include "App/ShellModel.hpp"
#include "Takes/CapturePhase.hpp"
#include "Support/TimeZone.hpp"

#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace ostrel {

class FileManager;

// The answer to a press of a record control. Build it with the named constructors.
struct CaptureOrder {
    enum class Action { refuse, count, start, stop, cancel, keep };
    Action action = Action::keep;
    CaptureKind kind = CaptureKind::quick; // count, start and stop
    std::string text;                      // refuse

    [[nodiscard]] static CaptureOrder refuse(std::string text) { return {Action::refuse, CaptureKind::quick, std::move(text)}; }
    [[nodiscard]] static CaptureOrder count(CaptureKind kind) { return {Action::count, kind, {}}; }
    [[nodiscard]] static CaptureOrder start(CaptureKind kind) { return {Action::start, kind, {}}; }
    [[nodiscard]] static CaptureOrder stop(CaptureKind kind) { return {Action::stop, kind, {}}; }
    [[nodiscard]] static CaptureOrder cancel() { return {Action::cancel, CaptureKind::quick, {}}; }
    [[nodiscard]] static CaptureOrder keep() { return {Action::keep, CaptureKind::quick, {}}; }

    bool operator==(const CaptureOrder&) const = default;
};

// adopt: move to recording; close: stop and close the recorder writing this file; leave: do nothing.
enum class StartFinish { adopt, close, leave };

struct ReviewOpen {
    enum class Action { refuse, show, missing, keep };
    Action action = Action::keep;
    std::string text;            // refuse
    std::filesystem::path movie; // show

    [[nodiscard]] static ReviewOpen refuse(std::string text) { return {Action::refuse, std::move(text), {}}; }
    [[nodiscard]] static ReviewOpen show(std::filesystem::path movie) { return {Action::show, {}, std::move(movie)}; }
    [[nodiscard]] static ReviewOpen missing() { return {Action::missing, {}, {}}; }
    [[nodiscard]] static ReviewOpen keep() { return {Action::keep, {}, {}}; }

    bool operator==(const ReviewOpen&) const = default;
};

struct CaptureStopTarget {
    enum class Action { window, gone, none };
    Action action = Action::none;
    std::string window;

    [[nodiscard]] static CaptureStopTarget inWindow(std::string window) { return {Action::window, std::move(window)}; }
    [[nodiscard]] static CaptureStopTarget gone() { return {Action::gone, {}}; }
    [[nodiscard]] static CaptureStopTarget none() { return {Action::none, {}}; }

    bool operator==(const CaptureStopTarget&) const = default;
};

namespace CaptureDesk {

inline constexpr std::string_view projectBusy = "A project recording is running. Stop it in Project before using Quick capture.";
inline constexpr std::string_view quickBusy = "Stop Quick capture before recording a project.";
inline constexpr std::string_view reviewBusy = "Stop Quick capture before opening Review.";
inline constexpr std::string_view stopProject = "Stop the project recording before leaving.";
inline constexpr std::string_view noTake = "No take to review.";

using WindowSet = std::set<std::string>;

// `publishing` (whether the focused window publishes a live program) takes no part in the answers.
[[nodiscard]] CaptureOrder quickPress(const CapturePhase& phase, bool countdown, bool publishing);
[[nodiscard]] CaptureOrder projectPress(const CapturePhase& phase, bool publishing);
[[nodiscard]] CaptureOrder menuRecord(const CapturePhase& phase, bool onStudio, bool publishing);

// The refusal of a page change, or none when it may go ahead.
[[nodiscard]] std::optional<std::string> leave(const CapturePhase& phase, ShellSection from, ShellSection to);
[[nodiscard]] ReviewOpen openReview(const CapturePhase& phase, const std::optional<std::filesystem::path>& newest);
[[nodiscard]] std::optional<std::string> captureWindow(const std::optional<std::string>& requested, const WindowSet& open);
[[nodiscard]] bool ownerClosed(const std::optional<std::string>& owner, std::string_view closed, const CapturePhase& phase);
[[nodiscard]] bool startOwns(const CapturePhase& phase, CaptureKind kind, std::string_view window, std::uint64_t generation);
// `file` is active when `active` names the same path text.
[[nodiscard]] StartFinish finishStart(const CapturePhase& phase, CaptureKind kind, std::string_view window,
    std::uint64_t generation, const std::filesystem::path& file, const std::optional<std::filesystem::path>& active);
[[nodiscard]] CaptureStopTarget stopTarget(const std::optional<std::string>& started, const WindowSet& open,
    const std::optional<std::string>& focused);
[[nodiscard]] CapturePhase afterStop(CaptureKind kind, const std::optional<std::filesystem::path>& url, bool openReview);
[[nodiscard]] CapturePhase enteringEditor(const CapturePhase& phase);
// The movie of a review the change of phase drops, if any.
[[nodiscard]] std::optional<std::filesystem::path> discardsReview(const CapturePhase& current, const CapturePhase& next);
[[nodiscard]] bool consumesRecoveryOpen(std::string_view window, const std::optional<std::string>& requested);

// Makes a free session folder for the project `name` with its project.json and returns the place of
// its session.mp4 (not created). Throws UserError when no free folder name is left, and the file
// system's error when the folder or the manifest cannot be written (the folder then stays).
[[nodiscard]] std::filesystem::path prepareProject(const std::filesystem::path& root,
    std::chrono::system_clock::time_point date, std::string_view name, const TimeZone& timeZone,
    FileManager& fileManager);

// The trimmed "id" text of project.json beside the movie; none when missing, unreadable, not an
// object, not a text or blank. Never fails.
[[nodiscard]] std::optional<std::string> projectID(const std::filesystem::path& movie, const FileManager& fileManager);

// The most recently modified of the take movies the library lists under the recording folder
// (TakeFinder: seven levels at most, the takes filed under projects/ too; hidden entries,
// per-source files and "-export" copies left out); the first met on equal dates. Never fails.
[[nodiscard]] std::optional<std::filesystem::path> newestTake(const std::filesystem::path& root, const FileManager& fileManager);

} // namespace CaptureDesk
} // namespace ostrel
