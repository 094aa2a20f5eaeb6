// The prompter's state in the controller: its script loaded from the current project, saved back
// under its anchor, paused and resumed from the menu, and its window kept out of every capture.
#include "Controllers/StudioMenu.hpp"

#include "Capture/CaptureOverlay.hpp"
#include "Capture/DisplayPreview.hpp"
#include "Home/LegacyPaths.hpp"
#include "Library/LibraryView.hpp"
#include "Library/PrompterStore.hpp"
#include "Studio/PrompterDesk.hpp"
#include "Support/FileManager.hpp"

#include <exception>

namespace ostrel {

void StudioMenu::openPrompter()
{
    if (!m_prompterOpen)
        (void)loadPrompter();
    assign(m_prompterOpen, true);
    bump();
}

void StudioMenu::setPrompterOpen(bool open)
{
    assign(m_prompterOpen, open);
    if (!open)
        assign(m_prompterAnchor, std::optional<PrompterAnchor> {});
}

void StudioMenu::pausePrompter()
{
    if (m_prompterAnchor) {
        PrompterScript flipped = m_prompter;
        flipped.paused = !flipped.paused;
        (void)savePrompter(flipped, m_prompterAnchor);
        return;
    }
    try {
        const LibraryView view = LibraryDesk::togglePrompter(LegacyPaths {home()}, FileManager::standard());
        assign(m_prompter, view.prompter);
        setText(m_prompterText, view.prompter.text);
        assign(m_prompterPaused, view.prompter.paused);
        setText(m_prompterNote, "");
    } catch (const std::exception& error) {
        setText(m_prompterNote, error.what());
    }
    bump();
}

void StudioMenu::notePrompterCapture(std::optional<std::uint32_t> windowID)
{
    assign(m_prompterWindowID, windowID);
    std::vector<std::uint32_t> overlay;
    if (windowID)
        overlay.push_back(*windowID);
    for (const auto& [id, studio] : m_windows)
        studio.preview->noteOverlayWindows(overlay, CaptureOverlay::prompter);
}

PrompterScript StudioMenu::loadPrompter()
{
    const PrompterOpen opened = PrompterDesk::open(LegacyPaths {home()}, FileManager::standard());
    // A script that could not be saved comes back where it was written, not the stored one.
    const PrompterScript& script = m_prompterKept && m_prompterKept->anchor == opened.anchor ? m_prompterKept->script
                                                                                              : opened.script;
    assign(m_prompterAnchor, std::optional(opened.anchor));
    assign(m_prompter, script);
    setText(m_prompterText, script.text);
    assign(m_prompterPaused, script.paused);
    setText(m_prompterNote, "");
    bump();
    return script;
}

void StudioMenu::keepPrompter(const PrompterSave& unsaved, const std::string& reason)
{
    m_prompterKept = unsaved;
    assign(m_prompter, unsaved.script);
    setText(m_prompterText, unsaved.script.text);
    assign(m_prompterPaused, unsaved.script.paused);
    setText(m_prompterNote, keptPrompterNote(reason));
    bump();
}

std::string StudioMenu::keptPrompterNote(const std::string& reason)
{
    return "The prompter script was not saved (" + reason + "). It is kept until Ostrel quits.";
}

bool StudioMenu::savePrompter(const PrompterScript& script, const std::optional<PrompterAnchor>& anchor)
{
    const std::optional<PrompterAnchor> target = anchor ? anchor : m_prompterAnchor;
    if (!target) {
        setText(m_prompterNote, "the prompter has not loaded");
        bump();
        return false;
    }
    try {
        const PrompterScript stored = LibraryDesk::savePrompter(script, *target, FileManager::standard());
        if (m_prompterKept && m_prompterKept->anchor == *target)
            m_prompterKept.reset();
        assign(m_prompter, stored);
        setText(m_prompterText, stored.text);
        assign(m_prompterPaused, stored.paused);
        setText(m_prompterNote, "");
        bump();
        return true;
    } catch (const std::exception& error) {
        setText(m_prompterNote, error.what());
        bump();
        return false;
    }
}

} // namespace ostrel
