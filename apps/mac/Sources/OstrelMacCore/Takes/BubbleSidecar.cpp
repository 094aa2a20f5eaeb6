/*
 * Turns the bubble samples of a recording into segments that follow each other without gaps, and
 * keeps them as a JSON array beside the movie. segments() cleans the samples first, gives each one
 * the time up to the next, and then pushes apart those that collide. store() and read() are
 * separate from that step and meet only in the path that file() builds and in the segment's JSON
 * form.
 */
#include "Takes/BubbleSidecar.hpp"

#include "Home/HomeFiles.hpp"
#include "Support/AtomicFile.hpp"
#include "Support/EditorError.hpp"
#include "Support/FileManager.hpp"
#include "Support/JSONFile.hpp"
#include "Takes/BubbleShape.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

// The comparison is with the last sample kept, not the last one seen, so a slow drift is not lost:
// after two steps of 0.00006 the distance is 0.00012 and the sample is kept.
bool repeats(const BubbleSample& sample, const BubbleSample& last)
{
    return sample.shape == last.shape && std::abs(sample.x - last.x) < 0.0001 && std::abs(sample.y - last.y) < 0.0001
        && std::abs(sample.size - last.size) < 0.0001;
}

std::optional<BubbleSample> standardSample(const std::string& shape)
{
    const auto parsed = BubbleShape::parse(shape);
    if (!parsed)
        return std::nullopt;
    return BubbleSample {0, 1, 1, 0.22, std::string(parsed->rawValue())};
}

std::vector<BubbleSample> accepted(std::vector<BubbleSample> samples)
{
    // The sort is stable so that samples with the same time stay in the order they came in, and
    // the later one still decides what follows.
    std::stable_sort(samples.begin(), samples.end(),
        [](const BubbleSample& a, const BubbleSample& b) { return a.atMs < b.atMs; });
    std::vector<BubbleSample> kept;
    for (BubbleSample sample : samples) {
        // Non-finite numbers have to go before the clamps and comparisons below, which give no
        // useful answer for NaN.
        if (!std::isfinite(sample.x) || !std::isfinite(sample.y) || !std::isfinite(sample.size) || sample.size <= 0)
            continue;
        const auto shape = BubbleShape::parse(sample.shape);
        if (!shape)
            continue;
        // The name and numbers are normalised before the repeat test, so "round" after
        // "rounded-square", or two positions both beyond the limit, count as the same state.
        sample.shape = std::string(shape->rawValue());
        sample.x = std::clamp(sample.x, -1.0, 2.0);
        sample.y = std::clamp(sample.y, -1.0, 2.0);
        sample.size = std::min(sample.size, 1.0);
        if (!kept.empty() && repeats(sample, kept.back()))
            continue;
        kept.push_back(std::move(sample));
    }
    return kept;
}

} // namespace

std::vector<BubbleSegment> BubbleSidecar::segments(std::uint64_t durationMs, const std::string& shape,
    const std::vector<BubbleSample>& samples)
{
    const std::uint64_t D = durationMs == 0 ? 1 : durationMs;
    std::vector<BubbleSample> kept = accepted(samples);
    if (kept.empty()) {
        const auto fallback = standardSample(shape);
        if (!fallback)
            return {};
        kept.push_back(*fallback);
    }

    std::vector<BubbleSegment> result;
    result.reserve(kept.size());
    for (std::size_t index = 0; index < kept.size(); ++index) {
        const BubbleSample& sample = kept[index];
        const bool last = index + 1 == kept.size();
        // The first segment starts at 0 whatever its sample's time. With a duration of 10000 and
        // samples at 500 and 4000, the segments are 0–4000 and 4000–10000.
        const std::uint64_t start = index == 0 ? 0 : std::min(D, sample.atMs);
        std::uint64_t end = last ? D : std::min(D, kept[index + 1].atMs);
        if (start >= end)
            end = start + 1;
        BubbleSegment segment;
        segment.id = "bubble-" + std::to_string(index + 1);
        segment.startMs = start;
        segment.endMs = end;
        segment.x = sample.x;
        segment.y = sample.y;
        segment.size = sample.size;
        segment.shape = sample.shape;
        segment.look = ShapeLook::historical();
        result.push_back(std::move(segment));
    }
    // Segments widened to 1 ms above can overlap the next one, so each start is moved to the
    // previous end. With a duration of 1000 and samples at 200, 1200 and 1500, the result is
    // 0–1000, 1000–1001 and 1001–1002; the track may thus run slightly past the duration.
    for (std::size_t index = 1; index < result.size(); ++index) {
        BubbleSegment& segment = result[index];
        segment.startMs = std::max(segment.startMs, result[index - 1].endMs);
        if (segment.startMs >= segment.endMs)
            segment.endMs = segment.startMs + 1;
    }
    BubbleSegment& final = result.back();
    final.endMs = std::max(final.endMs, D);
    if (final.startMs >= final.endMs)
        final.endMs = final.startMs + 1;
    return result;
}

void BubbleSidecar::store(const std::vector<BubbleSegment>& segments, const std::filesystem::path& beside,
    FileManager& fileManager)
{
    if (segments.empty())
        return;
    nlohmann::json array = nlohmann::json::array();
    for (const auto& segment : segments)
        array.push_back(segment.json());
    std::string text;
    try {
        // The JSON library throws when it serialises a string that is not valid UTF-8; the track
        // is then not written.
        text = AtomicFile::jsonText(array);
    } catch (const nlohmann::json::exception&) {
        return;
    }
    try {
        fileManager.createDirectories(beside.parent_path());
    } catch (const std::exception&) {
        // The write below still runs and reports nothing either way.
    }
    try {
        AtomicFile::write(file(beside), text, fileManager);
    } catch (const std::exception&) {
        return;
    }
}

std::optional<std::vector<BubbleSegment>> BubbleSidecar::read(const std::filesystem::path& beside,
    const FileManager& fileManager)
{
    const auto read = JSONFile::load(file(beside), fileManager);
    if (!read.isValue() || !read.value.is_array())
        return std::nullopt;
    std::vector<BubbleSegment> segments;
    segments.reserve(read.value.size());
    try {
        for (const auto& element : read.value)
            segments.push_back(BubbleSegment::parse(element));
    } catch (const EditorError&) {
        return std::nullopt;
    }
    return segments;
}

std::filesystem::path BubbleSidecar::file(const std::filesystem::path& beside)
{
    // The suffix is added to the whole file name instead of replacing its extension, so two movies
    // that differ only in extension do not share a track.
    return beside.parent_path() / (beside.filename().string() + "." + std::string(HomeFiles::bubbles));
}

} // namespace ostrel
