// The state and rules of the Clean Cut card: which kinds of cut to look for, the take's proposed
// and applied cuts as its timeline document holds them, the ticked proposals, and the message of
// the last search or change. Every change goes through the take editor's clean-cut action under
// the take's lock; a search transcribes takes without a usable transcript first, on a thread of
// its own, one take after another, and lands back on the main thread. The card's widgets only show
// this model and send it intents.
//
// Main thread. A search is never cancelled: a model that goes away while one runs lets it run to
// its end on its background thread, and the page still hears onChange (as it was when the search
// began) once it has ended; nothing waits for it on the main thread.
#pragma once

#include "Editor/EditorCommand.hpp"
#include "Speech/SpeechDesk.hpp"
#include "Takes/CleanCutSpan.hpp"

#include <QObject>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>
// moc cannot parse the standard library's concepts that this header brings in; it needs nothing
// of it.
#ifndef Q_MOC_RUN
#include <stop_token>
#endif

namespace ostrel {

class FileManager;

class CleanCutModel final : public QObject {
    Q_OBJECT
public:
    // Transcribes one take; the real one runs the speech helper.
    using Transcribe = std::function<TranscriptStatus(const std::filesystem::path& take, std::stop_token stop)>;

    CleanCutModel(std::filesystem::path video, std::vector<std::filesystem::path> takes, FileManager& fileManager,
        Transcribe transcribe = {}, QObject* parent = nullptr);
    ~CleanCutModel() override;

    // What the page hears: the take's files changed (reload), preview from a take time, open settings.
    std::function<void()> onChange;
    std::function<void(std::uint64_t takeMs)> onSeek;
    std::function<void()> onSettings;

    CleanCutOptions options = CleanCutOptions::card();
    bool allTakes = false;

    [[nodiscard]] const std::filesystem::path& video() const { return m_video; }
    [[nodiscard]] bool offersAllTakes() const { return m_takes.size() >= 2; }
    [[nodiscard]] const std::vector<CleanCutSpan>& spans() const { return m_spans; }
    [[nodiscard]] std::vector<CleanCutSpan> proposals() const;
    [[nodiscard]] std::vector<CleanCutSpan> applied() const;
    [[nodiscard]] const std::set<std::string>& selected() const { return m_selected; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] const std::string& note() const { return m_note; }
    [[nodiscard]] SpeechDesk::Problem problem() const { return m_problem; }
    [[nodiscard]] bool wordLevel() const { return m_wordLevel; }
    [[nodiscard]] std::optional<bool> hasLevels() const { return m_hasLevels; }
    [[nodiscard]] bool canFind() const { return !m_busy && (options.silence || options.fillers || options.retakes); }
    // After a search on this card that found nothing and had no problem.
    [[nodiscard]] bool showsNoProposals() const;

    void select(const std::string& id, bool ticked);
    // Re-reads the spans and the transcript fact; `reset` also forgets the selection (all
    // proposals ticked), the message and the search facts.
    void refresh(bool reset);
    void find();
    // Runs one action word on the take with `ids`.
    void change(const std::string& action, const std::vector<std::string>& ids);
    // Where a span's preview starts: one second before it, or the take's start.
    [[nodiscard]] static std::uint64_t previewMs(const CleanCutSpan& span);

    // The texts the card shows.
    [[nodiscard]] static std::string kindWord(CleanCutSpan::Kind kind);
    [[nodiscard]] static std::string minimumSilenceText(std::uint64_t ms);  // "Minimum silence 0.8 s"
    [[nodiscard]] static std::string minimumSilenceValue(std::uint64_t ms); // "0.8 seconds"
    [[nodiscard]] static std::string removesText(const std::vector<CleanCutSpan>& proposals);
    [[nodiscard]] static std::string startText(std::uint64_t ms); // "1:05.3"
    [[nodiscard]] static std::string lengthText(const CleanCutSpan& span); // "2.5 s"
    [[nodiscard]] static std::string rowLabel(const CleanCutSpan& span);   // "filler, um, 1:05.3. Preview cut"

signals:
    void changed();

private:
    struct Outcome {
        std::string note;
        SpeechDesk::Problem problem = SpeechDesk::Problem::none;
        bool levels = true;
    };
    [[nodiscard]] static Outcome search(const std::vector<std::filesystem::path>& takes, const CleanCutOptions& options,
        FileManager& fileManager, const Transcribe& transcribe, std::stop_token stop);
    [[nodiscard]] std::vector<std::filesystem::path> searchedTakes() const;
    void searched(const Outcome& outcome);
    void keepProposedSelection();

    std::filesystem::path m_video;
    std::vector<std::filesystem::path> m_takes;
    FileManager& m_fileManager;
    Transcribe m_transcribe;
    std::vector<CleanCutSpan> m_spans;
    std::set<std::string> m_selected;
    bool m_busy = false;
    std::string m_note;
    SpeechDesk::Problem m_problem = SpeechDesk::Problem::none;
    bool m_wordLevel = true;
    std::optional<bool> m_hasLevels;
};

} // namespace ostrel
