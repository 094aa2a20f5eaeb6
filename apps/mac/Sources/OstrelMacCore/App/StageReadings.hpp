// What the stage chrome of the record pages shows, read afresh on every redraw: the record
// control's clock and status line, the record status chip and the program badge's size. The
// widgets hand in what they read of the controller and the compositor; the words and the rules
// that pick among them live here, so every page that shows them agrees. Pure; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel::StageReadings {

// The controller's note while a stopped recording is being written out.
inline constexpr std::string_view savingNote = "Saving the recording.";

// The note alone decides when it says so; otherwise the compositor's finishing flag does.
[[nodiscard]] bool saving(std::string_view note, bool finishing);

// The note the chrome reads: the controller's, or while the screen has no picture to record, why
// not, so the chrome says the screen's current state: never ready over a screen that is not there,
// nor an older refusal's reason or the last take's outcome once the screen has moved on. A refusal
// that gives the current reason stays, and so does the note of a take being saved.
[[nodiscard]] std::string_view shownNote(std::string_view note, const std::optional<std::string>& missingPicture);

enum class Tone { muted, tally, amber };

struct ControlReading {
    std::string clock;
    std::string status;
    Tone tone = Tone::muted;
    bool operator==(const ControlReading&) const = default;
};

// The record control: "Saving" (amber), "Recording" or "Recording did not start." (tally) or,
// idle, the note, with "Ready" replaced by the caller's caption. A count-down shows 00:00:0N in
// place of the clock.
[[nodiscard]] ControlReading control(bool recording, std::optional<int> counting, std::string_view caption,
    std::string_view note, bool saving, std::string_view failure, std::optional<std::uint64_t> milliseconds);

// The ring's turn in degrees: a quarter a second, a whole turn every four (truncating remainder).
[[nodiscard]] double ringAngle(double seconds);

enum class ChipState { recording, saving, noted, ready };

struct ChipReading {
    ChipState state = ChipState::ready;
    std::string text; // as the chip draws it, before the capitals
    std::string accessibleName;
    bool operator==(const ChipReading&) const = default;
};

// The record status chip: the running clock while recording (whatever the failure says), else
// the status sentence.
[[nodiscard]] ChipReading chip(bool recording, bool saving, std::string_view failure, std::string_view note,
    std::optional<std::uint64_t> milliseconds);

// "Program" for an empty title.
[[nodiscard]] std::string badgeTitle(std::string_view title);
// The detail when there is one, else "1920×1080" for a size of at least 1 × 1, else empty.
[[nodiscard]] std::string badgeSize(std::int64_t width, std::int64_t height, std::string_view detail);

} // namespace ostrel::StageReadings
