// One destination ready to publish (its display address without secrets, the publish address with
// the key or token joined in), and the health of its forwarder. Values; any thread.
#pragma once

#include "Live/StreamPlatform.hpp"

#include <string>
#include <string_view>

namespace ostrel {

struct DestinationTarget {
    enum class Kind { rtmp, whip };

    std::string id;
    std::string name;
    StreamPlatform platform = StreamPlatform::custom;
    std::string url;        // secrets removed
    std::string publishURL; // with the key or token
    Kind kind = Kind::rtmp;

    DestinationTarget() = default;
    // `url` is cleaned of every secret it may carry; `publishURL` is kept as given.
    DestinationTarget(std::string id, std::string name, StreamPlatform platform, std::string_view url,
        std::string publishURL, Kind kind);

    // name · url: never a secret.
    [[nodiscard]] std::string description() const;
    // The text with this destination's key, token and every address cut down.
    [[nodiscard]] std::string redact(std::string_view text) const;

    bool operator==(const DestinationTarget&) const = default;
};

struct DestinationHealth {
    enum class State { idle, connecting, live, reconnecting, down };

    State state = State::idle;
    int retry = 0;
    std::string reason;

    [[nodiscard]] static DestinationHealth idle() { return {}; }
    [[nodiscard]] static DestinationHealth connecting() { return {State::connecting, 0, {}}; }
    [[nodiscard]] static DestinationHealth live() { return {State::live, 0, {}}; }
    [[nodiscard]] static DestinationHealth reconnecting(int retry) { return {State::reconnecting, retry, {}}; }
    [[nodiscard]] static DestinationHealth down(std::string reason) { return {State::down, 0, std::move(reason)}; }

    [[nodiscard]] std::string label() const;

    bool operator==(const DestinationHealth&) const = default;
};

} // namespace ostrel
