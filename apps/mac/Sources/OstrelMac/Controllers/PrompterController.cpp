// The prompter's script loaded from the current project, saved back under its anchor, paused and
// resumed from the menu, and its window kept out of every capture.
#include "Controllers/PrompterController.hpp"

#include "Capture/SourceBoard.hpp"
#include "Home/LegacyPaths.hpp"
#include "Library/LibraryView.hpp"
#include "Library/PrompterStore.hpp"
#include "Studio/PrompterDesk.hpp"
#include "Support/FileManager.hpp"

#include <exception>
#include <utility>

namespace ostrel {

PrompterController::PrompterController(KeepOut keepOut, QObject* parent)
    : StudioConcern(parent)
    , m_keepOut(std::move(keepOut))
{
}

void PrompterController::show(const PrompterScript& script, std::string note)
{
    assign(m_script, script);
    assign(m_text, script.text);
    assign(m_paused, script.paused);
    assign(m_note, std::move(note));
}

void PrompterController::open()
{
    if (!m_open)
        (void)load();
    assign(m_open, true);
    bump();
}

void PrompterController::setOpen(bool open)
{
    assign(m_open, open);
    if (!open)
        assign(m_anchor, std::optional<PrompterAnchor> {});
}

void PrompterController::pause()
{
    if (m_anchor) {
        PrompterScript flipped = m_script;
        flipped.paused = !flipped.paused;
        (void)save(flipped, m_anchor);
        return;
    }
    try {
        const LibraryView view
            = LibraryDesk::togglePrompter(LegacyPaths {SourceBoard::defaultHome()}, FileManager::standard());
        show(view.prompter, "");
    } catch (const std::exception& error) {
        assign(m_note, std::string(error.what()));
    }
    bump();
}

void PrompterController::noteCapture(std::optional<std::uint32_t> windowID)
{
    assign(m_windowID, windowID);
    std::vector<std::uint32_t> overlay;
    if (windowID)
        overlay.push_back(*windowID);
    if (m_keepOut)
        m_keepOut(overlay);
}

void PrompterController::noteStored(const PrompterScript& script)
{
    if (m_open || m_kept)
        return;
    show(script, m_note);
}

void PrompterController::noteTyped(std::string text)
{
    if (m_open)
        assign(m_text, std::move(text));
}

PrompterScript PrompterController::load()
{
    const PrompterOpen opened = PrompterDesk::open(LegacyPaths {SourceBoard::defaultHome()}, FileManager::standard());
    // A script that could not be saved comes back where it was written, not the stored one.
    const PrompterScript& script = m_kept && m_kept->anchor == opened.anchor ? m_kept->script : opened.script;
    assign(m_anchor, std::optional(opened.anchor));
    show(script, "");
    bump();
    return script;
}

void PrompterController::keep(const PrompterSave& unsaved, const std::string& reason)
{
    m_kept = unsaved;
    show(unsaved.script, keptNote(unsaved, reason));
    bump();
}

std::string PrompterController::keptNote(const PrompterSave& unsaved, const std::string& reason)
{
    if (unsaved.anchor.projectID.empty())
        return "There is no project yet to save the prompter script in. Ostrel keeps it until it quits.";
    return "The prompter script was not saved: " + reason + ". Ostrel keeps it until it quits.";
}

bool PrompterController::save(const PrompterScript& script, const std::optional<PrompterAnchor>& anchor)
{
    const std::optional<PrompterAnchor> target = anchor ? anchor : m_anchor;
    if (!target) {
        assign(m_note, std::string("the prompter has not loaded"));
        bump();
        return false;
    }
    try {
        const PrompterScript stored = LibraryDesk::savePrompter(script, *target, FileManager::standard());
        if (m_kept && m_kept->anchor == *target)
            m_kept.reset();
        show(stored, "");
        bump();
        return true;
    } catch (const std::exception& error) {
        assign(m_note, std::string(error.what()));
        bump();
        return false;
    }
}

} // namespace ostrel
