/*
 * Reads a take's cuts through the take editor, searches for new ones on a background thread, and
 * applies, dismisses or restores them. find() copies what a search needs, search() works from that
 * without touching the model, and searched() brings the outcome back on the main thread. change()
 * runs directly on the calling thread instead. Both end by emitting changed for the card and
 * calling onChange for the page. The ticked ids are checked or refilled against the spans after
 * each reload, so that the card's buttons send ids of current proposals.
 */
#include "Pages/Editor/CleanCutModel.hpp"

#include "App/PlatformWords.hpp"
#include "Editor/CleanCutActions.hpp"
#include "Editor/CleanCutFinder.hpp"
#include "Editor/EditorTimelineClock.hpp"
#include "Editor/TakeTranscript.hpp"
#include "Speech/SpeechRunner.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/FileManager.hpp"
#include "Support/EditorError.hpp"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QProcessEnvironment>

#include <fmt/format.h>

#include <algorithm>
#include <exception>

namespace ostrel {
namespace {

constexpr std::string_view findAction = "cleancut.find";
constexpr std::string_view applyAction = "cleancut.apply";
constexpr std::string_view savedNote = "Saved. Preview and export use the current kept ranges when skipping is on.";

// Compares the paths as text once "." and ".." are resolved, so "/takes/./a.mov" equals
// "/takes/a.mov". The disk is not consulted, so a symbolic link and its target count as two takes.
bool isSameTake(const std::filesystem::path& lhs, const std::filesystem::path& rhs)
{
    return lhs.lexically_normal() == rhs.lexically_normal();
}

std::string failure(const std::exception& error)
{
    if (const auto* editor = dynamic_cast<const EditorError*>(&error))
        return editor->message();
    return error.what();
}

SpeechDesk::Environment processEnvironment()
{
    SpeechDesk::Environment environment;
    const auto system = QProcessEnvironment::systemEnvironment();
    for (const auto& key : system.keys())
        environment[key.toStdString()] = system.value(key).toStdString();
    return environment;
}

} // namespace

CleanCutModel::CleanCutModel(std::filesystem::path video, std::vector<std::filesystem::path> takes, FileManager& fileManager,
    Transcribe transcribe, QObject* parent)
    : QObject(parent), m_video(std::move(video)), m_takes(std::move(takes)), m_fileManager(fileManager),
      m_transcribe(std::move(transcribe))
{
    // Keeps the list from being empty, so a search over all takes covers at least this video. With
    // one entry, offersAllTakes() stays false.
    if (m_takes.empty())
        m_takes = {m_video};
    if (!m_transcribe) {
        // Captures the file manager and not the model, because find() hands a copy of this
        // function to a thread that may outlive the model.
        m_transcribe = [&fileManager](const std::filesystem::path& take, std::stop_token stop) {
            const auto executable = QCoreApplication::applicationFilePath().toStdString();
            return SpeechDesk::transcribe(take, processEnvironment(),
                executable.empty() ? std::nullopt : std::optional<std::filesystem::path>(executable), fileManager, stop);
        };
    }
    refresh(/*reset=*/true);
}

CleanCutModel::~CleanCutModel() = default;

std::vector<CleanCutSpan> CleanCutModel::proposals() const
{
    std::vector<CleanCutSpan> result;
    std::copy_if(m_spans.begin(), m_spans.end(), std::back_inserter(result),
        [](const CleanCutSpan& span) { return span.state == CleanCutSpan::State::proposed; });
    return result;
}

std::vector<CleanCutSpan> CleanCutModel::applied() const
{
    std::vector<CleanCutSpan> result;
    std::copy_if(m_spans.begin(), m_spans.end(), std::back_inserter(result),
        [](const CleanCutSpan& span) { return span.state == CleanCutSpan::State::applied; });
    return result;
}

// m_hasLevels is tested for holding a value, not for being true: it is filled when a search ends.
// A search that worked without audio levels and found nothing holds false and still passes.
bool CleanCutModel::showsNoProposals() const
{
    return proposals().empty() && !m_busy && m_hasLevels && m_problem == SpeechDesk::Problem::none;
}

void CleanCutModel::select(const std::string& id, bool ticked)
{
    if (ticked)
        m_selected.insert(id);
    else
        m_selected.erase(id);
    emit changed();
}

// Drops ticks whose span is gone or no longer proposed: with a and b ticked and a since applied, b
// remains. Otherwise the next Apply selected would send the stale id as well.
void CleanCutModel::keepProposedSelection()
{
    std::set<std::string> kept;
    for (const auto& span : proposals()) {
        if (m_selected.count(span.id) != 0)
            kept.insert(span.id);
    }
    m_selected = std::move(kept);
}

// The spans have to be read first, since both branches work from proposals(). Without reset, the
// note, the problem and the audio level fact stay as they were.
void CleanCutModel::refresh(bool reset)
{
    m_spans = TakeEditor::cleanCuts(m_video, m_fileManager);
    if (reset) {
        m_selected.clear();
        for (const auto& span : proposals())
            m_selected.insert(span.id);
    } else {
        keepProposedSelection();
    }
    m_wordLevel = CleanCut::wordLevel(SpeechDesk::saved(m_video, m_fileManager).cues);
    if (reset) {
        m_note.clear();
        m_problem = SpeechDesk::Problem::none;
        m_hasLevels.reset();
    }
    emit changed();
}

// Keeps the order of the takes and the first spelling of each: a.mov, ./a.mov and b.mov give two
// entries. Without this a take would be searched twice and counted twice in the closing note.
std::vector<std::filesystem::path> CleanCutModel::searchedTakes() const
{
    if (!allTakes)
        return {m_video};
    std::vector<std::filesystem::path> result;
    for (const auto& take : m_takes) {
        const bool seen = std::any_of(result.begin(), result.end(), [&take](const auto& kept) { return isSameTake(kept, take); });
        if (!seen)
            result.push_back(take);
    }
    return result;
}

void CleanCutModel::find()
{
    // A second request during a search is dropped, not queued.
    if (m_busy)
        return;
    const auto takes = searchedTakes();
    const auto chosen = options;
    // Set and announced before the launch, so the card is already disabled when the work begins.
    m_busy = true;
    m_note = PlatformWords::said("Transcribing when needed, then finding cuts on this Mac.");
    m_problem = SpeechDesk::Problem::none;
    emit changed();
    // The search runs to its end even when the card goes away meanwhile: what it wrote is on disk,
    // and the page is told to reload whether or not the card is still there to show it.
    BackgroundTasks::detached().launch([self = QPointer<CleanCutModel>(this), takes, chosen, &files = m_fileManager,
                                           transcribe = m_transcribe, told = onChange] {
        // Runs off the main thread on copies. The file manager is the exception: it is held by
        // reference and has to outlive the search. A default stop token can never report a stop.
        auto outcome = search(takes, chosen, files, transcribe, std::stop_token());
        // Posted to the application object because the model may be gone by now. The guarded
        // pointer is tested back on the main thread, where the model lives. A living model calls
        // its current onChange from searched(); the copy taken at the start serves the other case.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, told, outcome = std::move(outcome)] {
            if (self)
                self->searched(outcome);
            else if (told)
                told();
        }, Qt::QueuedConnection);
    });
}

