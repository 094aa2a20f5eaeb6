/*
 * Moves model work off the main thread and brings its results back to the shared download state.
 * Each entry point copies what it needs into a job, launches a background task, and lets that task
 * post small closures to the main thread, where alone the state is changed after launch. Tasks
 * hold the state weakly, so a running download does not keep it alive, and results that arrive
 * after it is gone are dropped.
 */
#include "Speech/ParakeetDownloadRun.hpp"

#include "Speech/ParakeetDownload.hpp"
#include "Speech/ParakeetDownloads.hpp"
#include "Speech/ParakeetError.hpp"
#include "Speech/ParakeetTransfer.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/MainExecutor.hpp"
#include "Support/StoredFile.hpp"

#include <exception>

namespace fs = std::filesystem;

namespace ostrel {

namespace {

// A copy of the context's values that outlives the call; the file manager and the executor are
// the application's own and live as long as it.
struct Job {
    fs::path home;
    std::optional<fs::path> executable;
    ParakeetModel::Environment environment;
    // Pointers rather than references to copies: the task works with the same file manager and
    // executor as the caller, so both must outlive every launched task.
    FileManager* fileManager;
    MainExecutor* main;

    explicit Job(const ParakeetDownloadContext& context)
        : home(context.home), executable(context.executable), environment(context.environment),
          fileManager(&context.fileManager), main(&context.main)
    {
    }

    [[nodiscard]] ParakeetModel::Status status() const
    {
        return ParakeetModel::statusForApp(home, executable, environment, *fileManager);
    }

    // Runs `body` on the main thread while the state still exists.
    template<typename Body>
    void post(const std::weak_ptr<ParakeetDownloads>& weak, Body body) const
    {
        // The weak pointer is locked inside the posted closure, on the main thread, so the
        // background thread never holds the state, even briefly. The closure is not mutable, so
        // `body` is called as const.
        main->post([weak, body = std::move(body)] {
            if (const auto downloads = weak.lock())
                body(*downloads);
        });
    }
};

std::string sentence(const std::exception& error)
{
    // A ParakeetError already carries a sentence fit to show. Others, such as file system errors
    // that install() lets through, get theirs from StoredFile.
    if (dynamic_cast<const ParakeetError*>(&error))
        return error.what();
    return StoredFile::failure(error);
}

} // namespace

void ParakeetDownloadRun::refresh(const std::shared_ptr<ParakeetDownloads>& downloads, const ParakeetDownloadContext& context)
{
    if (downloads->state().busy)
        return;
    const std::weak_ptr<ParakeetDownloads> weak = downloads;
    context.background.launch([job = Job(context), weak] {
        const ParakeetModel::Status status = job.status();
        job.post(weak, [status](ParakeetDownloads& state) { state.noteStatus(status); });
    });
}

bool ParakeetDownloadRun::start(const std::shared_ptr<ParakeetDownloads>& downloads, const ParakeetDownloadContext& context,
    const ParakeetHub& hub)
{
    // The transfer is shared with the task, so it stays valid for the download even if the state
    // is destroyed meanwhile.
    const std::shared_ptr<ParakeetTransfer> transfer = downloads->begin();
    if (!transfer)
        return false;
    const std::weak_ptr<ParakeetDownloads> weak = downloads;
    context.background.launch([job = Job(context), weak, transfer, hub] {
        // Capturing by reference works because download() blocks until done, so `job` and `weak`
        // outlive every call. The line is built here in the background, and only the finished text
        // crosses over.
        auto progress = [&job, &weak](std::int64_t done, std::int64_t total) {
            job.post(weak, [line = ParakeetModel::progressLine(done, total)](ParakeetDownloads& state) { state.setProgress(line); });
        };
        std::string failure;
        try {
            const fs::path folder = ParakeetModel::download(job.home, *transfer, *job.fileManager, progress, hub);
            job.post(weak, [path = folder.string()](ParakeetDownloads& state) { state.succeed(path); });
            return;
        } catch (const std::exception& error) {
            failure = sentence(error);
        }
        // The status is worked out here, on the background thread, before posting. Both updates
        // then travel in one closure, so no other main-thread work sees the failure without the
        // fresh status.
        const ParakeetModel::Status fresh = job.status();
        job.post(weak, [failure, fresh](ParakeetDownloads& state) {
            state.fail(failure);
            state.noteStatus(fresh);
        });
    });
    return true;
}

void ParakeetDownloadRun::choose(const std::shared_ptr<ParakeetDownloads>& downloads, const fs::path& folder,
    const ParakeetDownloadContext& context)
{
    const std::weak_ptr<ParakeetDownloads> weak = downloads;
    // The folder is captured by value because the caller's reference may end before the task runs.
    // Either outcome posts exactly one update: the accepted status or a message.
    context.background.launch([job = Job(context), weak, folder] {
        try {
            const ParakeetModel::Status status = ParakeetModel::accept(folder, job.home, *job.fileManager);
            job.post(weak, [status](ParakeetDownloads& state) { state.noteAccepted(status); });
        } catch (const std::exception& error) {
            job.post(weak, [message = sentence(error)](ParakeetDownloads& state) { state.noteMessage(message); });
        }
    });
}

} // namespace ostrel
