// The picture of one take on the editor's stage: a lane per track with the clip spans that play,
// the camera-bubble spans with their shapes, a pin per recorded input event, the zoom spans set on
// events, and the audio peaks. Pure apart from reading the take's raw audio; never fails.
#pragma once

#include "Takes/TimelineDocument.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ostrel {

class FileManager;

namespace EditorStage {

struct Span {
    std::uint64_t startMs = 0;
    std::uint64_t endMs = 0;
    bool operator==(const Span&) const = default;
};

struct Lane {
    std::string trackID;
    std::string label;
    bool hidden = false;
    std::vector<Span> clips;
    bool operator==(const Lane&) const = default;
};

struct BubbleSpan {
    Span span;
    std::string shape;
    bool operator==(const BubbleSpan&) const = default;
};

struct Picture {
    std::vector<Lane> lanes;
    std::vector<BubbleSpan> bubbles;
    std::vector<std::uint64_t> markers;
    std::vector<Span> zooms;
    std::vector<double> waveform;

    [[nodiscard]] static Picture empty() { return {}; }
    bool operator==(const Picture&) const = default;
};

[[nodiscard]] Picture picture(const TimelineDocument& timeline, const std::vector<std::string>& hidden,
    const std::vector<double>& waveform);

// Peaks of the take's raw mix (<stem>.mix.pcm, 32-bit float mono at 48 kHz), one per 0.1 s; empty
// when the take has none or it cannot be read.
[[nodiscard]] std::vector<double> waveform(const std::filesystem::path& video, const FileManager& fileManager);

} // namespace EditorStage
} // namespace ostrel
