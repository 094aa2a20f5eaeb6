/*
 * Plays the share service in memory: a request is recorded, shown to the hook, matched against the
 * waiting faults and only then served from the fake's own state. One mutex guards all of that
 * state. The private fault and serve steps rely on answer holding it, and the hook runs without
 * it. Keys and video ids are counted up from 1, so a test can predict them.
 */
#include "Share/FakeShareService.hpp"

#include "Share/ShareError.hpp"
#include "Support/Text.hpp"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace ostrel {

namespace {

ShareResponse json(int status, const nlohmann::json& body)
{
    return {status, body.dump()};
}

std::string pathOf(const std::string& url)
{
    const auto scheme = url.find("://");
    const auto slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    if (slash == std::string::npos)
        return "/";
    return url.substr(slash, url.find('?', slash) - slash);
}

// The session token of a "Cookie" header, percent-decoded.
std::optional<std::string> cookieToken(const ShareRequest& request)
{
    const auto found = request.headers.find("Cookie");
    if (found == request.headers.end())
        return std::nullopt;
    // Everything after the first "=" is the token, whatever the cookie is called, so the header
    // should carry a single cookie.
    const auto equals = found->second.find('=');
    if (equals == std::string::npos)
        return std::nullopt;
    return percentDecoded(std::string_view(found->second).substr(equals + 1));
}

// Reads a file body whole into memory, so stored() can hand back the exact bytes.
std::string bodyOf(const ShareRequest& request)
{
    if (request.file) {
        std::ifstream in(*request.file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    return request.body.value_or("");
}

} // namespace

FakeShareService::FakeShareService(std::string uploadRoot) : m_uploadRoot(std::move(uploadRoot))
{
}

// The token is derived, not random, so a test knows it in advance: "t1" gives "session-t1".
std::string FakeShareService::sessionFor(const std::string& desktopToken)
{
    return "session-" + desktopToken;
}

// Affects addresses handed out from now on. A server that learns its port only after starting can
// be set here before the first upload.
void FakeShareService::setUploadRoot(std::string root)
{
    const std::scoped_lock lock(m_mutex);
    m_uploadRoot = std::move(root);
}

void FakeShareService::setAccount(std::string email)
{
    const std::scoped_lock lock(m_mutex);
    m_account = std::move(email);
}

void FakeShareService::rejectSession(const std::string& token)
{
    const std::scoped_lock lock(m_mutex);
    m_rejected.insert(token);
}

void FakeShareService::fail(Fault fault)
{
    const std::scoped_lock lock(m_mutex);
    m_faults.push_back(std::move(fault));
}

void FakeShareService::setEmailError(const std::string& recipient, std::string error)
{
    const std::scoped_lock lock(m_mutex);
    // Stored in lowercase because serve looks the address up in lowercase; the two must agree.
    m_emailErrors[lowercased(recipient)] = std::move(error);
}

void FakeShareService::onRequest(std::function<void(const ShareRequest&)> hook)
{
    const std::scoped_lock lock(m_mutex);
    m_hook = std::move(hook);
}

std::vector<ShareRequest> FakeShareService::requests() const
{
    // Copied under the lock, so the caller can walk the list while other threads send.
    const std::scoped_lock lock(m_mutex);
    return m_requests;
}

std::map<std::string, std::string> FakeShareService::stored() const
{
    const std::scoped_lock lock(m_mutex);
    return m_stored;
}

ShareResponse FakeShareService::send(const ShareRequest& request)
{
    // The hook is copied out and called with the mutex free. It may therefore call setters such as
    // fail or rejectSession, which would otherwise deadlock, and what it sets already applies to
    // this very request.
    std::function<void(const ShareRequest&)> hook;
    {
        const std::scoped_lock lock(m_mutex);
        m_requests.push_back(request);
        hook = m_hook;
    }
    if (hook)
        hook(request);
    return answer(request);
}

// The caller must hold the mutex. A path ending in "/" matches as a prefix, so "/put/" catches
// "/put/object-1", while "/api/upload" does not catch "/api/upload/abort".
std::optional<ShareResponse> FakeShareService::fault(const ShareRequest& request)
{
    const auto path = pathOf(request.url);
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        const bool pathMatches = it->path == path || (it->path.ends_with('/') && path.starts_with(it->path));
        if (it->method != request.method || !pathMatches)
            continue;
        // Copied before the erase, which ends the iterator, and erased before the throw, so a
        // transport error is used up just like a status.
        const auto chosen = *it;
        m_faults.erase(it);
        if (chosen.transportError)
            throw ShareError("transport: " + *chosen.transportError);
        return ShareResponse {chosen.status, chosen.body};
    }
    return std::nullopt;
}

ShareResponse FakeShareService::answer(const ShareRequest& request)
{
    const std::scoped_lock lock(m_mutex);
    // Faults come before serving, so a failed PUT stores nothing and a failed upload request uses
    // up no key.
    if (auto failed = fault(request))
        return *failed;
    return serve(request);
}

// The caller must hold the mutex. The order of checks matters: a refused token gets 401 on every
// path, then come the paths that handle a missing cookie themselves, and the general token check
// guards the rest.
ShareResponse FakeShareService::serve(const ShareRequest& request)
{
    const auto path = pathOf(request.url);
    const auto token = cookieToken(request);
    if (token && m_rejected.contains(*token))
        return {401, ""};
    // Parsing without exceptions turns an empty or non-JSON body into a value that is not an
    // object, so the paths that need fields answer 400 instead of throwing.
    const auto body = nlohmann::json::parse(request.body.value_or(""), nullptr, /*allow_exceptions=*/false);
    const auto user = m_account.empty() ? nlohmann::json::object() : nlohmann::json {{"email", m_account}};

    if (request.method == "GET" && path == "/api/auth/get-session") {
        if (!token)
            return {401, ""};
        return json(200, {{"user", user}, {"session", {{"token", *token}}}});
    }
    if (request.method == "POST" && path == "/api/auth/desktop-exchange") {
        if (!body.is_object() || !body.contains("token") || !body["token"].is_string())
            return {400, "no token"};
        return json(200, {{"token", sessionFor(body["token"].get<std::string>())}, {"user", user}});
    }
    // Stands before the token check because a presigned address is used without a cookie. The 5 is
    // the length of "/put/", and a second PUT to the same key replaces the first object.
    if (request.method == "PUT" && path.starts_with("/put/")) {
        m_stored[path.substr(5)] = bodyOf(request);
        return {200, ""};
    }
    if (!token)
        return {401, ""};
    if (request.method == "POST" && path == "/api/upload") {
        const auto key = "object-" + std::to_string(m_nextKey++);
        return json(200, {{"presignedUrl", m_uploadRoot + "/put/" + key}, {"videoUrl", "https://media.test/" + key},
            {"key", key}});
    }
    if (request.method == "POST" && path == "/api/upload/abort")
        return json(200, nlohmann::json::object());
    if (request.method == "POST" && path == "/api/videos")
        return json(200, {{"id", "video-" + std::to_string(m_nextVideo++)}});
    if (path == "/api/share" && (request.method == "POST" || request.method == "DELETE")) {
        if (!body.is_object() || !body.contains("videoId"))
            return {400, "no video"};
        // Answered after the videoId check, but without looking whether such a video or share
        // exists.
        if (request.method == "DELETE")
            return {204, ""};
        const auto video = body["videoId"].get<std::string>();
        nlohmann::json answer = {{"shareLink", "https://share.test/v/" + video}};
        if (body.contains("email") && body["email"].is_string()) {
            // A mail problem does not fail the share: the answer is still 200 with its link, and
            // "emailError" is added beside it.
            const auto problem = m_emailErrors.find(lowercased(body["email"].get<std::string>()));
            if (problem != m_emailErrors.end())
                answer["emailError"] = problem->second;
        }
        return json(200, answer);
    }
    return {404, "not found"};
}

} // namespace ostrel
