/*
 * Checks the comment card that is laid over the program picture: its size and place on a given
 * canvas, its blend into the canvas bytes, and the reuse of a finished drawing. make turns a card
 * into a positioned frame and blend puts such a frame onto a canvas, both without a renderer
 * object. A renderer object adds the memory of what it last drew, seen here through its count of
 * renders.
 */
#include "Composite/ProgramCommentRenderer.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

const ProgramCommentCard hello {"Ada", "Hello studio", StreamPlatform::youtube};

ProgramCommentCard tooLongForThreeLines()
{
    // Letter by letter: GCC 12 misreads a long string plus a literal as an overflowing copy.
    std::string text(3000, 'w');
    for (const char letter : {' ', 'e', 'n', 'd'})
        text.push_back(letter);
    return {"Ada", text, StreamPlatform::x};
}

TEST(ProgramCommentRenderer, LaysTheCardOutForTheCanvas)
{
    struct Case {
        const char* label;
        // Points at a card instead of holding one, so each card must be a variable that outlives
        // the loop.
        const ProgramCommentCard* card;
        std::int64_t height;
    };
    const ProgramCommentCard headerAlone {"Ada", "", StreamPlatform::twitch};
    const ProgramCommentCard tooLong = tooLongForThreeLines();
    const Case cases[] = {
        {"one line", &hello, 112},
        {"no text: the header alone", &headerAlone, 69},
        {"too long for three lines", &tooLong, 196},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto frame = ProgramCommentRenderer::make(*c.card, 1920, 1080);
        EXPECT_EQ(frame.width, 1152);
        EXPECT_EQ(frame.height, c.height);
        EXPECT_EQ(frame.x, 76);
        // The 64 rows below the card stay free, so a taller card grows upwards: y is 904 at height
        // 112 and 820 at 196.
        EXPECT_EQ(frame.y, 1080 - 64 - c.height);
        ASSERT_EQ(frame.bytes.size(), static_cast<std::size_t>(frame.width * frame.height * 4));
        const std::uint8_t* middle = frame.bytes.data() + ((frame.height / 2) * frame.width + 4) * 4;
        EXPECT_NEAR(middle[3], 217, 1) << "the card's fill at 0.85 opacity";
    }
    EXPECT_EQ(ProgramCommentRenderer::make(hello, 0, 1080), ProgramCommentRenderer::Frame {});
}

TEST(ProgramCommentRenderer, BlendsPremultipliedAndOnlyWhenItFits)
{
    ProgramCommentRenderer::Frame card {{12, 12, 12, 217}, 1, 0, 1, 1};
    std::vector<std::uint8_t> canvas(2 * 1 * 4, 255);
    ProgramCommentRenderer::blend(card, canvas, 2, 1);
    // The colour is already multiplied by alpha, so 12 + 255 × (255 - 217) / 255 = 12 + 38 = 50,
    // and alpha is 217 + 38 = 255.
    EXPECT_EQ(canvas, (std::vector<std::uint8_t> {255, 255, 255, 255, 50, 50, 50, 255}));
    // At x = 2 the card lies past the canvas's two columns.
    card.x = 2;
    std::vector<std::uint8_t> untouched(2 * 1 * 4, 255);
    ProgramCommentRenderer::blend(card, untouched, 2, 1);
    EXPECT_EQ(untouched, std::vector<std::uint8_t>(8, 255)) << "crossing the edge draws nothing";
}

TEST(ProgramCommentRenderer, DrawsOncePerCardAndCanvasSize)
{
    ProgramCommentRenderer renderer;
    (void)renderer.render(hello, 1920, 1080);
    (void)renderer.render(hello, 1920, 1080);
    EXPECT_EQ(renderer.renders(), 1);
    (void)renderer.render(hello, 1280, 720);
    EXPECT_EQ(renderer.renders(), 2);
}

} // namespace
} // namespace ostrel