// Busy is cleared first because refresh() emits changed and the card rebuilds at once. All
// proposals are then ticked again, so new finds arrive ticked and earlier unticking is lost. The
// second changed shows those ticks with the note and the search facts.
void CleanCutModel::searched(const Outcome& outcome)
{
    m_busy = false;
    refresh(/*reset=*/false);
    m_selected.clear();
    for (const auto& span : proposals())
        m_selected.insert(span.id);
    m_note = outcome.note;
    m_problem = outcome.problem;
    m_hasLevels = outcome.levels;
    emit changed();
    if (onChange)
        onChange();
}

// Static, so it cannot reach the model's members from the background thread. The first take that
// fails ends the loop: later takes are not searched, and the failure's note replaces the count.
CleanCutModel::Outcome CleanCutModel::search(const std::vector<std::filesystem::path>& takes, const CleanCutOptions& options,
    FileManager& fileManager, const Transcribe& transcribe, std::stop_token stop)
{
    std::size_t found = 0;
    // Turns false for good once one take was searched without audio levels, so three takes giving
    // true, false, true report false.
    bool levels = true;
    for (const auto& take : takes) {
        try {
            // Transcribes when the saved transcript has a problem, and stores the result before
            // cutting, because cleanCut is handed the take's path and not the transcript.
            if (SpeechDesk::problem(SpeechDesk::saved(take, fileManager)) != SpeechDesk::Problem::none) {
                const auto made = transcribe(take, stop);
                if (const auto problem = SpeechDesk::problem(made); problem != SpeechDesk::Problem::none)
                    return {PlatformWords::said(SpeechDesk::outcome(made)), problem, levels};
                TakeEditor::storeTranscript(take, made, fileManager);
            }
            const auto write = TakeEditor::cleanCut(take, std::string(findAction), options, {}, 0, fileManager);
            if (const auto problem = SpeechDesk::problem(write.transcript); problem != SpeechDesk::Problem::none)
                return {PlatformWords::said(SpeechDesk::outcome(write.transcript)), problem, levels};
            found += static_cast<std::size_t>(std::count_if(write.spans.begin(), write.spans.end(),
                [](const CleanCutSpan& span) { return span.state == CleanCutSpan::State::proposed; }));
            levels = levels && write.usedAudioLevels;
        } catch (const std::exception& error) {
            return {failure(error), SpeechDesk::Problem::other, levels};
        }
    }
    // "cuts" stays plural whatever the count, as the studio has always said it.
    auto note = fmt::format("Found {} cuts", found);
    note.append(takes.size() < 2 ? std::string(".")
                                 : fmt::format(" across {} takes. Select a take to review its cuts.", takes.size()));
    return {note, SpeechDesk::Problem::none, levels};
}

