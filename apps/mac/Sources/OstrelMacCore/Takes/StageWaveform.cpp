/*
 * Produces the loudness peaks drawn under a take and cuts out the part under one clip. waveform()
 * identifies the movie by size and modification time, then tries the memory cache, the cache files
 * and at last the raw audio, which is streamed through a FrameConsumer. peaks() runs the same
 * consumer over bytes in memory. The memory cache is the only state shared between calls, and its
 * lock is not held during file reads.
 */
#include "Takes/StageWaveform.hpp"

#include "Home/HomeFiles.hpp"
#include "Support/FileManager.hpp"
#include "Support/JSONFile.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

namespace fs = std::filesystem;

namespace ostrel {

static constexpr std::size_t readChunk = 65536;
// A store that finds this many entries empties the whole map first, so there is no record of use
// to maintain.
static constexpr std::size_t cacheLimit = 13;

namespace {

// Loudest frame per bucket: frame i of F goes to bucket min(B − 1, i × B ÷ F). Chunks may split a
// frame; up to three bytes wait in the carry for the next chunk.
class FrameConsumer {
public:
    // Both counts must be at least 1, since count1() divides by the frames and subtracts 1 from
    // the buckets. Callers also cap the buckets at the frame count, so that each bucket receives a
    // frame: 3 frames give 3 buckets, not 480.
    FrameConsumer(std::uint64_t frames, std::size_t buckets) : m_frames(frames), m_values(buckets, 0.0) {}

    // Works in three steps: complete a frame left over from the last chunk, count the whole
    // frames, keep the tail. A 6-byte chunk counts one frame and carries 2 bytes; the next chunk's
    // first 2 bytes complete the second frame. Bytes beyond the announced frames are ignored.
    void feed(const unsigned char* bytes, std::size_t count)
    {
        std::size_t at = 0;
        if (m_carried > 0) {
            while (m_carried < 4 && at < count)
                m_carry[m_carried++] = bytes[at++];
            if (m_carried == 4 && m_index < m_frames) {
                count1(m_carry.data());
                m_carried = 0;
            }
        }
        for (; at + 4 <= count && m_index < m_frames; at += 4)
            count1(bytes + at);
        while (at < count && m_index < m_frames && m_carried < 4)
            m_carry[m_carried++] = bytes[at++];
    }

    [[nodiscard]] bool isDone() const { return m_index >= m_frames; }
    // Moves the peaks out, so it can be called only on a consumer that is given up.
    [[nodiscard]] std::vector<double> values() && { return std::move(m_values); }

private:
    static double level(const unsigned char* sample)
    {
        // Samples are signed 16-bit, low byte first. Minus 32768 divided by 32767 is slightly
        // above 1, hence the cap.
        const auto value = static_cast<std::int16_t>(static_cast<std::uint16_t>(sample[0] | (sample[1] << 8)));
        return std::min(std::abs(static_cast<double>(value)) / 32767.0, 1.0);
    }

    void count1(const unsigned char* frame)
    {
        // With 1000 frames and 480 buckets, frame 2 gives 960 / 1000 = bucket 0, frame 3 gives
        // 1440 / 1000 = bucket 1 and frame 999 gives bucket 479.
        const auto buckets = static_cast<std::uint64_t>(m_values.size());
        // index × 480 stays far inside 64 bits for any file a disk can hold.
        const auto bucket = std::min<std::uint64_t>(buckets - 1, m_index * buckets / m_frames);
        // The two channels are not averaged: the louder one counts, so sound on one side only
        // still shows at full height.
        const double loudest = std::max(level(frame), level(frame + 2));
        if (loudest > m_values[bucket])
            m_values[bucket] = loudest;
        ++m_index;
    }

    std::uint64_t m_frames;
    std::uint64_t m_index = 0;
    std::vector<double> m_values;
    std::array<unsigned char, 4> m_carry{};
    std::size_t m_carried = 0;
};

struct WaveMemory {
    std::mutex lock;
    std::map<std::string, std::vector<double>> values;

    static WaveMemory& shared()
    {
        static WaveMemory memory;
        return memory;
    }
};

} // namespace

std::optional<EditorStage::FileIdentity> EditorStage::fileIdentity(const fs::path& file, const FileManager& fileManager)
{
    const auto size = fileManager.fileSize(file);
    const auto modified = fileManager.modificationTime(file);
    if (!size || !modified)
        return std::nullopt;
    // The epoch of file_clock depends on the platform, so the time is converted to the system
    // clock before it is counted from 1970.
    const auto since1970 = std::chrono::file_clock::to_sys(*modified).time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since1970).count();
    return FileIdentity{static_cast<std::uint64_t>(*size), ms > 0 ? static_cast<std::uint64_t>(ms) : 0};
}

// For "take.mov" the longer name, built on "take.mov", comes before the one built on "take". A
// movie without an extension gives the same path twice, which is then tried once.
static std::vector<fs::path> cacheCandidates(const fs::path& movie)
{
    const auto full = movie.parent_path() / (movie.filename().string() + "." + std::string(HomeFiles::wave));
    const auto shortName = movie.parent_path() / (movie.stem().string() + "." + std::string(HomeFiles::wave));
    if (shortName == full)
        return {full};
    return {full, shortName};
}

