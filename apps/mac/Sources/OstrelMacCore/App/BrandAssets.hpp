// The names of the application's brand images: the mark's drawing is "AppIcon.svg" among the
// studio's resources and in the installed share folder.
#pragma once

#include <string_view>

namespace ostrel::BrandAssets {

inline constexpr std::string_view iconFile = "AppIcon";

} // namespace ostrel::BrandAssets
