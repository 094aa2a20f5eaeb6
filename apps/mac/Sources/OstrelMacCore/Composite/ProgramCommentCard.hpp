// The chat message shown on the program: who wrote it, what, and on which platform. A plain
// value; any thread.
#pragma once

#include "Live/StreamPlatform.hpp"

#include <string>

namespace ostrel {

struct ProgramCommentCard {
    std::string author;
    std::string text;
    StreamPlatform platform = StreamPlatform::custom;
    bool operator==(const ProgramCommentCard&) const = default;
};

} // namespace ostrel
