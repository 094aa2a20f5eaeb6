// The prompter's script loaded from the current project, saved back under its anchor, paused and
// resumed from the menu, and its window kept out of every capture.
#include "Controllers/PrompterController.hpp"

#include "Capture/SourceBoard.hpp"
#include "Home/LegacyPaths.hpp"
#include "Library/LibraryDesk.hpp"
#include "Library/LibraryView.hpp"
#include "Library/PrompterStore.hpp"
#include "Studio/PrompterDesk.hpp"
#include "Support/FileManager.hpp"
#include "Support/Log.hpp"
#include "Support/StoredFile.hpp"
#include "Support/Text.hpp"

#include <cstdlib>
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
        assign(m_note, StoredFile::failure(error));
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
    // Without a project the catalog refuses the save as one of a missing project; a catalog that
    // cannot be read refuses it first, and knows of no project either, so its own reason is given.
    if (unsaved.anchor.projectID.empty() && reason == LibraryDesk::missingProject)
        return "There is no project yet to save the prompter script in. Ostrel keeps it until it quits.";
    // The reason is a clause of the catalog's or a whole sentence of StoredFile's: one full stop.
    return "The prompter script was not saved: " + withoutClosingStops(reason) + ". Ostrel keeps it until it quits.";
}

namespace {

// Where a script that could not be saved is written at the quit, and looked for at the start.
std::vector<std::filesystem::path> leftoverFolders()
{
    std::map<std::string, std::string> environment;
    for (const char* name : {"XDG_STATE_HOME", "HOME"})
        if (const char* value = std::getenv(name))
            environment.emplace(name, value);
    return PrompterLeftover::folders(LegacyPaths {SourceBoard::defaultHome()}, environment);
}

} // namespace

std::optional<std::filesystem::path> PrompterController::keepAtQuit()
{
    if (!m_kept || save(m_kept->script, m_kept->anchor))
        return std::nullopt;
    const PrompterSave unsaved = *std::exchange(m_kept, std::nullopt);
    if (unsaved.script.text.empty())
        return std::nullopt;
    try {
        const std::filesystem::path file
            = PrompterLeftover::write(unsaved.script.text, leftoverFolders(), FileManager::standard());
        Log::write("the prompter script was not saved (" + m_note + "); its text is kept in " + file.string());
        return file;
    } catch (const std::exception& error) {
        Log::write("the prompter script was not saved (" + m_note + ") and could not be kept in a file: " + error.what());
        return std::nullopt;
    }
}

void PrompterController::findLeftover()
{
    assign(m_leftover, PrompterLeftover::find(leftoverFolders(), FileManager::standard()));
    if (m_leftover)
        Log::write("the prompter script not saved at the last quit is in " + m_leftover->file.string());
    bump();
}

std::string PrompterController::leftoverNote() const
{
    if (!m_leftover)
        return {};
    return "The prompter script that could not be saved when Ostrel quit is in " + m_leftover->file.string() + ".";
}

bool PrompterController::saveLeftover()
{
    // An open prompter's draft would replace it at its close.
    if (!m_leftover || m_open)
        return false;
    const PrompterOpen current = PrompterDesk::open(LegacyPaths {SourceBoard::defaultHome()}, FileManager::standard());
    PrompterScript script = current.script;
    script.text = m_leftover->text;
    if (!save(script, current.anchor))
        return false;
    dismissLeftover();
    return true;
}

void PrompterController::dismissLeftover()
{
    if (!m_leftover)
        return;
    try {
        FileManager::standard().removeItem(m_leftover->file);
    } catch (const std::exception& error) {
        Log::failure("removing " + m_leftover->file.string(), error);
    }
    // The next file a quit left, if any, is told next.
    assign(m_leftover, PrompterLeftover::find(leftoverFolders(), FileManager::standard()));
    bump();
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
        assign(m_note, StoredFile::failure(error));
        bump();
        return false;
    }
}

} // namespace ostrel
