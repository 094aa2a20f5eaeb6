/*
 * Translates the fit, crop and aspect values to stored texts and display titles, and back again.
 * The readers for fit and crop search through rawValue, so those spellings exist once, whereas the
 * aspect texts are written out both in stored and in fillAspectFromStored. FramePicture::line
 * joins the titles into one description.
 */
#include "Studio/FramePicture.hpp"

namespace ostrel {

std::string_view rawValue(FrameFit fit)
{
    switch (fit) {
    case FrameFit::fill: return "fill";
    case FrameFit::fit: return "fit";
    case FrameFit::stretch: return "stretch";
    }
    // Only a value outside the enum gets here; like the other text functions, this one then
    // answers with the default member's text.
    return "fill";
}

std::string_view rawValue(FillCrop crop)
{
    switch (crop) {
    case FillCrop::center: return "center";
    case FillCrop::top: return "top";
    case FillCrop::left: return "left";
    }
    return "center";
}

std::string_view stored(FillAspect aspect)
{
    switch (aspect) {
    case FillAspect::source: return "source";
    case FillAspect::wide: return "16:9";
    case FillAspect::tall: return "9:16";
    }
    return "source";
}

std::string_view title(FrameFit fit)
{
    switch (fit) {
    case FrameFit::fill: return "Fill";
    case FrameFit::fit: return "Fit";
    case FrameFit::stretch: return "Stretch";
    }
    return "Fill";
}

std::string_view title(FillCrop crop)
{
    switch (crop) {
    case FillCrop::center: return "Center";
    case FillCrop::top: return "Top";
    case FillCrop::left: return "Left";
    }
    return "Center";
}

std::string_view title(FillAspect aspect)
{
    switch (aspect) {
    case FillAspect::source: return "Source";
    case FillAspect::wide: return "16:9";
    case FillAspect::tall: return "9:16";
    }
    return "Source";
}

std::optional<FrameFit> frameFitFromRawValue(std::string_view text)
{
    // A new fit must be added to this list as well as to the switches, or its stored text will not
    // be recognised.
    for (const FrameFit fit : {FrameFit::fill, FrameFit::fit, FrameFit::stretch}) {
        if (rawValue(fit) == text)
            return fit;
    }
    return std::nullopt;
}

std::optional<FillCrop> fillCropFromRawValue(std::string_view text)
{
    for (const FillCrop crop : {FillCrop::center, FillCrop::top, FillCrop::left}) {
        if (rawValue(crop) == text)
            return crop;
    }
    return std::nullopt;
}

// Cannot report unknown text, unlike the two readers above: "source", an empty text and "4:3" all
// give the same result.
FillAspect fillAspectFromStored(std::string_view text)
{
    if (text == "16:9")
        return FillAspect::wide;
    if (text == "9:16")
        return FillAspect::tall;
    return FillAspect::source;
}

// Repeated toggling alternates between fit and fill, so stretch is left on the first call and not
// reached again.
FrameFit toggled(FrameFit fit)
{
    switch (fit) {
    case FrameFit::fit: return FrameFit::fill;
    case FrameFit::fill:
    case FrameFit::stretch:
        return FrameFit::fit;
    }
    return FrameFit::fit;
}

// Crop and aspect appear only for fill, the one fit they affect. A default picture reads "Fill ·
// Source · Center".
std::string FramePicture::line() const
{
    switch (fit) {
    case FrameFit::fit: return "Fit";
    case FrameFit::stretch: return "Stretch";
    case FrameFit::fill:
        break;
    }
    return "Fill \u00b7 " + std::string(title(aspect)) + " \u00b7 " + std::string(title(crop));
}

} // namespace ostrel
