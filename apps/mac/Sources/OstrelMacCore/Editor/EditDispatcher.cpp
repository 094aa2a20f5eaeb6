/*
 * Carries one editor command from its action word to a saved take and a fresh view. editLocked()
 * checks the take and picks a branch; actions without a branch of their own fall through to
 * applyEdit(), which records an undo step before saving. Opening and scrubbing save directly, so
 * they add no step and leave the redo list alone. edit() wraps all of this in the take's gate.
 */
#include "Editor/EditDispatcher.hpp"

#include "Editor/CleanCutActions.hpp"
#include "Editor/EditHistory.hpp"
#include "Editor/InstructionPlanner.hpp"
#include "Editor/TimelineEdits.hpp"
#include "Speech/SpeechDesk.hpp"
#include "Support/EditorError.hpp"
#include "Support/Text.hpp"
#include "Takes/TakeEditor.hpp"
#include "Takes/TakeGates.hpp"

namespace fs = std::filesystem;

namespace ostrel {

static EditorView openTake(const fs::path& video, const EditorCommand& command, FileManager& fileManager)
{
    auto pair = TakeEditor::loadPair(video, command.durationMs, fileManager);
    auto project = trimmed(command.project);
    if (project.empty())
        project = pair.doc.project;
    // The command's project wins, then the stored one; a blank or "No project" result becomes
    // "Quick takes".
    if (project.empty() || project == "No project")
        project = "Quick takes";
    pair.doc.project = project;
    // A duration of 0 sets no limit here, so the playhead is pulled back only when a non-zero
    // duration lies before it.
    if (pair.timeline.durationMs != 0 && pair.timeline.durationMs < pair.doc.playheadMs)
        pair.doc.playheadMs = pair.timeline.durationMs;
    TakeEditor::saveAll(video, pair.timeline, pair.doc, fileManager);
    return TakeEditor::view(video, pair.timeline, pair.doc, "", fileManager);
}

static EditorView scrub(const fs::path& video, const EditorCommand& command, FileManager& fileManager)
{
    auto pair = TakeEditor::loadPair(video, command.durationMs, fileManager);
    // atMs takes precedence over playheadMs, and with neither the playhead goes to 0. With a
    // duration of 5000, a target of 7000 is stored as 5000.
    auto target = command.atMs.value_or(command.playheadMs.value_or(0));
    if (pair.timeline.durationMs != 0 && pair.timeline.durationMs < target)
        target = pair.timeline.durationMs;
    pair.doc.playheadMs = target;
    TakeEditor::saveAll(video, pair.timeline, pair.doc, fileManager);
    return TakeEditor::view(video, pair.timeline, pair.doc, "", fileManager);
}

static EditorView applyEdit(const fs::path& video, const EditorCommand& command, std::uint64_t durationMs,
    const std::string& note, FileManager& fileManager)
{
    auto pair = TakeEditor::loadPair(video, durationMs, fileManager);
    // apply() changes the pair in place, so the earlier state has to be copied first.
    const auto timelineBefore = pair.timeline;
    const auto docBefore = pair.doc;
    TakeEditor::apply(pair.timeline, pair.doc, command);
    // Recording comes after apply(), so an edit that throws there neither adds an undo step nor
    // clears the redo list.
    TakeEditor::remember(video, timelineBefore, docBefore, fileManager);
    TakeEditor::saveAll(video, pair.timeline, pair.doc, fileManager);
    return TakeEditor::view(video, pair.timeline, pair.doc, note, fileManager);
}

EditorView TakeEditor::editLocked(const fs::path& video, const EditorCommand& command, FileManager& fileManager)
{
    if (!isOnDisk(video, fileManager))
        throw EditorError(std::string(notOnDisk));
    // A notice from reading the editor document stops every action here, before any branch can
    // save over that document.
    if (const auto read = readDoc(video, fileManager); !read.notice.empty())
        throw EditorError(read.notice);
    const auto action = lowercased(trimmed(command.action));
    if (action.starts_with("cleancut.")) {
        auto write = cleanCutLocked(video, action, command.cleanCutOptions, command.cleanCutIDs, command.durationMs, fileManager);
        // Only the find action turns a transcript problem into an error; the other clean-cut
        // actions return their view regardless.
        if (action == "cleancut.find" && SpeechDesk::problem(write.transcript) != SpeechDesk::Problem::none)
            throw EditorError(SpeechDesk::outcome(write.transcript));
        return write.view;
    }
    if (action == "open" || action == "get")
        return openTake(video, command, fileManager);
    if (action == "scrub")
        return scrub(video, command, fileManager);
    if (action == "undo" || action == "redo") {
        const auto restored = stepHistory(video, action, command.durationMs, fileManager);
        return view(video, restored.timeline, restored.doc, action == "undo" ? "undone" : "redone", fileManager);
    }
    if (action == "ask") {
        const auto instruction = trimmed(command.instruction);
        if (instruction.empty())
            throw EditorError("an edit needs an instruction");
        EditorCommand planned;
        try {
            planned = plan(instruction);
        } catch (const EditorError& error) {
            // This one planner message is replaced with the unknown-instruction sentence; other
            // errors pass on unchanged.
            if (std::string_view(error.what()) == needsAModel)
                throw EditorError(std::string(unknownInstruction));
            throw;
        }
        // The plan is made from the instruction text alone, so the duration comes from the
        // original command.
        return applyEdit(video, planned, command.durationMs, "asked", fileManager);
    }
    auto normalized = command;
    normalized.action = action;
    return applyEdit(video, normalized, command.durationMs, action, fileManager);
}

EditorView TakeEditor::edit(const fs::path& video, const EditorCommand& command, FileManager& fileManager)
{
    return TakeGates::shared().run(video, [&] { return editLocked(video, command, fileManager); });
}

} // namespace ostrel
