// The background behind the person cutout: blurred with a strength, replaced by an image, off, or
// removed. Built from its stored form (mode text, blur amount, image id); never fails. A plain
// value; any thread.
#pragma once

#include "Takes/BubbleShape.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

struct CutoutLook;

class CameraBackground {
public:
    enum class Kind { blur, replace, off, remove };

    CameraBackground() = default;
    // "blur" (amount limited to 0 ... 1, 0.5 when none or not finite), "replace" (the image id,
    // empty when none), "remove"; any other text, or none, is off. Texts compare exactly.
    CameraBackground(const std::optional<std::string>& mode, std::optional<double> blur,
        const std::optional<std::string>& image);

    [[nodiscard]] static CameraBackground blurred(double amount);
    [[nodiscard]] static CameraBackground replaced(std::string imageID);
    [[nodiscard]] static CameraBackground removed();

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] std::string_view mode() const;
    // The blur amount for blur; 0.5 for every other kind.
    [[nodiscard]] double strength() const;
    // The image id for replace; empty for every other kind.
    [[nodiscard]] const std::string& imageID() const { return m_imageID; }

    // The background in force for a bubble shape: the cutout shape keeps only remove (everything
    // else becomes off); every other shape keeps the background.
    [[nodiscard]] CameraBackground forShape(BubbleShape shape) const;
    // Whether camera frames go to the person segmentation: the cutout shape, the look's cutout, or
    // a background in force.
    [[nodiscard]] static bool needsSegmentation(BubbleShape shape, const CutoutLook& look);

    bool operator==(const CameraBackground&) const = default;

private:
    Kind m_kind = Kind::off;
    double m_amount = 0.5;
    std::string m_imageID;
};

} // namespace ostrel
