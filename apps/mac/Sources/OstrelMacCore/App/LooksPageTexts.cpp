/*
 * Composes the looks page's words from a stored look and the current settings. The wording shared
 * with other pages comes from LayoutCaptions and InspectorTexts, so it stays the same in both
 * places.
 */
#include "App/LooksPageTexts.hpp"

#include "App/InspectorTexts.hpp"
#include "App/LayoutCaptions.hpp"
#include "Studio/BubbleSize.hpp"

namespace ostrel {

bool LooksPageTexts::canAdd(std::size_t looks)
{
    // The count is taken before adding: with 4 looks a fifth is offered, with 5 no more.
    return looks <= 4;
}

std::string LooksPageTexts::subtitle(const StudioPresetRecord& look, const std::vector<ListedDevice>& cameras)
{
    const std::optional<StudioLayout> layout = StudioLayout::fromCatalogName(look.layout);
    std::string text = layout ? std::string(LayoutCaptions::caption(*layout)) : look.layout;
    for (const ListedDevice& camera : cameras) {
        // An empty camera id matches nothing, even a listed device whose id is empty too. The
        // break keeps a repeated id from adding a second name.
        if (!look.cameraID.empty() && camera.uniqueID == look.cameraID) {
            text += " \u00B7 " + camera.name;
            break;
        }
    }
    return text;
}

std::string LooksPageTexts::title(const StudioPresetRecord& look)
{
    return look.name.empty() ? look.id : look.name;
}

StudioLayout LooksPageTexts::thumbLayout(const StudioPresetRecord& look)
{
    // The subtitle can show an unknown layout name as it is stored, but a thumbnail needs a layout
    // that can be drawn.
    return StudioLayout::fromCatalogName(look.layout).value_or(StudioLayout::pip);
}

std::string LooksPageTexts::bubbleSummary(BubbleShape shape, double size, bool outline)
{
    return std::string(shape.label()) + " \u00B7 " + BubbleSize::percent(size) + " \u00B7 "
        + (outline ? "outline" : "no outline");
}

std::string LooksPageTexts::captureSummary(bool cursor, bool systemAudio)
{
    return std::string(cursor ? "Cursor shown" : "Cursor hidden") + " \u00B7 "
        + (systemAudio ? "system audio on" : "system audio off");
}

std::string LooksPageTexts::outputSummary(OutputPick pick, RecordRate rate, RecordCodec codec)
{
    return InspectorTexts::outputLine(pick, rate, codec);
}

} // namespace ostrel
