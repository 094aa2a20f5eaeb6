// Inputs shared by the share tests: the temporary data home, a transport answered by a function,
// and rows and sessions written straight to their files.
#pragma once

#include "Home/LegacyPaths.hpp"
#include "Share/ShareDeskSession.hpp"
#include "Share/ShareTransport.hpp"
#include "Share/UploadDeskBookkeeping.hpp"
#include "Share/UploadQueue.hpp"
#include "Support/FileManager.hpp"

#include "TestHome.hpp"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace ostrel::testing {

inline LegacyPaths testPaths()
{
    return LegacyPaths {TestHome::path()};
}

// Answers each request with `reply`, keeping every request.
class ScriptedTransport final : public ShareTransport {
public:
    explicit ScriptedTransport(std::function<ShareResponse(const ShareRequest&)> reply) : m_reply(std::move(reply)) {}

    ShareResponse send(const ShareRequest& request) override
    {
        {
            const std::scoped_lock lock(m_mutex);
            m_requests.push_back(request);
        }
        return m_reply(request);
    }

    [[nodiscard]] std::vector<ShareRequest> requests() const
    {
        const std::scoped_lock lock(m_mutex);
        return m_requests;
    }

private:
    std::function<ShareResponse(const ShareRequest&)> m_reply;
    mutable std::mutex m_mutex;
    std::vector<ShareRequest> m_requests;
};

inline UploadJob queuedJob(std::string id, std::string path, std::string title = "Demo")
{
    UploadJob job;
    job.id = std::move(id);
    job.path = std::move(path);
    job.title = std::move(title);
    return job;
}

inline void writeQueue(const UploadQueue::Jobs& jobs)
{
    UploadQueue::save(jobs, UploadDesk::file(testPaths()), FileManager::standard());
}

inline UploadQueue::Jobs readQueue()
{
    return UploadQueue::load(UploadDesk::file(testPaths()), FileManager::standard());
}

inline void signIn(const std::string& base, const std::string& desktopToken, const std::string& token,
    const std::string& account = "ada@example.org")
{
    ShareDesk::storeSession(base, desktopToken, token, account, testPaths(), FileManager::standard());
}

// The path of a request's URL, without scheme, host and query.
inline std::string requestPath(const ShareRequest& request)
{
    const auto scheme = request.url.find("://");
    const auto slash = request.url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    if (slash == std::string::npos)
        return "/";
    return request.url.substr(slash, request.url.find('?', slash) - slash);
}

// The method and path of every request, "POST /api/upload".
template<typename Requests>
std::vector<std::string> calls(const Requests& requests)
{
    std::vector<std::string> lines;
    for (const auto& request : requests)
        lines.push_back(request.method + " " + requestPath(request));
    return lines;
}

} // namespace ostrel::testing
