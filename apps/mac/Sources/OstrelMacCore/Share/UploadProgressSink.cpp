/*
 * Keeps one progress handler per row id and passes reported values to it, sharing ownership so
 * that a handler replaced in mid-call lives until that call returns.
 */
#include "Share/UploadProgressSink.hpp"

namespace ostrel {

UploadProgressSink& UploadProgressSink::shared()
{
    static UploadProgressSink sink;
    return sink;
}

void UploadProgressSink::set(std::string_view jobID, Handler handler)
{
    // Declared before the lock and so destroyed after the unlock: what the old handler captured
    // may call the sink as it goes, which would deadlock on `m_mutex`.
    std::shared_ptr<const Handler> old;
    const std::scoped_lock lock(m_mutex);
    const auto found = m_handlers.find(jobID);
    if (found != m_handlers.end()) {
        old = std::move(found->second);
        m_handlers.erase(found);
    }
    if (handler)
        m_handlers.emplace(std::string(jobID), std::make_shared<const Handler>(std::move(handler)));
}

void UploadProgressSink::report(std::string_view jobID, double value)
{
    std::shared_ptr<const Handler> handler;
    {
        const std::scoped_lock lock(m_mutex);
        if (const auto found = m_handlers.find(jobID); found != m_handlers.end())
            handler = found->second;
    }
    if (handler)
        (*handler)(value);
}

} // namespace ostrel
