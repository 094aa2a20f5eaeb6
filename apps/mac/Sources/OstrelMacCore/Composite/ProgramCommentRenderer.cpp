/*
 * Turns a chat card into pixels in two stages, so that layout work is done on a change and not per
 * frame. render() keys a cache on card and canvas size and calls make() on a miss; make() measures
 * the text, sizes the frame to it and draws. blend() then copies the finished frame into the
 * program picture and touches no shared state. The key, the cached frame and the miss counter are
 * guarded by m_lock.
 */
#include "Composite/ProgramCommentRenderer.hpp"

#include "Platform/VirtualCamera/PixelCanvas.hpp"

#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

constexpr std::string_view face = "Helvetica";

// The first `count` characters (code points) of a UTF-8 text.
std::string leading(const std::string& text, int32_t count)
{
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    // Text within the limit comes back byte for byte, without a round trip through UTF-16.
    if (unicode.countChar32() <= count)
        return text;
    // Moves by code points, so a surrogate pair is not split: two characters of "a😀b" end at
    // UTF-16 index 3, which keeps the emoji whole.
    const int32_t end = unicode.moveIndex32(0, count);
    std::string cut;
    unicode.tempSubString(0, end).toUTF8String(cut);
    return cut;
}

} // namespace

ProgramCommentRenderer::Frame ProgramCommentRenderer::render(const ProgramCommentCard& card, std::int64_t canvasWidth,
    std::int64_t canvasHeight)
{
    const std::lock_guard lock(m_lock);
    const Key key {card, canvasWidth, canvasHeight};
    // The lock is held through make() too, so two callers with the same new card draw it once. An
    // empty frame, as for a zero-sized canvas, is cached like any other.
    if (m_key == key && m_cached)
        return *m_cached;
    Frame frame = make(card, canvasWidth, canvasHeight);
    m_key = key;
    m_cached = frame;
    ++m_renders;
    return frame;
}

std::int64_t ProgramCommentRenderer::renders() const
{
    const std::lock_guard lock(m_lock);
    return m_renders;
}

ProgramCommentRenderer::Frame ProgramCommentRenderer::make(const ProgramCommentCard& card, std::int64_t width,
    std::int64_t height)
{
    if (width <= 0 || height <= 0)
        return {};
    const double W = static_cast<double>(width);
    const double H = static_cast<double>(height);
    // Sizes scale with the canvas, with floors of 1 for tiny ones. On 1920 × 1080 the card is 1152
    // wide, p is 16.2 and textWidth is 1152 - 32.4 = 1119.6.
    const auto cardWidth = std::max<std::int64_t>(static_cast<std::int64_t>(0.6 * W), 1);
    const double t = std::max(0.026 * H, 1.0);
    const double s = std::max(0.032 * H, 1.0);
    const double p = std::max(0.015 * H, 1.0);
    const double textWidth = std::max(static_cast<double>(cardWidth) - 2 * p, 1.0);
    const double lineHeight = 1.22 * s;
    const double headerHeight = 1.3 * t;
    const std::string body = leading(card.text, 4000);

    // Measuring needs a canvas; a one-pixel one serves.
    std::vector<std::uint8_t> probe(4, 0);
    std::vector<std::string> lines;
    if (auto measure = PixelCanvas::overBytes(probe.data(), 1, 1); measure && !body.empty())
        lines = measure->wrappedLines(body, face, s, false, textWidth);
    const bool tail = lines.size() > 3;
    if (tail) {
        // The third line is the whole rest of the text, cut at its end.
        std::size_t start = 0;
        for (std::size_t i = 0; i < 2; ++i)
            start += lines[i].size();
        lines.resize(3);
        // Handing over the whole rest lets the drawing call shorten it at the card's edge. The
        // min() matters because substr() throws when the offset is past the end.
        lines[2] = body.substr(std::min(start, body.size()));
    }
    const auto count = static_cast<double>(lines.size());
    // On a 1080-high canvas one line needs 32.4 + 36.504 + 42.1632, rounded up to 112, and three
    // lines need 196. The cap of 0.88 of the height keeps the card inside small canvases.
    const auto cardHeight = std::min(std::max<std::int64_t>(static_cast<std::int64_t>(0.88 * H), 1),
        std::max<std::int64_t>(static_cast<std::int64_t>(std::ceil(2 * p + headerHeight + lineHeight * count)), 1));

    Frame frame;
    frame.width = cardWidth;
    frame.height = cardHeight;
    frame.x = static_cast<std::int64_t>(0.04 * W);
    frame.y = std::max<std::int64_t>(height - static_cast<std::int64_t>(0.06 * H) - cardHeight, 0);
    frame.bytes.assign(static_cast<std::size_t>(cardWidth * cardHeight * 4), 0);
    auto canvas = PixelCanvas::overBytes(frame.bytes.data(), static_cast<int>(cardWidth), static_cast<int>(cardHeight));
    // The bytes are still all zero here, so blend() skips every pixel of this frame.
    if (!canvas)
        return frame;
    const double h = static_cast<double>(cardHeight);
    canvas->fillRoundedRect(0, 0, static_cast<double>(cardWidth), h, 0.8 * p, 0.055, 0.85);
    const std::string platform = std::string(StreamPlatforms::displayName(card.platform)) + " \u00b7 ";
    canvas->drawRunsTruncated({{platform, 0.75 * t, false}, {leading(card.author, 200), t, true}}, face, 1.0, p,
        h - (p + t), textWidth);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The baseline is counted down from the card's top; h - baseline turns it into the
        // canvas's upward coordinate.
        const double baseline = p + headerHeight + s + lineHeight * static_cast<double>(i);
        // Only a cut third line is held to textWidth. The others were already wrapped to it, and
        // the huge limit keeps rounding from shortening them.
        canvas->drawRunsTruncated({{lines[i], s, false}}, face, 1.0, p, h - baseline, tail && i == 2 ? textWidth : 1e9);
    }
    // The canvas draws into frame.bytes, so it is let go before the frame is handed out.
    canvas.reset();
    return frame;
}

void ProgramCommentRenderer::blend(const Frame& card, std::vector<std::uint8_t>& canvas, std::int64_t width,
    std::int64_t height)
{
    // The loops below index without checks and rely on these conditions.
    if (width <= 0 || height <= 0 || canvas.size() != static_cast<std::size_t>(width * height * 4) || card.x < 0
        || card.y < 0 || card.width <= 0 || card.height <= 0 || card.x + card.width > width
        || card.y + card.height > height || card.bytes.size() != static_cast<std::size_t>(card.width * card.height * 4))
        return;
    for (std::int64_t row = 0; row < card.height; ++row) {
        const std::uint8_t* source = card.bytes.data() + row * card.width * 4;
        std::uint8_t* target = canvas.data() + ((card.y + row) * width + card.x) * 4;
        for (std::int64_t column = 0; column < card.width; ++column) {
            const std::uint8_t* s = source + column * 4;
            const unsigned a = s[3];
            if (a == 0)
                continue;
            std::uint8_t* d = target + column * 4;
            // Colour is premultiplied, so the source is added unscaled; + 127 rounds the division.
            // With a = 128, source 100 and target 200 the result is 100 + 100 = 200. Alpha goes
            // through the same sum.
            for (int c = 0; c < 4; ++c)
                d[c] = static_cast<std::uint8_t>(std::min(255U, s[c] + (d[c] * (255 - a) + 127) / 255));
        }
    }
}

} // namespace ostrel
