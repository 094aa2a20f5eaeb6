// The person mask of one camera frame, as the segmentation returned it: a mask of its own
// resolution (0 background, 255 person), no mask in force (the camera stays whole), or no person
// (none of the camera shows). A plain value; any thread.
#pragma once

#include <cstdint>
#include <vector>

namespace ostrel {

struct CutoutMask {
    enum class Kind { person, plane, absent };

    Kind kind = Kind::plane;
    std::vector<std::uint8_t> bytes; // person only: width × height bytes, rows without gaps
    std::int64_t width = 0;
    std::int64_t height = 0;

    [[nodiscard]] static CutoutMask plane() { return {}; }
    [[nodiscard]] static CutoutMask absent() { return {Kind::absent, {}, 0, 0}; }
    [[nodiscard]] static CutoutMask person(std::vector<std::uint8_t> bytes, std::int64_t width, std::int64_t height)
    {
        return {Kind::person, std::move(bytes), width, height};
    }

    bool operator==(const CutoutMask&) const = default;
};

} // namespace ostrel
