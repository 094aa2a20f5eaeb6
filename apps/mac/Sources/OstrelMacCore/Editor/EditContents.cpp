/*
 * Builds a phrase by counting takes first, then making one pass over the placed clips for each row
 * of the noun table, and joining the non-zero counts.
 */
#include "Editor/EditContents.hpp"

#include "Takes/EditSequence.hpp"

#include <array>
#include <string_view>
#include <vector>

namespace ostrel {

namespace {

// An empty kind marks the catch-all row, which counts clips whose kind isKnown() refuses.
struct Noun {
    std::string_view kind;
    std::string_view one;
    std::string_view many;
};

// In the order they are said.
constexpr std::array<Noun, 6> placed {{{"image", "an image", "images"}, {"text", "a text", "texts"},
    {"card", "a card", "cards"}, {"overlay", "an overlay", "overlays"}, {"audio", "a sound", "sounds"},
    {"", "a clip", "clips"}}};

bool isKnown(const std::string& kind)
{
    for (const Noun& noun : placed) {
        if (!noun.kind.empty() && noun.kind == kind)
            return true;
    }
    // A video clip has no row of its own, yet counts as known so that the catch-all does not
    // report it as "a clip".
    return kind == "video";
}

std::string counted(std::size_t count, std::string_view one, std::string_view many)
{
    return count == 1 ? std::string(one) : std::to_string(count) + " " + std::string(many);
}

} // namespace

std::string EditContents::said(const EditSequence& sequence)
{
    std::vector<std::string> parts {counted(sequence.takes.size(), "1 take", "takes")};
    for (const Noun& noun : placed) {
        std::size_t count = 0;
        for (const CompositorClip& clip : sequence.compositor.clips) {
            if (noun.kind.empty() ? !isKnown(clip.kind) : clip.kind == noun.kind)
                ++count;
        }
        if (count != 0)
            parts.push_back(counted(count, noun.one, noun.many));
    }
    std::string text = parts.front();
    // Only the last part is joined with "and": three takes, two images and one text give "3
    // takes", then ", 2 images", then " and a text".
    for (std::size_t index = 1; index < parts.size(); ++index)
        text += (index + 1 == parts.size() ? " and " : ", ") + parts[index];
    return text;
}

} // namespace ostrel
