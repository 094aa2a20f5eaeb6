/*
 * Turns the capture sources, the key bindings and the stored presets into short texts for the
 * record pages, keeping nothing between calls.
 */
#include "Pages/Record/RecordScreen.hpp"

#include "App/MenuKeys.hpp"
#include "App/PlatformWords.hpp"
#include "Capture/SourceBoard.hpp"
#include "Home/LegacyPaths.hpp"
#include "Studio/StudioPresetEdit.hpp"
#include "Controllers/WindowRegistry.hpp"
#include "Support/FileManager.hpp"

namespace ostrel {

std::string RecordScreen::name(const SourceBoard& sources, const WindowRegistry& windows)
{
    // The picture holds only the window's id, so its label is searched for in the current window
    // list; other kinds of picture get the main display's title.
    const CaptureChoice::Picture& picture = sources.picture();
    if (picture.kind == CaptureChoice::Picture::Kind::window) {
        for (const ListedWindow& window : sources.windows()) {
            if (window.windowID == picture.id)
                return sources.windowLabel(window);
        }
        return "Window";
    }
    return sources.screenTitle(windows.mainDisplay());
}

std::string RecordScreen::caption(std::string_view text, const ShortcutBindings& bindings)
{
    // With a text of "Record" and a key worded as K, the result is "Record · K".
    const std::optional<MenuKey> key = MenuKeys::parse(MenuKeys::binding(bindings, MenuKeys::Action::record));
    if (!key)
        return std::string(text);
    return std::string(text) + " \u00B7 " + PlatformWords::keys(*key);
}

std::string RecordScreen::lookName(const SourceBoard& sources)
{
    const StudioPresetList list = StudioPresetEdit::load(LegacyPaths {SourceBoard::defaultHome()}, FileManager::standard());
    // The first preset with the active id wins.
    for (const StudioPresetRecord& preset : list.presets) {
        if (preset.id == sources.activePresetID())
            return preset.name;
    }
    return {};
}

} // namespace ostrel
