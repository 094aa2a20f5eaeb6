// The small pure rules of the go-live flow: the stream status read from studio.json with its
// label, the labels and next step of a live stream, when a recording of the live program is kept,
// closed and saved, and a destination's label with the program watch's findings. Pure except
// GoLiveStatus::load, which reads one file and never throws.
#pragma once

#include "Live/DestinationTarget.hpp"
#include "Live/ProgramWatch.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace ostrel {

class FileManager;

struct GoLiveStatus {
    std::string stream = "stopped";
    bool reconnecting = false;
    std::int64_t retries = 0;
    std::string message;

    [[nodiscard]] static GoLiveStatus idle() { return {}; }
    [[nodiscard]] std::string label() const;
    [[nodiscard]] static GoLiveStatus load(const std::filesystem::path& studioFile, const FileManager& fileManager);

    bool operator==(const GoLiveStatus&) const = default;
};

enum class GoLiveStep { proceed, reconnect, stop, fail };

namespace GoLiveLabel {
[[nodiscard]] std::string text(bool streaming, bool reconnecting, std::int64_t retries, bool silent, bool frozen);
}

namespace GoLiveSession {
[[nodiscard]] GoLiveStep step(bool cancel, bool exited, bool sent, std::uint32_t reconnects);
[[nodiscard]] std::string label(GoLiveStep after, std::uint32_t retries, bool streaming);
}

namespace LiveProgram {
enum class ExplicitStop { menu, shortcut, liveButton, windowClose, quit };
[[nodiscard]] bool opensFile(bool alreadyRecording);
[[nodiscard]] bool closesOnStop(const std::optional<std::filesystem::path>& openedURL,
    const std::optional<std::filesystem::path>& recordingURL);
[[nodiscard]] bool ownsClose(const std::optional<std::string>& owner, const std::string& closing);
[[nodiscard]] bool acceptsSave(const std::string& failure, std::int64_t frames);
// Why a take's recording is not saved, for the log: empty when it is (acceptsSave and a movie).
[[nodiscard]] std::string saveRefusal(const std::string& failure, std::int64_t frames, bool movieFound);
[[nodiscard]] bool leavesIndependentRecording(ExplicitStop on);
} // namespace LiveProgram

// The destination's label, with " · silent", " · frozen" or " · Picture unchanged for 10 s" when live.
[[nodiscard]] std::string watchdogLabel(const DestinationHealth& health, const ProgramHealth& program);

} // namespace ostrel
