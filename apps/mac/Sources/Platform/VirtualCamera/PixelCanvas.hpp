// Drawing into a BGRA pixel buffer: filled rectangles and single lines of text, in a design space
// whose origin is the bottom-left corner and which is scaled to the buffer's size. Used for the
// virtual camera's waiting picture, which is drawn outside any window toolkit. Cairo and Pango do
// the work; text in a family the system lacks falls back to the nearest sans-serif face.
//
// One canvas per thread; it draws straight into the buffer's memory.
#pragma once

#include <memory>
#include <string_view>

namespace ostrel {

class PixelBuffer;

class PixelCanvas {
public:
    // Null when `buffer` is not 'BGRA' or no drawing context can be made over it.
    [[nodiscard]] static std::unique_ptr<PixelCanvas> over(PixelBuffer& buffer, double designWidth, double designHeight);
    ~PixelCanvas();
    PixelCanvas(const PixelCanvas&) = delete;
    PixelCanvas& operator=(const PixelCanvas&) = delete;

    // An opaque gray rectangle (gray 0 black, 1 white); x and y are its bottom-left corner.
    void fillRect(double x, double y, double width, double height, double gray);
    // The typographic width of `text` laid out as one line, in design units.
    [[nodiscard]] double lineWidth(std::string_view text, std::string_view fontFamily, double fontSize);
    // Draws `text` as one line with its baseline origin at (x, baseline).
    void drawLine(std::string_view text, std::string_view fontFamily, double fontSize, double gray, double x, double baseline);

    struct Context;

private:
    explicit PixelCanvas(std::unique_ptr<Context> context);
    std::unique_ptr<Context> m_context;
};

} // namespace ostrel
