// The person segmenter on Linux: the selfie-segmentation models (a square 256 × 256 one and a
// landscape 256 × 144 one, one sigmoid channel out) as ONNX, run by OpenCV's DNN module on the
// processor. Fast uses the landscape model on the stretched frame, balanced the square model on
// the stretched frame, accurate the square model on the frame padded to keep its aspect (the mask
// is cut back to the frame). Input is RGB in [0, 1], NCHW.
//
// The models are looked up in OSTREL_SEGMENTATION_DIR, then in "segmentation" beside the
// executable, then where scripts/setup converts them in the source tree. Without the square model
// the segmenter is not available. One thread at a time; nothing throws.
#pragma once

#include "Platform/PersonSegmentation/PersonSegmenter.hpp"

#include <filesystem>
#include <memory>

namespace ostrel {

class OpenCVPersonSegmenter final : public PersonSegmenter {
public:
    static constexpr const char* squareModel = "selfie_segmentation.onnx";
    static constexpr const char* landscapeModel = "selfie_segmentation_landscape.onnx";

    // Loads the models from `folder`; a missing or unreadable model leaves its levels unavailable.
    explicit OpenCVPersonSegmenter(const std::filesystem::path& folder);
    ~OpenCVPersonSegmenter() override;

    // The first folder of the lookup that holds the square model; none when none does.
    [[nodiscard]] static std::optional<std::filesystem::path> modelFolder();

    bool isAvailable() const override;
    std::optional<PersonMask> segment(const std::uint8_t* bgra, std::int64_t width, std::int64_t height,
        SegmentationQuality quality) override;

    struct Nets;

private:
    std::unique_ptr<Nets> m_nets;
};

} // namespace ostrel
