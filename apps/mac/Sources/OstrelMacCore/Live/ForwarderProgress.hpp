// The incremental reader of one forwarder's progress stream (ffmpeg's "-progress" key=value
// blocks mixed with its log lines): latest bitrate, size, time, dropped and duplicated frames,
// speed, and the last error line with the destination's secrets removed. A bitrate is computed
// from size and time when ffmpeg reports none. DestinationStats is what the session shows per
// destination. Plain values; the owning forwarder guards them with its lock.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

struct DestinationTarget;

struct DestinationStats {
    std::optional<double> bitrateKbps;
    std::int64_t dropped = 0;
    std::int64_t retries = 0;
    std::optional<std::string> lastError;
    std::chrono::system_clock::time_point since;

    bool operator==(const DestinationStats&) const = default;
};

class ForwarderProgress {
public:
    // An empty block is the end of the stream.
    void feed(std::string_view bytes, const DestinationTarget& target);
    [[nodiscard]] DestinationStats stats(std::int64_t relayDrops, std::int64_t previousDrops, std::int64_t retries,
        std::chrono::system_clock::time_point since) const;

    std::optional<double> bitrateKbps;
    std::optional<std::int64_t> totalSize;
    std::optional<std::int64_t> outTimeUS;
    std::optional<std::int64_t> dropFrames;
    std::optional<std::int64_t> dupFrames;
    std::optional<double> speed;
    bool ended = false;
    std::optional<std::string> lastError;

    static constexpr std::size_t lineLimit = 16384;

private:
    void line(std::string_view text, const DestinationTarget& target);
    void finishBlock();

    std::string m_pending;
    bool m_discarding = false;
    std::optional<double> m_blockBitrate;
    std::optional<std::int64_t> m_blockSize;
    std::optional<std::int64_t> m_blockTimeUS;
    std::optional<std::pair<std::int64_t, std::int64_t>> m_previousSample;
};

} // namespace ostrel
