// The names of the application's brand images and the slots of its application icon set.
#pragma once

#include <array>
#include <string_view>

namespace ostrel::BrandAssets {

struct IconSlot {
    std::string_view size;
    std::string_view scale;
    std::string_view file;
};

inline constexpr std::string_view wordmarkName = "OstrelWordmark";
inline constexpr std::string_view wordmarkFile = "ostrel-wordmark-color-orbit.png";
inline constexpr std::string_view iconFile = "AppIcon";

inline constexpr std::array<IconSlot, 10> macSlots{{
    {"16x16", "1x", "icon_16x16.png"},
    {"16x16", "2x", "icon_16x16@2x.png"},
    {"32x32", "1x", "icon_32x32.png"},
    {"32x32", "2x", "icon_32x32@2x.png"},
    {"128x128", "1x", "icon_128x128.png"},
    {"128x128", "2x", "icon_128x128@2x.png"},
    {"256x256", "1x", "icon_256x256.png"},
    {"256x256", "2x", "icon_256x256@2x.png"},
    {"512x512", "1x", "icon_512x512.png"},
    {"512x512", "2x", "icon_512x512@2x.png"},
}};

} // namespace ostrel::BrandAssets
