/*
 * Draws gray shapes and text with Cairo and Pango straight into pixel memory that the caller owns
 * and must keep alive longer than the canvas. Two factories wrap that memory in a surface and pass
 * a ready Context to the private constructor; the drawing methods share its cairo_t and design
 * height. Callers count y upwards from the bottom while Cairo counts it downwards, so each drawing
 * method turns y over itself.
 */
#include "Platform/VirtualCamera/PixelCanvas.hpp"

#include "Platform/Media/PixelBuffer.hpp"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace ostrel {

// Owns both Cairo handles. Either may still be null while a factory is building it, so an early
// return there releases just what exists.
struct PixelCanvas::Context {
    cairo_surface_t* surface = nullptr;
    cairo_t* cairo = nullptr;
    double designHeight = 0;

    ~Context()
    {
        // The flush completes pending drawing in the caller's memory and needs the surface, so it
        // comes before the surface reference is dropped.
        if (cairo) {
            cairo_surface_flush(surface);
            cairo_destroy(cairo);
        }
        if (surface)
            cairo_surface_destroy(surface);
    }
};

PixelCanvas::PixelCanvas(std::unique_ptr<Context> context) : m_context(std::move(context)) {}

// Defined here, where Context is a complete type, because unique_ptr needs its destructor.
PixelCanvas::~PixelCanvas() = default;

