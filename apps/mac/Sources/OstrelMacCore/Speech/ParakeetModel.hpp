// The speech model's availability as the settings page and the transcription runner report it.
// A plain value; any thread.
#pragma once

#include <string>
#include <string_view>

namespace ostrel::ParakeetModel {

// The reason every transcription and the settings page give when no model is found.
inline constexpr std::string_view missingMessage = "Transcription model not detected";

struct Status {
    bool ready = false;
    std::string path;    // the model folder; empty when not ready
    std::string message; // empty when ready

    [[nodiscard]] static Status missing() { return {false, {}, std::string(missingMessage)}; }

    bool operator==(const Status&) const = default;
};

} // namespace ostrel::ParakeetModel
