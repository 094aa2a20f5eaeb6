// How a live session is doing at one moment: the program encoder, the program picture and
// microphone, and every destination's state, bitrate, drops, retries and last error, with every
// text cleaned of secrets. LiveHealthFile writes it to live-health.json in the data folder for
// tools outside the studio (one compact JSON object, replaced atomically, mode 0600) and removes
// the file when the session stops. write() throws std::filesystem::filesystem_error; stop() never
// throws. Any thread.
#pragma once

#include "Live/DestinationTarget.hpp"
#include "Live/ForwarderProgress.hpp"
#include "Live/LiveWatchdog.hpp"
#include "Live/ProgramWatch.hpp"

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

struct LiveHealthSnapshot {
    struct Encoder {
        std::string state;
        std::int64_t missedFrames = 0;
        std::int64_t retries = 0;
        std::optional<std::string> failure;
        bool operator==(const Encoder&) const = default;
    };
    struct Destination {
        std::string id, name, url, state;
        std::optional<double> bitrateKbps;
        std::int64_t dropped = 0;
        std::int64_t retries = 0;
        std::optional<std::string> lastError;
        bool operator==(const Destination&) const = default;
    };

    std::chrono::system_clock::time_point updatedAt;
    Encoder encoder;
    bool silent = false;
    bool frozen = false;
    std::vector<Destination> destinations;

    LiveHealthSnapshot() = default;
    LiveHealthSnapshot(std::chrono::system_clock::time_point updatedAt, std::string_view encoderState,
        std::int64_t missedFrames, std::int64_t encoderRetries, const ProgramHealth& program,
        const std::vector<DestinationTarget>& targets, const std::map<std::string, DestinationHealth>& health,
        const std::map<std::string, DestinationStats>& stats, const std::optional<std::string>& encoderFailure);

    [[nodiscard]] std::vector<LiveWatchdogAlert> alerts() const;

    [[nodiscard]] nlohmann::json toJSON() const;
    // Throws nlohmann::json::exception when a required key is missing or of another type.
    [[nodiscard]] static LiveHealthSnapshot fromJSON(const nlohmann::json& object);

    bool operator==(const LiveHealthSnapshot&) const = default;
};

class LiveHealthFile final {
public:
    explicit LiveHealthFile(const std::filesystem::path& home);
    [[nodiscard]] const std::filesystem::path& file() const { return m_file; }
    void write(const LiveHealthSnapshot& snapshot);
    void stop();

private:
    const std::filesystem::path m_file;
    std::mutex m_lock;
};

} // namespace ostrel
