/*
 * Puts into words what an edit contains, such as "2 takes and an image". Each case builds a
 * sequence with a number of takes and a list of placed clip kinds, and compares the whole
 * sentence.
 */
#include "Editor/EditContents.hpp"

#include "Takes/EditSequence.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel {
namespace {

// An edit of `takes` takes laid end to end, with `placed` clips of these kinds over them.
EditSequence editHolding(std::size_t takes, const std::vector<std::string>& placed)
{
    std::vector<SequenceTake> line;
    for (std::size_t index = 0; index < takes; ++index)
        line.push_back({"/t/take-" + std::to_string(index) + ".mp4", index * 1000, 1000});
    EditSequence sequence("/t/take-0.mp4", line);
    for (std::size_t index = 0; index < placed.size(); ++index)
        sequence.compositor.clips.emplace_back("placed-" + std::to_string(index), placed[index], 1, 0, 500, "x", 1.0);
    return sequence;
}

TEST(EditContents, SaysTheTakesAndEachKindOfPlacedClip)
{
    struct Case {
        const char* label;
        std::size_t takes;
        std::vector<std::string> placed;
        std::string said;
    };
    // The sentence follows a fixed order of kinds and not the order of placing: a text placed
    // first is still said after the images. Placed video adds nothing to the count of takes, and
    // an unknown kind is called a clip and comes last, so sticker and card read as "a card and a
    // clip".
    const Case cases[] = {
        {"takes alone", 2, {}, "2 takes"},
        {"one take", 1, {}, "1 take"},
        {"an image", 2, {"image"}, "2 takes and an image"},
        {"kinds in their order", 3, {"text", "image", "image", "audio"}, "3 takes, 2 images, a text and a sound"},
        {"a take's picture placed again is a take's", 2, {"video"}, "2 takes"},
        {"a kind the studio does not know", 2, {"sticker", "card"}, "2 takes, a card and a clip"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        EXPECT_EQ(EditContents::said(editHolding(each.takes, each.placed)), each.said);
    }
}

} // namespace
} // namespace ostrel
