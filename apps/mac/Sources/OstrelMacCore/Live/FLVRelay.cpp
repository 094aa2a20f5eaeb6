/*
 * Cuts an encoder's byte stream into whole FLV elements and passes them on to subscribers.
 * FLVRelay::feed runs each chunk through the parser, refreshes the cached header, metadata and
 * sequence headers, then delivers the tag to those already primed. An unprimed subscriber waits
 * for a video key frame and first gets the cached prefix. A new header or encoderStarted clears
 * the cache and unprimes everyone, so each has to join again. One mutex covers the parser, cache
 * and subscriber map, and stays held while receivers run.
 */
#include "Live/FLVRelay.hpp"

namespace ostrel {
namespace {

// Each byte goes through uint8_t because a signed char of 0x80 or more would sign-extend and spoil
// the sum. The caller has already checked that the bytes are there.
std::uint32_t be24(const std::string& bytes, std::size_t at)
{
    return (std::uint32_t(std::uint8_t(bytes[at])) << 16) | (std::uint32_t(std::uint8_t(bytes[at + 1])) << 8)
        | std::uint32_t(std::uint8_t(bytes[at + 2]));
}

std::uint32_t be32(const std::string& bytes, std::size_t at)
{
    return (std::uint32_t(std::uint8_t(bytes[at])) << 24) | be24(bytes, at + 1);
}

const char* describe(FLVParseError::Kind kind)
{
    switch (kind) {
    case FLVParseError::Kind::invalidHeader: return "invalid FLV header";
    case FLVParseError::Kind::invalidTag: return "invalid FLV tag";
    case FLVParseError::Kind::oversizedPayload: return "oversized FLV payload";
    }
    return "invalid FLV";
}

} // namespace

FLVParseError::FLVParseError(Kind kind) : std::runtime_error(describe(kind)), kind(kind) {}

// Incomplete elements stay in m_bytes for the next call, so chunk borders may fall anywhere. pos
// only moves past a whole, checked element, and the consumed bytes are erased once at the end.
std::vector<FLVEvent> FLVParser::feed(std::string_view chunk)
{
    m_bytes.append(chunk);
    std::vector<FLVEvent> events;
    std::size_t pos = 0;
    // Erasing up to pos leaves the rejected element at the front of the buffer, so later calls
    // meet it again until the parser is replaced, as encoderStarted does.
    const auto fail = [&](FLVParseError::Kind kind) {
        m_bytes.erase(0, pos);
        throw FLVParseError(kind);
    };
    while (pos < m_bytes.size()) {
        const std::size_t remaining = m_bytes.size() - pos;
        // At an element border 'F' (0x46) can't be a tag, whose type is 8, 9 or 18, so it marks a
        // new header in mid-stream.
        if (!m_hasHeader || m_bytes[pos] == 'F') {
            if (remaining < 3)
                break;
            if (m_bytes.compare(pos, 3, "FLV") != 0)
                fail(FLVParseError::Kind::invalidHeader);
            if (remaining < 9)
                break;
            const std::uint32_t offset = be32(m_bytes, pos + 5);
            // The version must be 1, and only the audio (0x04) and video (0x01) flag bits may be
            // set.
            if (std::uint8_t(m_bytes[pos + 3]) != 1 || (std::uint8_t(m_bytes[pos + 4]) & 0xFA) != 0 || offset < 9)
                fail(FLVParseError::Kind::invalidHeader);
            if (offset > 0x100000)
                fail(FLVParseError::Kind::oversizedPayload);
            // Four bytes of previous-tag size follow the header and must be zero: an offset of 9
            // makes an element of 13 bytes.
            if (remaining < std::size_t(offset) + 4)
                break;
            if (be32(m_bytes, pos + offset) != 0)
                fail(FLVParseError::Kind::invalidHeader);
            events.emplace_back(FLVHeaderEvent{m_bytes.substr(pos, offset + 4)});
            m_hasHeader = true;
            pos += offset + 4;
            continue;
        }
        if (remaining < 11)
            break;
        const std::uint8_t type = std::uint8_t(m_bytes[pos]);
        if ((type != 8 && type != 9 && type != 18) || be24(m_bytes, pos + 8) != 0)
            fail(FLVParseError::Kind::invalidTag);
        const std::uint32_t size = be24(m_bytes, pos + 1);
        // Checked before waiting for the payload, so a bad size can't make the buffer grow while
        // it waits.
        if (size > 0x800000)
            fail(FLVParseError::Kind::oversizedPayload);
        // 11 bytes of tag header, the payload and 4 bytes of trailing size: a payload of 100 needs
        // 115 bytes, and its trailing size must read 111.
        if (remaining < std::size_t(size) + 15)
            break;
        if (be32(m_bytes, pos + 11 + size) != size + 11)
            fail(FLVParseError::Kind::invalidTag);
        FLVTag tag;
        tag.kind = static_cast<FLVTag::Kind>(type);
        // The fourth timestamp byte holds the top eight bits: 00 00 01 followed by 01 gives
        // 0x01000001.
        tag.timestamp = be24(m_bytes, pos + 4) | (std::uint32_t(std::uint8_t(m_bytes[pos + 7])) << 24);
        if (size >= 2) {
            const std::uint8_t p0 = std::uint8_t(m_bytes[pos + 11]);
            const std::uint8_t p1 = std::uint8_t(m_bytes[pos + 12]);
            // Codec 7 is AVC. A payload starting 17 00 is a sequence header and 17 01 a key frame,
            // so no tag is both.
            if (tag.kind == FLVTag::Kind::video && (p0 & 0x0F) == 7) {
                tag.isSequenceHeader = p1 == 0;
                tag.isVideoKeyframe = (p0 & 0xF0) == 0x10 && p1 == 1;
            } else if (tag.kind == FLVTag::Kind::audio && (p0 & 0xF0) == 0xA0) {
                tag.isSequenceHeader = p1 == 0;
            }
        }
        tag.data = std::make_shared<const std::string>(m_bytes.substr(pos, size + 15));
        events.emplace_back(std::move(tag));
        pos += size + 15;
    }
    m_bytes.erase(0, pos);
    return events;
}

// Called with the lock held. The file header must come first and the sequence headers before any
// frame; parts not seen yet add nothing.
std::string FLVRelay::prefix() const
{
    return m_header + m_metadata + m_videoSequence + m_audioSequence;
}

// An id already in use has its receiver replaced and waits for a key frame again. The returned
// prefix is empty until a header has arrived.
std::string FLVRelay::subscribe(const std::string& id, Receiver receive)
{
    std::lock_guard lock(m_lock);
    m_subscribers[id] = Subscriber{false, std::move(receive)};
    return prefix();
}

void FLVRelay::unsubscribe(const std::string& id)
{
    std::lock_guard lock(m_lock);
    m_subscribers.erase(id);
}

// The condition is tested under the relay lock, so no tag can be delivered between the test and
// the unpriming. Like a receiver, it must not call into the relay.
void FLVRelay::rejoin(const std::string& id, const std::function<bool()>& when)
{
    std::lock_guard lock(m_lock);
    if (!when())
        return;
    if (auto found = m_subscribers.find(id); found != m_subscribers.end())
        found->second.primed = false;
}

// With the lock held: a new stream begins; everyone who followed the old one is told to reset.
void FLVRelay::newStream(std::string header)
{
    // Only the loss of an existing header is reported. encoderStarted empties it and sends the
    // reset, so the new encoder's first header doesn't send a second one.
    const bool hadHeader = !m_header.empty();
    m_header = std::move(header);
    m_metadata.clear();
    m_videoSequence.clear();
    m_audioSequence.clear();
    std::vector<std::string> ids;
    for (const auto& [id, subscriber] : m_subscribers)
        ids.push_back(id);
    for (const auto& id : ids) {
        auto found = m_subscribers.find(id);
        if (found == m_subscribers.end())
            continue;
        found->second.primed = false;
        if (hadHeader)
            found->second.receive(FLVReset{});
    }
}

std::uint64_t FLVRelay::encoderStarted()
{
    std::lock_guard lock(m_lock);
    ++m_generation;
    // A fresh parser drops any half element left by the previous encoder, which would otherwise
    // run into the new header.
    m_parser = FLVParser();
    newStream({});
    return m_generation;
}

void FLVRelay::feed(std::string_view chunk, std::optional<std::uint64_t> generation)
{
    std::lock_guard lock(m_lock);
    // Without a generation the chunk is always taken.
    if (generation && *generation != m_generation)
        return;
    for (auto& event : m_parser.feed(chunk)) {
        if (auto* header = std::get_if<FLVHeaderEvent>(&event)) {
            newStream(std::move(header->data));
            continue;
        }
        const FLVTag& tag = std::get<FLVTag>(event);
        const std::string& data = *tag.data;
        // The length is given because the literal holds a zero byte: a string marker, the two-byte
        // length 10 and ten letters make 13.
        static constexpr std::string_view onMetaData("\x02\x00\x0AonMetaData", 13);
        if (tag.kind == FLVTag::Kind::script && std::string_view(data).substr(11).starts_with(onMetaData))
            m_metadata = data;
        if (tag.isSequenceHeader) {
            if (tag.kind == FLVTag::Kind::audio)
                m_audioSequence = data;
            else if (tag.kind == FLVTag::Kind::video)
                m_videoSequence = data;
        }
        // The cache is updated before delivery, so a prefix built below already includes the
        // latest sequence headers.
        std::vector<std::string> ids;
        for (const auto& [id, subscriber] : m_subscribers)
            ids.push_back(id);
        for (const auto& id : ids) {
            auto found = m_subscribers.find(id);
            if (found == m_subscribers.end())
                continue;
            Subscriber& subscriber = found->second;
            if (subscriber.primed) {
                subscriber.receive(tag);
            } else if (tag.isVideoKeyframe && !m_header.empty() && !m_videoSequence.empty()) {
                // Without the AVC sequence header a decoder couldn't use the key frame, so the
                // subscriber waits for a later one.
                subscriber.primed = true;
                subscriber.receive(FLVJoin{prefix()});
                subscriber.receive(tag);
            }
        }
    }
}

} // namespace ostrel
