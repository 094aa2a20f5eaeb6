/*
 * Finds the raw audio file stored beside a movie and reduces it to one loudness value per fixed
 * window. read() opens the first usable candidate and computes the root mean square of each
 * window, and isQuiet() later answers from those values without touching the file again.
 */
#include "Takes/AudioLevels.hpp"

#include "Support/FileManager.hpp"

#include <array>
#include <cmath>

namespace fs = std::filesystem;

namespace ostrel {

// Order is priority, with the mix first. For take.mov each suffix is tried as take.mov.mix.pcm and
// then take.mix.pcm; a name without an extension gives the same path twice, so the second is
// skipped.
std::vector<fs::path> pcmCandidates(const fs::path& movie)
{
    const auto folder = movie.parent_path();
    const auto name = movie.filename().string();
    const auto stem = movie.stem().string();
    std::vector<fs::path> candidates;
    for (const auto* suffix : {"mix.pcm", "system.pcm", "mic.pcm", "camera.pcm"}) {
        const auto full = folder / (name + "." + suffix);
        const auto short_ = folder / (stem + "." + suffix);
        candidates.push_back(full);
        if (short_ != full)
            candidates.push_back(short_);
    }
    return candidates;
}

std::optional<PCMSidecar> openPCMSidecar(const fs::path& beside, const FileManager& fileManager)
{
    for (const auto& candidate : pcmCandidates(beside)) {
        if (!fileManager.exists(candidate))
            continue;
        const auto size = fileManager.fileSize(candidate);
        // A frame is four bytes, two 16-bit channels, so a file under four bytes holds none and
        // the next candidate gets its turn.
        if (!size || *size <= 3)
            continue;
        PCMSidecar sidecar;
        sidecar.handle.reset(std::fopen(candidate.c_str(), "rbe"));
        if (!sidecar.handle)
            continue;
        sidecar.frames = static_cast<std::int64_t>(*size / 4);
        sidecar.path = candidate;
        return sidecar;
    }
    return std::nullopt;
}

static double sample(const unsigned char* bytes)
{
    // Samples are little-endian and signed: the bytes 00 80 form -32768, which becomes -1.0.
    const auto value = static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)));
    return static_cast<double>(value) / 32768.0;
}

std::optional<AudioLevels> AudioLevels::read(const fs::path& beside, const FileManager& fileManager)
{
    auto sidecar = openPCMSidecar(beside, fileManager);
    if (!sidecar)
        return std::nullopt;
    std::vector<double> levels;
    // The three extra bytes leave room for a frame split between reads. If 10 bytes are available,
    // two frames are used and the last 2 bytes move to the front for the next read.
    std::array<unsigned char, 65536 + 3> buffer{};
    std::size_t carried = 0;
    double sum = 0;
    std::size_t count = 0;
    for (;;) {
        const auto got = std::fread(buffer.data() + carried, 1, 65536, sidecar->handle.get());
        if (got == 0) {
            // A read error discards the levels gathered so far, so a partial result never passes
            // for the whole recording.
            if (std::ferror(sidecar->handle.get()))
                return std::nullopt;
            break;
        }
        const auto available = carried + got;
        std::size_t offset = 0;
        for (; offset + 4 <= available; offset += 4) {
            const auto a = sample(buffer.data() + offset);
            const auto b = sample(buffer.data() + offset + 2);
            sum += (a * a + b * b) / 2;
            if (++count == windowFrames) {
                levels.push_back(std::sqrt(sum / windowFrames));
                sum = 0;
                count = 0;
            }
        }
        carried = available - offset;
        for (std::size_t index = 0; index < carried; ++index)
            buffer[index] = buffer[offset + index];
    }
    // The last, shorter window is averaged over its own frames; dividing by windowFrames would
    // make it look too quiet.
    if (count > 0)
        levels.push_back(std::sqrt(sum / static_cast<double>(count)));
    if (levels.empty())
        return std::nullopt;
    return AudioLevels{std::move(levels)};
}

bool AudioLevels::isQuiet(std::uint64_t startMs, std::uint64_t endMs) const
{
    if (startMs >= endMs || rms.empty())
        return false;
    const auto first = startMs / windowMs;
    // The end is exclusive, so one that falls on a window's start leaves that window out.
    const auto last = (endMs - 1) / windowMs;
    // A range reaching past the measured audio counts as not quiet.
    if (last >= rms.size() || last < first)
        return false;
    std::size_t quiet = 0;
    for (auto index = first; index <= last; ++index) {
        if (rms[index] >= 0 && rms[index] < 0.01)
            ++quiet;
    }
    // Some louder windows are tolerated: of 10 windows, 9 quiet ones are enough and 8 are not.
    return static_cast<double>(quiet) / static_cast<double>(last - first + 1) >= 0.85;
}

} // namespace ostrel