static std::vector<double> cachedPeaks(const fs::path& movie, const EditorStage::FileIdentity& identity, const FileManager& fileManager)
{
    for (const auto& candidate : cacheCandidates(movie)) {
        const auto file = JSONFile::loadObject(candidate, fileManager);
        if (!file.isValue())
            continue;
        const auto bytes = integerNumber(member(file.value, "bytes"));
        const auto modified = integerNumber(member(file.value, "modifiedMs"));
        const auto* peaks = member(file.value, "peaks");
        if (!bytes || !modified || *bytes != identity.bytes || *modified != identity.modifiedMs || !peaks || !peaks->is_array())
            continue;
        // Entries that are not numbers are skipped. If none remain, the next candidate is tried,
        // and after the last one the empty result sends waveform() to the raw audio.
        std::vector<double> values;
        for (const auto& value : *peaks) {
            if (value.is_number())
                values.push_back(value.get<double>());
        }
        if (!values.empty())
            return values;
    }
    return {};
}

static std::vector<double> rawPeaks(const fs::path& movie, const FileManager& fileManager)
{
    auto sidecar = openPCMSidecar(movie, fileManager);
    if (!sidecar || sidecar->frames <= 0)
        return {};
    const auto frames = static_cast<std::uint64_t>(sidecar->frames);
    FrameConsumer consumer(frames, static_cast<std::size_t>(std::min<std::uint64_t>(frames, EditorStage::waveBuckets)));
    std::vector<unsigned char> buffer(readChunk);
    while (!consumer.isDone()) {
        const auto got = std::fread(buffer.data(), 1, buffer.size(), sidecar->handle.get());
        // End of file or a read error before the announced frame count ends the loop; buckets not
        // reached stay 0.
        if (got == 0)
            break;
        consumer.feed(buffer.data(), got);
    }
    auto values = std::move(consumer).values();
    for (auto& value : values)
        value = std::round(value * 1000) / 1000;
    return values;
}

std::vector<double> EditorStage::waveform(const fs::path& beside, const FileManager& fileManager)
{
    const auto identity = fileIdentity(beside, fileManager);
    std::optional<std::string> key;
    // Size and time are part of the key, so a changed movie misses its old entry, which stays
    // until the map is cleared. Without an identity both caches are skipped.
    if (identity)
        key = beside.string() + "|" + std::to_string(identity->bytes) + "|" + std::to_string(identity->modifiedMs);
    auto& memory = WaveMemory::shared();
    if (key) {
        const std::scoped_lock held(memory.lock);
        if (const auto found = memory.values.find(*key); found != memory.values.end())
            return found->second;
    }
    auto result = identity ? cachedPeaks(beside, *identity, fileManager) : std::vector<double>{};
    if (result.empty())
        result = rawPeaks(beside, fileManager);
    // Empty results are not remembered, so audio or a cache file that appears later is found on
    // the next call.
    if (key && !result.empty()) {
        const std::scoped_lock held(memory.lock);
        if (memory.values.size() >= cacheLimit)
            memory.values.clear();
        memory.values[*key] = result;
    }
    return result;
}

std::vector<double> EditorStage::peaks(std::string_view stereoPCM, int buckets, std::size_t chunkBytes)
{
    if (stereoPCM.size() < 4 || buckets <= 0)
        return {};
    const auto frames = static_cast<std::uint64_t>(stereoPCM.size() / 4);
    FrameConsumer consumer(frames, static_cast<std::size_t>(std::min<std::uint64_t>(frames, static_cast<std::uint64_t>(buckets))));
    // A step of 0 would keep the loop below from advancing.
    const auto step = std::max<std::size_t>(chunkBytes, 1);
    const auto* bytes = reinterpret_cast<const unsigned char*>(stereoPCM.data());
    for (std::size_t at = 0; at < stereoPCM.size(); at += step)
        consumer.feed(bytes + at, std::min(step, stereoPCM.size() - at));
    return std::move(consumer).values();
}

// Rounds outward to whole values: with 480 values over 10000 ms, a clip from 1000 to 1010 ms
// covers 48 to 48.48 and returns value 48 alone. A clip running past the take is cut at the last
// value.
std::vector<double> EditorStage::clipPeaks(const std::vector<double>& waveform, std::uint64_t durationMs, std::uint64_t startMs,
    std::uint64_t endMs)
{
    const auto count = waveform.size();
    if (startMs >= endMs || count == 0 || durationMs == 0)
        return {};
    const double length = static_cast<double>(durationMs);
    const double low = std::floor(static_cast<double>(startMs) / length * static_cast<double>(count));
    const double high = std::ceil(static_cast<double>(endMs) / length * static_cast<double>(count));
    if (low >= static_cast<double>(count))
        return {};
    // The return above guarantees first < count, so last is at least first + 1 and the range is
    // never reversed or empty.
    const auto first = static_cast<std::size_t>(std::max(low, 0.0));
    const auto last = std::min(count, std::max(static_cast<std::size_t>(std::max(high, 0.0)), first + 1));
    return {waveform.begin() + static_cast<std::ptrdiff_t>(first), waveform.begin() + static_cast<std::ptrdiff_t>(last)};
}

} // namespace ostrel
