// The live encoder planning: finding and probing ffmpeg, checking stream addresses, joining keys
// and WHIP tokens, cutting secrets out of every live text, building the encoder's and the
// forwarders' command lines and the plans that decide which destinations can be used, and
// starting ffmpeg children. Stateless; every function may run on any thread.
//
// Address functions throw PublishError with the sentence shown to the user; the plans never throw
// and carry refusal sentences instead.
#pragma once

#include "Audio/PublishError.hpp"
#include "Live/DestinationTarget.hpp"
#include "Live/PublishPipe.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ostrel {

struct WhipEndpoint {
    std::string url;
    std::optional<std::string> authorization;
    bool operator==(const WhipEndpoint&) const = default;
};

struct HostPort {
    std::string host;
    std::uint16_t port = 0;
    bool operator==(const HostPort&) const = default;
};

struct SimulcastPlan {
    std::string program;
    std::vector<std::string> arguments;
    std::vector<DestinationTarget> targets;
    std::map<std::string, std::string> refusals;
    bool baseline = false;
    int fps = 30;
    std::string refusal;
    std::string protocolsText;
    std::string versionText;
    std::string encodersText;
    std::string muxersText;
};

namespace Publisher {

inline constexpr std::string_view tlsNeed = "RTMPS needs FFmpeg built with openssl, gnutls, mbedtls, or securetransport.";
inline constexpr int liveFPS = 30;
// Raw pictures the program encoder's child may queue on its input ("-thread_queue_size").
inline constexpr int queuedPictures = 8;

// Finding and probing the program: FFMPEG_PATH (trimmed) when it names a file, then an ffmpeg
// beside the application, then the folders of PATH in their order; "" when none has one.
using ExistsTest = std::function<bool(const std::string&)>;
[[nodiscard]] std::string ffmpegProgram(const std::optional<std::string>& env,
    const std::optional<std::string>& exeDirectory, std::string_view path, const ExistsTest& exists = {});
// Everything the program printed (standard output, then standard error); never throws.
[[nodiscard]] std::string commandText(const std::string& program, const std::vector<std::string>& arguments);
[[nodiscard]] bool hasLibopus(std::string_view encodersText);
// Whether `ffmpeg -hide_banner -muxers` lists the whip muxer (older builds have none).
[[nodiscard]] bool hasWhipMuxer(std::string_view muxersText);
[[nodiscard]] std::optional<long long> ffmpegMajor(std::string_view versionText);
[[nodiscard]] bool opensslSkipsHostname(std::string_view versionText);
[[nodiscard]] std::string rtmpsRefusal(const std::string& program, std::string_view protocolsText, std::string_view versionText);

// Addresses, keys and redaction.
[[nodiscard]] std::string prepareLiveURL(std::string_view address, const std::optional<std::string>& protocols);
[[nodiscard]] std::string classifyStreamKey(const std::optional<std::string>& key);
[[nodiscard]] std::string appendStreamKey(std::string_view address, const std::optional<std::string>& key);
[[nodiscard]] WhipEndpoint whipEndpoint(std::string_view address);
[[nodiscard]] std::string encodeQuery(std::string_view text);
[[nodiscard]] std::string percentDecode(std::string_view text);
[[nodiscard]] HostPort hostPort(std::string_view address);
[[nodiscard]] std::string redact(std::string_view text, const std::optional<std::string>& key = std::nullopt);

// Command lines and plans.
struct Direct {
    std::string url;
    bool operator==(const Direct&) const = default;
};
struct Relay {
    bool operator==(const Relay&) const = default;
};
using Output = std::variant<Direct, Relay>;

struct Plan {
    std::string program;
    std::vector<std::string> arguments;
    std::string refusal;
    std::string address;
    int fps = 1;
    bool operator==(const Plan&) const = default;
};

[[nodiscard]] std::uint32_t liveBitrateBps(int width, int height, int fps, bool high);
[[nodiscard]] std::vector<std::string> encoderArguments(int width, int height, int fps, const std::string& url,
    const std::optional<std::string>& audioFIFO, bool highQuality);
[[nodiscard]] std::vector<std::string> encoderArguments(int width, int height, int fps,
    const std::optional<std::string>& audioFIFO, bool highQuality, const Output& output, bool baseline);
[[nodiscard]] std::vector<std::string> forwarderArguments(const DestinationTarget& target);

[[nodiscard]] Plan plan(std::string_view address, const std::optional<std::string>& key, int width, int height, int fps,
    const std::optional<std::string>& audioFIFO, bool highQuality, bool alreadyLive, const std::string& ffmpeg,
    std::string_view protocolsText, std::string_view versionText);
[[nodiscard]] SimulcastPlan planSimulcast(const std::vector<DestinationTarget>& targets, int width, int height, int fps,
    bool highQuality, const std::string& ffmpeg, const std::string& protocolsText, const std::string& versionText,
    const std::string& encodersText, const std::optional<std::string>& audioFIFO, const std::string& muxersText);

// Starting children (none when the program cannot be started).
using OutputHandler = std::function<void(std::string_view)>;
[[nodiscard]] std::shared_ptr<PublishPipe> ffmpegPipe(const std::string& program, const std::vector<std::string>& arguments,
    OutputHandler onOutput = {});

} // namespace Publisher
} // namespace ostrel
