// How the screen source fills its slot: fit with bars, fill with the overflow cut at the crop
// anchor (first cut to 16:9 or 9:16 when asked), or stretch. Plain values; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

enum class FrameFit { fill, fit, stretch };
enum class FillCrop { center, top, left };
enum class FillAspect { source, wide, tall };

// The stored values ("fill", "center", "16:9", ...), which the titles mostly repeat.
[[nodiscard]] std::string_view rawValue(FrameFit fit);
[[nodiscard]] std::string_view rawValue(FillCrop crop);
[[nodiscard]] std::string_view stored(FillAspect aspect);
[[nodiscard]] std::string_view title(FrameFit fit);
[[nodiscard]] std::string_view title(FillCrop crop);
[[nodiscard]] std::string_view title(FillAspect aspect);

// The stored values exactly; none for anything else.
[[nodiscard]] std::optional<FrameFit> frameFitFromRawValue(std::string_view text);
[[nodiscard]] std::optional<FillCrop> fillCropFromRawValue(std::string_view text);
// "16:9" is wide, "9:16" tall, anything else the source's own aspect.
[[nodiscard]] FillAspect fillAspectFromStored(std::string_view text);

// fit becomes fill; fill and stretch become fit.
[[nodiscard]] FrameFit toggled(FrameFit fit);

struct FramePicture {
    FrameFit fit = FrameFit::fill;
    FillCrop crop = FillCrop::center;
    FillAspect aspect = FillAspect::source; // matters only for fill

    // "Fit", "Stretch", or "Fill · <aspect> · <crop>".
    [[nodiscard]] std::string line() const;

    bool operator==(const FramePicture&) const = default;
};

} // namespace ostrel
