// Drawing into a BGRA pixel buffer: filled rectangles and single lines of text, in a design space
// whose origin is the bottom-left corner and which is scaled to the buffer's size. Used for the
// virtual camera's waiting picture, which is drawn outside any window toolkit. Cairo and Pango do
// the work; text in a family the system lacks falls back to the nearest sans-serif face.
//
// One canvas per thread; it draws straight into the buffer's memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class PixelBuffer;

class PixelCanvas {
public:
    // Null when `buffer` is not 'BGRA' or no drawing context can be made over it.
    [[nodiscard]] static std::unique_ptr<PixelCanvas> over(PixelBuffer& buffer, double designWidth, double designHeight);
    // Over tightly packed premultiplied BGRA memory of width × height, one design unit a pixel.
    [[nodiscard]] static std::unique_ptr<PixelCanvas> overBytes(std::uint8_t* bgra, int width, int height);
    ~PixelCanvas();
    PixelCanvas(const PixelCanvas&) = delete;
    PixelCanvas& operator=(const PixelCanvas&) = delete;

    // An opaque gray rectangle (gray 0 black, 1 white); x and y are its bottom-left corner.
    void fillRect(double x, double y, double width, double height, double gray);
    // The typographic width of `text` laid out as one line, in design units.
    [[nodiscard]] double lineWidth(std::string_view text, std::string_view fontFamily, double fontSize);
    // Draws `text` as one line with its baseline origin at (x, baseline).
    void drawLine(std::string_view text, std::string_view fontFamily, double fontSize, double gray, double x, double baseline);

    // A rectangle with round corners of `radius`, filled with gray at `opacity` (non-zero winding).
    void fillRoundedRect(double x, double y, double width, double height, double radius, double gray, double opacity);
    // One piece of a line of text: its own size and weight.
    struct TextRun {
        std::string text;
        double fontSize = 12;
        bool bold = false;
    };
    // Draws the runs as one line, cut at its end to `maxWidth` with "…" when too long.
    void drawRunsTruncated(const std::vector<TextRun>& runs, std::string_view fontFamily, double gray, double x,
        double baseline, double maxWidth);
    // The lines a paragraph breaks into at `width` (words kept whole where they fit), as texts.
    [[nodiscard]] std::vector<std::string> wrappedLines(std::string_view text, std::string_view fontFamily,
        double fontSize, bool bold, double width);

    struct Context;

private:
    explicit PixelCanvas(std::unique_ptr<Context> context);
    std::unique_ptr<Context> m_context;
};

} // namespace ostrel