std::unique_ptr<PixelCanvas> PixelCanvas::over(PixelBuffer& buffer, double designWidth, double designHeight)
{
    if (buffer.format() != pixelFormatBGRA || designWidth <= 0 || designHeight <= 0)
        return nullptr;
    auto context = std::make_unique<Context>();
    // Cairo's ARGB32 is a native-endian 32-bit word with alpha on top: B, G, R, A in memory on the
    // little-endian machines this runs on.
    context->surface = cairo_image_surface_create_for_data(buffer.plane(0), CAIRO_FORMAT_ARGB32, buffer.width(),
        buffer.height(), static_cast<int>(buffer.bytesPerRow(0)));
    if (cairo_surface_status(context->surface) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    context->cairo = cairo_create(context->surface);
    if (cairo_status(context->cairo) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    // From here on coordinates are design units: a buffer 1920 wide over a design 960 wide gives a
    // horizontal factor of 2. The axes scale separately, so a different aspect ratio stretches the
    // picture.
    cairo_scale(context->cairo, buffer.width() / designWidth, buffer.height() / designHeight);
    context->designHeight = designHeight;
    return std::unique_ptr<PixelCanvas>(new PixelCanvas(std::move(context)));
}

std::unique_ptr<PixelCanvas> PixelCanvas::overBytes(std::uint8_t* bgra, int width, int height)
{
    if (!bgra || width <= 0 || height <= 0)
        return nullptr;
    auto context = std::make_unique<Context>();
    // Rows are packed, so the stride is 2560 bytes for a width of 640.
    context->surface = cairo_image_surface_create_for_data(bgra, CAIRO_FORMAT_ARGB32, width, height, width * 4);
    if (cairo_surface_status(context->surface) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    context->cairo = cairo_create(context->surface);
    if (cairo_status(context->cairo) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    context->designHeight = height;
    return std::unique_ptr<PixelCanvas>(new PixelCanvas(std::move(context)));
}

void PixelCanvas::fillRoundedRect(double x, double y, double width, double height, double radius, double gray,
    double opacity)
{
    cairo_t* cairo = m_context->cairo;
    // In a design 100 high, a rectangle at y 10 that is 20 high starts 70 below the top.
    const double top = m_context->designHeight - y - height;
    // Corners wider than half the shorter side would overlap: a radius of 15 on a 40 by 20
    // rectangle becomes 10, and a negative one becomes 0.
    const double r = std::max(0.0, std::min(radius, std::min(width, height) / 2));
    // Without a new sub-path, a line would join the first arc to a current point left by earlier
    // text. The arcs run clockwise from the top right, and Cairo adds the straight edges between
    // them.
    cairo_new_sub_path(cairo);
    cairo_arc(cairo, x + width - r, top + r, r, -M_PI / 2, 0);
    cairo_arc(cairo, x + width - r, top + height - r, r, 0, M_PI / 2);
    cairo_arc(cairo, x + r, top + height - r, r, M_PI / 2, M_PI);
    cairo_arc(cairo, x + r, top + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cairo);
    cairo_set_fill_rule(cairo, CAIRO_FILL_RULE_WINDING);
    cairo_set_source_rgba(cairo, gray, gray, gray, opacity);
    cairo_fill(cairo);
}

void PixelCanvas::fillRect(double x, double y, double width, double height, double gray)
{
    cairo_t* cairo = m_context->cairo;
    cairo_set_source_rgba(cairo, gray, gray, gray, 1.0);
    cairo_rectangle(cairo, x, m_context->designHeight - y - height, width, height);
    cairo_fill(cairo);
}

// Every text method starts from this layout; the caller owns the returned reference and must unref
// it.
static PangoLayout* lineLayout(cairo_t* cairo, std::string_view text, std::string_view fontFamily, double fontSize)
{
    PangoLayout* layout = pango_cairo_create_layout(cairo);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, std::string(fontFamily).c_str());
    // An absolute size is in Pango units, PANGO_SCALE to one design unit, so no font resolution
    // enters into it.
    pango_font_description_set_absolute_size(font, fontSize * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    return layout;
}

double PixelCanvas::lineWidth(std::string_view text, std::string_view fontFamily, double fontSize)
{
    PangoLayout* layout = lineLayout(m_context->cairo, text, fontFamily, fontSize);
    PangoRectangle logical{};
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return static_cast<double>(logical.width) / PANGO_SCALE;
}

void PixelCanvas::drawLine(std::string_view text, std::string_view fontFamily, double fontSize, double gray, double x,
    double baseline)
{
    cairo_t* cairo = m_context->cairo;
    PangoLayout* layout = lineLayout(cairo, text, fontFamily, fontSize);
    // Pango places a layout by its top-left corner, so it starts one ascent above the baseline:
    // height 100, baseline 20 and ascent 12 put the top at 68 and the baseline at 80, which is 20
    // from the bottom.
    const double ascent = static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    cairo_set_source_rgba(cairo, gray, gray, gray, 1.0);
    cairo_move_to(cairo, x, m_context->designHeight - baseline - ascent);
    pango_cairo_show_layout(cairo, layout);
    g_object_unref(layout);
}

void PixelCanvas::drawRunsTruncated(const std::vector<TextRun>& runs, std::string_view fontFamily, double gray,
    double x, double baseline, double maxWidth)
{
    cairo_t* cairo = m_context->cairo;
    std::string text;
    PangoAttrList* attributes = pango_attr_list_new();
    // Starts at 1 so that an empty list of runs still gives a positive font size.
    double largest = 1;
    for (const TextRun& run : runs) {
        // Attribute ranges are byte offsets with an exclusive end, which is what size() counts:
        // runs of 4 and 3 bytes cover 0 to 4 and 4 to 7.
        const auto start = static_cast<guint>(text.size());
        text += run.text;
        const auto end = static_cast<guint>(text.size());
        PangoAttribute* size = pango_attr_size_new_absolute(static_cast<int>(run.fontSize * PANGO_SCALE));
        size->start_index = start;
        size->end_index = end;
        pango_attr_list_insert(attributes, size);
        PangoAttribute* weight = pango_attr_weight_new(run.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        weight->start_index = start;
        weight->end_index = end;
        pango_attr_list_insert(attributes, weight);
        largest = std::max(largest, run.fontSize);
    }
    PangoLayout* layout = lineLayout(cairo, text, fontFamily, largest);
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
    // Pango takes a negative width as no limit, so the floor of 1 keeps a negative maxWidth from
    // turning the cut off.
    pango_layout_set_width(layout, static_cast<int>(std::max(1.0, maxWidth) * PANGO_SCALE));
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    const double ascent = static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    cairo_set_source_rgba(cairo, gray, gray, gray, 1.0);
    cairo_move_to(cairo, x, m_context->designHeight - baseline - ascent);
    pango_cairo_show_layout(cairo, layout);
    g_object_unref(layout);
}

std::vector<std::string> PixelCanvas::wrappedLines(std::string_view text, std::string_view fontFamily, double fontSize,
    bool bold, double width)
{
    PangoLayout* layout = lineLayout(m_context->cairo, text, fontFamily, fontSize);
    if (bold) {
        PangoAttrList* attributes = pango_attr_list_new();
        pango_attr_list_insert(attributes, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
        pango_layout_set_attributes(layout, attributes);
        pango_attr_list_unref(attributes);
    }
    pango_layout_set_width(layout, static_cast<int>(std::max(1.0, width) * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    std::vector<std::string> lines;
    const char* base = pango_layout_get_text(layout);
    for (GSList* item = pango_layout_get_lines_readonly(layout); item; item = item->next) {
        const auto* line = static_cast<PangoLayoutLine*>(item->data);
        // Start and length are bytes into the layout's own text, so each line is copied out before
        // the layout is released.
        lines.emplace_back(base + line->start_index, static_cast<std::size_t>(line->length));
    }
    g_object_unref(layout);
    return lines;
}

} // namespace ostrel
