/*
 * Reads a forwarder's mixed progress and log output as it arrives and keeps the latest figures.
 * feed joins bytes into lines, line sorts each into a known key or an error text, and a "progress"
 * key closes the block through finishBlock. There a missing bitrate is worked out from the
 * previous block's size and time. stats then combines these figures with the caller's own counts.
 */
#include "Live/ForwarderProgress.hpp"

#include "Live/DestinationTarget.hpp"
#include "Live/LiveText.hpp"
#include "Support/Text.hpp"

#include <charconv>
#include <cmath>

namespace ostrel {
namespace {

// from_chars takes no leading plus, so it is removed first. The whole text must be a number: "12a"
// gives none.
std::optional<std::int64_t> integer(std::string_view text)
{
    if (text.starts_with('+'))
        text.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Units are dropped before parsing, so "2500.5kbits/s" gives 2500.5 and "1.01x" gives 1.01, while
// "N/A" gives none. from_chars also accepts "inf" and "nan", hence the finite check.
std::optional<double> numeric(std::string_view value)
{
    std::string text;
    for (std::size_t i = 0; i < value.size();) {
        if (value.substr(i).starts_with("kbits/s")) {
            i += 7;
        } else if (value[i] == 'x') {
            ++i;
        } else {
            text += value[i++];
        }
    }
    const std::string_view number = LiveText::trimASCII(text);
    double result = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), result);
    if (number.empty() || error != std::errc() || end != number.data() + number.size() || !std::isfinite(result)
        || result < 0)
        return std::nullopt;
    return result;
}

} // namespace

// Either line break ends a line; the empty line between "\r" and "\n" is ignored by line.
void ForwarderProgress::feed(std::string_view bytes, const DestinationTarget& target)
{
    for (const char c : bytes) {
        if (c == '\r' || c == '\n') {
            if (!m_discarding)
                line(LiveText::replacingInvalidUTF8(m_pending), target);
            m_pending.clear();
            m_discarding = false;
        } else if (!m_discarding) {
            // A line may hold 16384 bytes; one more drops all of it, and the rest is skipped up to
            // the next break.
            if (m_pending.size() >= lineLimit) {
                m_pending.clear();
                m_discarding = true;
            } else {
                m_pending += c;
            }
        }
    }
    // The stream may end without a line break, so the last line is handled here.
    if (bytes.empty() && !m_discarding && !m_pending.empty()) {
        line(LiveText::replacingInvalidUTF8(m_pending), target);
        m_pending.clear();
    }
}

void ForwarderProgress::line(std::string_view text, const DestinationTarget& target)
{
    const std::string whole = trimmed(text);
    if (whole.empty())
        return;
    const auto equals = whole.find('=');
    // Text without "=" is a log message, and is redacted before it is kept.
    if (equals == std::string::npos) {
        lastError = target.redact(whole);
        return;
    }
    const std::string key(LiveText::trimASCII(std::string_view(whole).substr(0, equals)));
    const std::string value(LiveText::trimASCII(std::string_view(whole).substr(equals + 1)));
    const auto reading = numeric(value);
    if (key == "bitrate") {
        if (reading) {
            bitrateKbps = reading;
            m_blockBitrate = reading;
        }
    } else if (key == "total_size") {
        // An unreadable or negative value leaves the last good one in place. The m_block copies
        // belong to the current block alone.
        if (const auto size = integer(value); size && *size >= 0) {
            totalSize = size;
            m_blockSize = size;
        }
    } else if (key == "out_time_us") {
        if (const auto time = integer(value)) {
            outTimeUS = time;
            m_blockTimeUS = time;
        }
    } else if (key == "drop_frames") {
        if (const auto count = integer(value); count && *count >= 0)
            dropFrames = count;
    } else if (key == "dup_frames") {
        if (const auto count = integer(value); count && *count >= 0)
            dupFrames = count;
    } else if (key == "speed") {
        if (reading)
            speed = reading;
    } else if (key == "progress") {
        if (value == "continue" || value == "end") {
            finishBlock();
            ended = value == "end";
        }
    } else if (key.find_first_of(" \t\n\r\v\f:[") != std::string::npos) {
        lastError = target.redact(whole);
    }
}

void ForwarderProgress::finishBlock()
{
    if (m_blockSize && m_blockTimeUS) {
        if (!m_blockBitrate && m_previousSample && *m_blockSize > m_previousSample->first
            && *m_blockTimeUS > m_previousSample->second) {
            // Bytes per microsecond times 8000 is kilobits per second: 250000 bytes over 1000000
            // µs give 2000. Size and time must both have grown, which also rules out dividing by
            // zero.
            const double kbps = double(*m_blockSize - m_previousSample->first) * 8000.0
                / double(*m_blockTimeUS - m_previousSample->second);
            if (std::isfinite(kbps) && kbps > 0)
                bitrateKbps = kbps;
        }
        // Stored even when the block had its own bitrate, so a later block without one is measured
        // against its nearest complete predecessor.
        m_previousSample = std::pair(*m_blockSize, *m_blockTimeUS);
    }
    // Cleared so that a value from this block can't pass for one the next block lacks.
    m_blockBitrate.reset();
    m_blockSize.reset();
    m_blockTimeUS.reset();
}

DestinationStats ForwarderProgress::stats(std::int64_t relayDrops, std::int64_t previousDrops, std::int64_t retries,
    std::chrono::system_clock::time_point since) const
{
    // Drops add up from three sources; with 3 in the relay, 2 from before and no drop_frames yet,
    // the total is 5.
    return {bitrateKbps, relayDrops + previousDrops + dropFrames.value_or(0), retries, lastError, since};
}

} // namespace ostrel
