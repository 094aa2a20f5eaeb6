// The studio's exports, shares and transcriptions, whichever page or window started them. A page
// that starts one takes a job here, whose cancel flag and stop token go with the work; the job runs
// to its end when its page or its window goes, and only the quit (stopAll) ends it sooner, as
// Cancel would. A job whose page is still there says how it ended on that page, as before; one
// whose window closed meanwhile leaves its outcome here, and the first page that shows its take
// (another window's review or editor) or the Library takes it and says it, once. Main thread.
#pragma once

// The export and transcript headers hold C++20 library parts that moc cannot parse.
#ifndef Q_MOC_RUN
#include "Editor/ExportRun.hpp"
#include "Speech/SpeechDesk.hpp"
#include "Takes/TranscriptStatus.hpp"
#endif

#include <QObject>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace ostrel {

class RunningJobs final : public QObject {
    Q_OBJECT
public:
    enum class Kind { exportFile, share, transcription };

    struct Job {
        std::uint64_t ticket = 0;
        // Set by the page's Cancel and by the quit (an export's or a share's ffmpeg).
        TakeExport::CancelFlag cancel;
        // Stopped by the quit (a transcription's helper).
        std::stop_token stop;
    };

    // How a job ended, for a page other than the one that started it.
    struct Outcome {
        Kind kind = Kind::exportFile;
        // The take it ran on (an edit's own take for an edit's export), where it is now.
        std::filesystem::path take;
        // The sentence the page that started it would have said.
        std::string said;
        bool failed = false;
        // A share's watch link; empty for the rest and after a failed share.
        std::string watchLink;
        // A transcription's own answer, for a page that shows the take's transcript.
        std::optional<TranscriptStatus> attempt;
        SpeechDesk::Problem problem = SpeechDesk::Problem::none;
    };

    [[nodiscard]] static RunningJobs& shared();

    // A job starts; `cancel` is the page's own flag, or a new one when none is given.
    [[nodiscard]] Job begin(TakeExport::CancelFlag cancel = {});
    // The job's page said how it ended.
    void end(std::uint64_t ticket);
    // The job's page is gone: its outcome waits here for a page that shows it.
    void endUnseen(std::uint64_t ticket, Outcome outcome);
    // The outcomes waiting that `wanted` accepts, oldest first; they are said there and leave.
    [[nodiscard]] std::vector<Outcome> take(const std::function<bool(const Outcome&)>& wanted);

    // The quit: every job still running is cancelled and stopped, as its page's Cancel would.
    void stopAll();

signals:
    // An outcome is waiting for a page to say it.
    void outcomeWaiting();

private:
    explicit RunningJobs(QObject* parent);

    struct Running {
        TakeExport::CancelFlag cancel;
        std::stop_source stop;
    };
    std::uint64_t m_lastTicket = 0;
    std::map<std::uint64_t, Running> m_running;
    std::vector<Outcome> m_waiting;
};

} // namespace ostrel