// Acts on this video alone, even after a search across all takes. If the action throws, the spans
// and ticks stay as they were and onChange is not called.
void CleanCutModel::change(const std::string& action, const std::vector<std::string>& ids)
{
    try {
        // Passes the card's preset options, not the ones the toggles edit; those are used by
        // find().
        const auto write = TakeEditor::cleanCut(m_video, action, CleanCutOptions::card(), ids, 0, m_fileManager);
        m_spans = write.spans;
        keepProposedSelection();
        // Applying, or an action that skipped something, shows the editor's own note; a restore
        // that skipped nothing shows the fixed saved text.
        m_note = action == applyAction || !write.skipped.empty() ? write.view.note : std::string(savedNote);
        m_problem = SpeechDesk::Problem::none;
        emit changed();
        if (onChange)
            onChange();
    } catch (const std::exception& error) {
        m_note = failure(error);
        m_problem = SpeechDesk::Problem::other;
        emit changed();
    }
}

std::uint64_t CleanCutModel::previewMs(const CleanCutSpan& span)
{
    // The times are unsigned, so subtracting near the start would wrap round to a huge number. A
    // cut at 2500 ms previews from 1500, one at 400 ms from 0.
    return span.startMs >= 1000 ? span.startMs - 1000 : 0;
}

std::string CleanCutModel::kindWord(CleanCutSpan::Kind kind)
{
    switch (kind) {
    case CleanCutSpan::Kind::silence:
        return "silence";
    case CleanCutSpan::Kind::filler:
        return "filler";
    case CleanCutSpan::Kind::retake:
        return "retake";
    }
    return {};
}

std::string CleanCutModel::minimumSilenceText(std::uint64_t ms)
{
    return fmt::format("Minimum silence {:.1f} s", static_cast<double>(ms) / 1000.0);
}

std::string CleanCutModel::minimumSilenceValue(std::uint64_t ms)
{
    return fmt::format("{:.1f} seconds", static_cast<double>(ms) / 1000.0);
}

std::string CleanCutModel::removesText(const std::vector<CleanCutSpan>& proposals)
{
    std::uint64_t total = 0;
    for (const auto& span : proposals)
        total += span.durationMs();
    // Whole seconds, rounded down: 65300 ms gives 1 minute and 5300 ms left over, shown as "1:05".
    // Minutes are not split into hours.
    return fmt::format("Removes {}:{:02} across {} cuts.", total / 60000, (total % 60000) / 1000, proposals.size());
}

std::string CleanCutModel::startText(std::uint64_t ms)
{
    return EditorTimelineClock::longText(ms);
}

std::string CleanCutModel::lengthText(const CleanCutSpan& span)
{
    return fmt::format("{:.1f} s", static_cast<double>(span.durationMs()) / 1000.0);
}

std::string CleanCutModel::rowLabel(const CleanCutSpan& span)
{
    return fmt::format("{}, {}, {}. Preview cut", kindWord(span.kind), span.label, startText(span.startMs));
}

} // namespace ostrel
