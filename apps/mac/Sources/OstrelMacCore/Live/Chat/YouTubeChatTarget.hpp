// What a YouTube destination's typed chat target names before any network call: a video (its
// candidate identifier, not yet validated), a channel handle ("@name") or a channel identifier,
// or the sentence that refuses the text. Accepts bare identifiers, watch links with a "v" item,
// short links, "live/<id>" links and channel live links. Pure; any thread.
#pragma once

#include <string>
#include <string_view>

namespace ostrel {

struct YouTubeChatTarget {
    enum class Kind { video, handle, channel, refused };

    Kind kind = Kind::refused;
    std::string value; // the candidate id, the handle with its "@", the channel id, or the refusal

    // `target` is already trimmed. A refusal is one of the two sentences shown to the user.
    [[nodiscard]] static YouTubeChatTarget parse(std::string_view target);
    // Non-empty, at most 128 characters, only ASCII letters, digits, "-" and "_".
    [[nodiscard]] static bool isValidVideoID(std::string_view candidate);

    bool operator==(const YouTubeChatTarget&) const = default;
};

} // namespace ostrel
