// Person segmentation of one camera picture: a mask of the segmenter's own resolution, 0 for
// background and 255 for a person. The Linux backend runs the selfie-segmentation models (square
// and landscape, converted to ONNX by scripts/setup) with OpenCV's DNN module; FakePersonSegmenter
// answers fixed masks and failures for tests.
//
// segment() is called from one thread at a time (the person-mask queue) and never throws: none
// means the segmentation failed. A segmenter whose models are not installed is not available;
// nothing should be submitted to it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace ostrel {

enum class SegmentationQuality { fast, balanced, accurate };

struct PersonMask {
    std::vector<std::uint8_t> bytes; // width × height
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool operator==(const PersonMask&) const = default;
};

class PersonSegmenter {
public:
    static constexpr std::string_view unavailableNote
        = "Person cutout is not available: its segmentation model is not installed. The camera is shown whole.";

    virtual ~PersonSegmenter();
    [[nodiscard]] virtual bool isAvailable() const = 0;
    // `bgra` holds width × height × 4 tightly packed bytes.
    [[nodiscard]] virtual std::optional<PersonMask> segment(const std::uint8_t* bgra, std::int64_t width,
        std::int64_t height, SegmentationQuality quality) = 0;

    // The OpenCV segmenter over the installed models (see OpenCVPersonSegmenter); unavailable when
    // they are missing.
    [[nodiscard]] static std::shared_ptr<PersonSegmenter> system();
};

} // namespace ostrel
