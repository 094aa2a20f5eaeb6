/*
 * Turns the stored mode, blur amount and image id into one value and tells which background
 * applies to a bubble shape. The named factories go through the same constructor as stored data,
 * so the same limits hold for both.
 */
#include "Composite/CameraBackground.hpp"

#include "Composite/CutoutLook.hpp"

#include <algorithm>
#include <cmath>

namespace ostrel {

static double limitedAmount(double amount)
{
    // The finite test comes first because clamp would pass NaN through. Infinity therefore gives
    // 0.5, not 1, while 3 gives 1.
    return std::isfinite(amount) ? std::clamp(amount, 0.0, 1.0) : 0.5;
}

CameraBackground::CameraBackground(const std::optional<std::string>& mode, std::optional<double> blur,
    const std::optional<std::string>& image)
{
    if (!mode)
        return;
    // Each kind takes only its own argument, so a leftover blur amount or image id doesn't make
    // two otherwise equal backgrounds differ.
    if (*mode == "blur") {
        m_kind = Kind::blur;
        m_amount = limitedAmount(blur.value_or(0.5));
    } else if (*mode == "replace") {
        m_kind = Kind::replace;
        m_imageID = image.value_or(std::string());
    } else if (*mode == "remove") {
        m_kind = Kind::remove;
    }
}

CameraBackground CameraBackground::blurred(double amount)
{
    return CameraBackground(std::string("blur"), amount, std::nullopt);
}

CameraBackground CameraBackground::replaced(std::string imageID)
{
    return CameraBackground(std::string("replace"), std::nullopt, std::move(imageID));
}

CameraBackground CameraBackground::removed()
{
    return CameraBackground(std::string("remove"), std::nullopt, std::nullopt);
}

std::string_view CameraBackground::mode() const
{
    switch (m_kind) {
    case Kind::blur: return "blur";
    case Kind::replace: return "replace";
    case Kind::off: return "off";
    case Kind::remove: return "remove";
    }
    // Satisfies paths outside the enumerators and agrees with the default kind.
    return "off";
}

double CameraBackground::strength() const
{
    return m_kind == Kind::blur ? m_amount : 0.5;
}

CameraBackground CameraBackground::forShape(BubbleShape shape) const
{
    if (shape != BubbleShape::cutout || m_kind == Kind::remove)
        return *this;
    return CameraBackground();
}

bool CameraBackground::needsSegmentation(BubbleShape shape, const CutoutLook& look)
{
    // Tests the look's background as given, without applying the shape rule first; the cutout
    // shape already needs segmentation by itself.
    return shape == BubbleShape::cutout || look.cutout || look.background.kind() != Kind::off;
}

} // namespace ostrel
