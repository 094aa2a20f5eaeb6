/*
 * Keeps one download state for its users and reports changes to a single handler. Each mutation
 * goes through change(), which edits the state under the mutex and afterwards calls the handler
 * with a copy. A download runs from begin(), which marks it busy and hands out the transfer,
 * through setProgress() to succeed() or fail(), which make it idle again.
 */
#include "Speech/ParakeetDownloads.hpp"

#include "Speech/ParakeetDownload.hpp"
#include "Speech/ParakeetTransfer.hpp"

namespace ostrel {

ParakeetDownloads::ParakeetDownloads() : m_transfer(std::make_shared<ParakeetTransfer>()) {}

const std::shared_ptr<ParakeetDownloads>& ParakeetDownloads::shared()
{
    static const auto downloads = std::make_shared<ParakeetDownloads>();
    return downloads;
}

ParakeetDownloadState ParakeetDownloads::state() const
{
    const std::lock_guard lock(m_mutex);
    return m_state;
}

void ParakeetDownloads::onChange(ChangeHandler handler)
{
    const std::lock_guard lock(m_mutex);
    m_onChange = std::move(handler);
}

// Applies `body` to the state under the lock; `body` answers whether it changed anything, and
// only then is the handler told, after the lock is released.
template<typename Change>
void ParakeetDownloads::change(Change&& body)
{
    // Both copies are taken under the lock so that the handler can run without it: a handler that
    // calls state() would otherwise lock the same non-recursive mutex twice and deadlock.
    ParakeetDownloadState changed;
    ChangeHandler handler;
    {
        const std::lock_guard lock(m_mutex);
        if (!body(m_state))
            return;
        changed = m_state;
        handler = m_onChange;
    }
    if (handler)
        handler(changed);
}

std::shared_ptr<ParakeetTransfer> ParakeetDownloads::begin()
{
    bool started = false;
    change([&](ParakeetDownloadState& state) {
        // The test and the setting of busy share one lock, so only one of two callers gets the
        // transfer. reset() comes after the test because it would otherwise clear the stop flag of
        // a running download.
        if (state.busy)
            return false;
        m_transfer->reset();
        state.busy = true;
        state.note.clear();
        state.progress = ParakeetModel::progressLine(0, 0);
        started = true;
        return true;
    });
    return started ? m_transfer : nullptr;
}

void ParakeetDownloads::setProgress(const std::string& line)
{
    change([&](ParakeetDownloadState& state) {
        state.progress = line;
        return true;
    });
}

void ParakeetDownloads::succeed(const std::string& path)
{
    change([&](ParakeetDownloadState& state) {
        state.status = {true, path, {}};
        state.checked = true;
        state.busy = false;
        state.progress.clear();
        state.note.clear();
        return true;
    });
}

void ParakeetDownloads::fail(const std::string& message)
{
    change([&](ParakeetDownloadState& state) {
        state.busy = false;
        state.progress.clear();
        state.note = message;
        state.checked = true;
        return true;
    });
}

void ParakeetDownloads::noteStatus(const ParakeetModel::Status& status)
{
    change([&](ParakeetDownloadState& state) {
        // A check begun before the download may end during it; succeed() or fail() settles the
        // state instead.
        if (state.busy)
            return false;
        state.status = status;
        state.checked = true;
        return true;
    });
}

void ParakeetDownloads::noteAccepted(const ParakeetModel::Status& status)
{
    // Unlike noteStatus(), this also applies during a download, and it leaves busy and progress as
    // they are.
    change([&](ParakeetDownloadState& state) {
        state.status = status;
        state.checked = true;
        state.note.clear();
        return true;
    });
}

void ParakeetDownloads::noteMessage(const std::string& message)
{
    change([&](ParakeetDownloadState& state) {
        state.note = message;
        return true;
    });
}

void ParakeetDownloads::cancel()
{
    m_transfer->cancel();
}

} // namespace ostrel
