// The content of frame-fit.json: each screen source's remembered FramePicture by source key.
#pragma once

#include "Studio/FramePicture.hpp"

#include <map>
#include <string>

namespace ostrel {

struct FrameFitBook {
    std::map<std::string, FramePicture> pictures;

    // The stored picture, or the default (fill, center, source).
    [[nodiscard]] FramePicture picture(const std::string& key) const
    {
        const auto found = pictures.find(key);
        return found == pictures.end() ? FramePicture {} : found->second;
    }

    bool operator==(const FrameFitBook&) const = default;
};

} // namespace ostrel
