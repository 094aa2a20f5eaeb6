#include "Takes/EditorStage.hpp"

#include "Takes/TakePaths.hpp"
#include "Support/FileManager.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ostrel {

EditorStage::Picture EditorStage::picture(const TimelineDocument& timeline, const std::vector<std::string>& hidden,
    const std::vector<double>& waveform)
{
    Picture stage;
    std::vector<Span> clips;
    for (const auto& clip : timeline.clips)
        clips.push_back({clip.startMs, clip.endMs});
    for (const auto& track : timeline.tracks) {
        const bool isHidden = std::find(hidden.begin(), hidden.end(), track.id) != hidden.end();
        stage.lanes.push_back({track.id, track.label, isHidden, clips});
    }
    for (const auto& bubble : timeline.bubbles)
        stage.bubbles.push_back({{bubble.startMs, bubble.endMs}, bubble.shape});
    for (const auto& event : timeline.events) {
        stage.markers.push_back(event.timeMs);
        if (event.zoom)
            stage.zooms.push_back({event.timeMs, event.timeMs + event.zoom->durationMs});
    }
    stage.waveform = waveform;
    return stage;
}

std::vector<double> EditorStage::waveform(const std::filesystem::path& video, const FileManager& fileManager)
{
    constexpr std::size_t samplesPerPeak = 4800;
    const auto file = TakePaths::sibling(video, "mix.pcm");
    std::string bytes;
    try {
        if (!fileManager.exists(file))
            return {};
        bytes = fileManager.readFile(file);
    } catch (const std::exception&) {
        return {};
    }
    std::vector<double> peaks;
    const std::size_t count = bytes.size() / sizeof(float);
    for (std::size_t start = 0; start < count; start += samplesPerPeak) {
        double peak = 0;
        for (std::size_t index = start; index < std::min(count, start + samplesPerPeak); ++index) {
            float sample = 0;
            std::memcpy(&sample, bytes.data() + index * sizeof(float), sizeof(float));
            if (std::isfinite(sample))
                peak = std::max(peak, static_cast<double>(std::fabs(sample)));
        }
        peaks.push_back(std::min(peak, 1.0));
    }
    return peaks;
}

} // namespace ostrel
