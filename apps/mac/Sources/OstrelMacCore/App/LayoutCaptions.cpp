/*
 * Gives a studio layout its fixed short caption; the views point at string literals, so callers
 * may keep them.
 */
#include "App/LayoutCaptions.hpp"

namespace ostrel {

std::string_view LayoutCaptions::caption(StudioLayout layout)
{
    switch (layout) {
    case StudioLayout::pip: return "Bubble";
    case StudioLayout::sideBySide: return "Side by side";
    case StudioLayout::full: return "Screen";
    case StudioLayout::fullCamera: return "Camera";
    case StudioLayout::threeWay: return "Three way";
    case StudioLayout::grid: return "Grid";
    case StudioLayout::presenterSlides: return "Presenter";
    case StudioLayout::smart: return "Smart";
    case StudioLayout::custom: return "Custom";
    }
    // A value matching no case is captioned like pip, the layout LooksPageTexts::thumbLayout also
    // falls back to.
    return "Bubble";
}

} // namespace ostrel
