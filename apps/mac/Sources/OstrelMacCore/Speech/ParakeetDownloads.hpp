// What the settings page shows about the speech model, kept once for the whole application: is a
// download running, its progress line, the last note (an error or notice), the model's status and
// whether that status is known yet. It owns the one ParakeetTransfer, so a download started in one
// window stays visible in every other and a second one cannot start while it runs.
//
// A core object: one mutex guards the state, and the change callback runs after each operation
// that changed it, on the calling thread, outside the lock. The operations are meant for the main
// thread (background work reaches them through the MainExecutor). Nothing throws.
#pragma once

#include "Speech/ParakeetModel.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace ostrel {

class ParakeetTransfer;

struct ParakeetDownloadState {
    bool busy = false;
    std::string progress;
    std::string note;
    ParakeetModel::Status status = ParakeetModel::Status::missing();
    bool checked = false; // the status was determined once, or a download ended

    bool operator==(const ParakeetDownloadState&) const = default;
};

class ParakeetDownloads {
public:
    using ChangeHandler = std::function<void(const ParakeetDownloadState&)>;

    ParakeetDownloads();

    // The one object of the application, made on first use.
    [[nodiscard]] static const std::shared_ptr<ParakeetDownloads>& shared();

    [[nodiscard]] ParakeetDownloadState state() const;
    void onChange(ChangeHandler handler);

    // The transfer for a new download (its stop flag cleared), or none while one runs, which
    // changes nothing at all.
    [[nodiscard]] std::shared_ptr<ParakeetTransfer> begin();
    void setProgress(const std::string& line);
    // The download installed the model at `path`: ready, idle, no progress and no note.
    void succeed(const std::string& path);
    // The download ended with `message`: idle, no progress, the message as the note; the status
    // stays as it was.
    void fail(const std::string& message);
    // A refreshed status; dropped while a download runs.
    void noteStatus(const ParakeetModel::Status& status);
    // The status of a folder the person chose; clears the note.
    void noteAccepted(const ParakeetModel::Status& status);
    void noteMessage(const std::string& message);
    // Stops the running download; it stays busy until its caller reports the end.
    void cancel();

private:
    template<typename Change>
    void change(Change&& body);

    mutable std::mutex m_mutex;
    ParakeetDownloadState m_state;
    ChangeHandler m_onChange;
    const std::shared_ptr<ParakeetTransfer> m_transfer;
};

} // namespace ostrel
