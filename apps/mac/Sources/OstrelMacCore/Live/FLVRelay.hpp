// The FLV relay between the program encoder and the forwarders: FLVParser cuts the encoder's
// output into FLV elements as chunks arrive; FLVRelay caches what a late subscriber needs (file
// header, onMetaData, AVC and AAC sequence headers) and lets each subscriber in only at a video
// key frame, with that prefix in front. Each encoder launch starts a new generation; output of an
// older one is ignored.
//
// FLVParser::feed throws FLVParseError for malformed bytes, which are never passed on. FLVRelay
// is safe from any thread; subscriber callbacks run with the relay lock held and must not call
// back into the relay.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ostrel {

struct FLVTag {
    enum class Kind : std::uint8_t { audio = 8, video = 9, script = 18 };
    Kind kind = Kind::video;
    std::uint32_t timestamp = 0;
    std::shared_ptr<const std::string> data; // header, payload and trailing size, as in the stream
    bool isVideoKeyframe = false;
    bool isSequenceHeader = false;

    bool operator==(const FLVTag& other) const
    {
        return kind == other.kind && timestamp == other.timestamp && *data == *other.data
            && isVideoKeyframe == other.isVideoKeyframe && isSequenceHeader == other.isSequenceHeader;
    }
};

struct FLVHeaderEvent {
    std::string data;
    bool operator==(const FLVHeaderEvent&) const = default;
};
using FLVEvent = std::variant<FLVHeaderEvent, FLVTag>;

class FLVParseError : public std::runtime_error {
public:
    enum class Kind { invalidHeader, invalidTag, oversizedPayload };
    explicit FLVParseError(Kind kind);
    Kind kind;
};

class FLVParser {
public:
    std::vector<FLVEvent> feed(std::string_view chunk);
    [[nodiscard]] std::size_t buffered() const { return m_bytes.size(); }

private:
    std::string m_bytes;
    bool m_hasHeader = false;
};

struct FLVJoin {
    std::string prefix;
};
struct FLVReset {};
using FLVDelivery = std::variant<FLVJoin, FLVTag, FLVReset>;

class FLVRelay {
public:
    using Receiver = std::function<void(const FLVDelivery&)>;

    std::string subscribe(const std::string& id, Receiver receive);
    void unsubscribe(const std::string& id);
    void rejoin(const std::string& id, const std::function<bool()>& when);
    std::uint64_t encoderStarted();
    void feed(std::string_view chunk, std::optional<std::uint64_t> generation = std::nullopt);

private:
    struct Subscriber {
        bool primed = false;
        Receiver receive;
    };
    [[nodiscard]] std::string prefix() const;
    void newStream(std::string header);

    std::mutex m_lock;
    FLVParser m_parser;
    std::uint64_t m_generation = 0;
    std::string m_header, m_metadata, m_videoSequence, m_audioSequence;
    std::map<std::string, Subscriber> m_subscribers;
};

} // namespace ostrel
