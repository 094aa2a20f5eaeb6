/*
 * Builds the HTTP requests to the share service, sends them through the transport and turns the
 * answers into plain values or a ShareError. Most JSON calls go through post(), which has accept()
 * judge the status before the body is parsed. get() returns the raw answer instead, so that its
 * callers can weigh the status themselves. Poster upload and abort are extras: their ShareErrors
 * end here and do not reach the caller.
 */
#include "Share/ShareClient.hpp"

#include "Share/ShareError.hpp"
#include "Support/Log.hpp"
#include "Support/Text.hpp"

#include <nlohmann/json.hpp>

namespace ostrel {

// Gives a JSON null for malformed text and for valid JSON that is not an object, so callers need
// just the one is_object() test and no parse exception to handle.
static nlohmann::json parsedObject(const std::string& body)
{
    auto value = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded() || !value.is_object())
        return nullptr;
    return value;
}

// A member that is a JSON string, else none.
static std::optional<std::string> textMember(const nlohmann::json& object, std::string_view key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

// Does not call accept(): probeSession() must tell a 401 from a 500, while currentAccount() calls
// accept() itself.
ShareResponse ShareClient::get(std::string_view path, const std::string& cookie) const
{
    ShareRequest request;
    request.method = "GET";
    request.url = m_base + std::string(path);
    request.headers = {{"Cookie", cookie}};
    return m_transport->send(request);
}

nlohmann::json ShareClient::post(std::string_view path, const std::optional<std::string>& cookie,
    const nlohmann::json& body) const
{
    ShareRequest request;
    request.method = "POST";
    request.url = m_base + std::string(path);
    request.headers = {{"Content-Type", "application/json"}};
    if (cookie)
        request.headers["Cookie"] = *cookie;
    request.body = body.dump();
    const auto response = m_transport->send(request);
    accept(response);
    auto object = parsedObject(response.body);
    if (!object.is_object())
        throw ShareError("json: expected an object");
    return object;
}

std::string ShareClient::errorLine(std::string_view body)
{
    // Without a line break find_first_of() gives npos and the whole body is taken; a body that
    // starts with a break gives an empty line.
    std::string_view line = body.substr(0, body.find_first_of("\r\n"));
    if (line.size() <= errorLineLimit)
        return std::string(line);
    // If a two-byte character fills bytes 199 and 200, byte 200 is a continuation byte, so the cut
    // moves back to 199 and drops the whole character. The "…" comes on top of the limit.
    std::size_t end = errorLineLimit;
    // Cut before a continuation byte, so the line stays valid UTF-8.
    while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80)
        --end;
    return std::string(line.substr(0, end)) + "…";
}

void ShareClient::accept(const ShareResponse& response)
{
    if (response.status >= 200 && response.status <= 299)
        return;
    const std::string status = std::to_string(response.status);
    // Tested ahead of the general text below, so a 401 gives the fixed sign-in sentence and the
    // body is ignored.
    if (response.status == 401)
        throw ShareError::refused(response.status, std::string(signInRefused));
    if (response.status >= 300 && response.status <= 399)
        throw ShareError::refused(response.status, "The share service answered with a redirect (HTTP " + status
                + "), which the studio does not follow. Check the Ostrel URL.");
    // Bytes that are not UTF-8 are shown escaped, as every other program's words are.
    std::string reason = printable(errorLine(response.body));
    // Ends the sentence once: status 500 with the body "Disk full" gives "(HTTP 500): Disk full.",
    // and an empty body gives just "(HTTP 500).".
    if (!reason.empty() && reason.back() != '.' && !reason.ends_with("…"))
        reason += '.';
    throw ShareError::refused(response.status, "The share service could not take the request (HTTP " + status + ")"
            + (reason.empty() ? std::string(".") : ": " + reason));
}

ShareDesk::SavedLoginCheck ShareClient::probeSession(std::string_view token) const
{
    using Check = ShareDesk::SavedLoginCheck;
    ShareResponse response;
    try {
        response = get("/api/auth/get-session", ShareDesk::sessionCookie(m_base, token));
    } catch (const ShareError&) {
        // A failed request says nothing about the login, so it must not count as rejected.
        return Check::unreachable;
    }
    if (response.status == 401 || response.status == 403)
        return Check::rejected;
    if (response.status < 200 || response.status > 299)
        return Check::unreachable;
    // A 2xx alone does not prove a login: a body of null is no object and falls through to
    // rejected.
    const auto object = parsedObject(response.body);
    if (object.is_object() && (object.contains("user") || object.contains("session")))
        return Check::live;
    return Check::rejected;
}

std::string ShareClient::currentAccount(std::string_view session) const
{
    const auto response = get("/api/auth/get-session", ShareDesk::sessionCookie(m_base, session));
    accept(response);
    const auto object = parsedObject(response.body);
    if (!object.is_object())
        return {};
    const auto user = object.find("user");
    // A missing "user" is passed on as a null pointer, so accountLabel() decides the text for that
    // case.
    return ShareDesk::accountLabel(user == object.end() ? nullptr : &*user);
}

ShareClient::Exchanged ShareClient::exchange(std::string_view desktopToken) const
{
    const auto answer = post("/api/auth/desktop-exchange", std::nullopt, {{"token", desktopToken}});
    const auto token = textMember(answer, "token");
    if (!token || token->empty())
        throw ShareError("json: expected a token");
    const auto user = answer.find("user");
    return {*token, ShareDesk::accountLabel(user == answer.end() ? nullptr : &*user)};
}

ShareClient::Shared ShareClient::shareVideo(std::string_view session, std::string_view videoId,
    const std::optional<std::string>& email) const
{
    nlohmann::json body = {{"videoId", videoId}};
    if (email)
        body["email"] = *email;
    const auto answer = post("/api/share", ShareDesk::sessionCookie(m_base, session), body);
    const auto link = textMember(answer, "shareLink");
    if (!link || link->empty())
        throw ShareError("json: expected a share link");
    Shared shared {*link, std::nullopt};
    if (email) {
        // The link is good even when the mail failed, so the problem is returned beside it and not
        // thrown.
        if (const auto problem = textMember(answer, "emailError"); problem && !isBlank(*problem))
            shared.emailError = trimmed(*problem);
    }
    return shared;
}

void ShareClient::revokeVideo(std::string_view session, std::string_view videoId) const
{
    // Built by hand because post() insists on a JSON object in the answer; here an empty 2xx
    // answer is a success.
    ShareRequest request;
    request.method = "DELETE";
    request.url = m_base + "/api/share";
    request.headers = {{"Content-Type", "application/json"}, {"Cookie", ShareDesk::sessionCookie(m_base, session)}};
    request.body = nlohmann::json {{"videoId", videoId}}.dump();
    accept(m_transport->send(request));
}

void ShareClient::abort(std::string_view key, const std::string& cookie) const
{
    try {
        (void)post("/api/upload/abort", cookie, {{"key", key}});
    } catch (const ShareError& error) {
        // The upload has failed already; the service drops an unfinished one by itself.
        Log::failure("could not abort an unfinished upload", error);
    }
}

std::optional<ShareClient::StoredObject> ShareClient::uploadThumbnail(const std::optional<std::string>& jpeg,
    const std::string& cookie) const
{
    if (!jpeg || jpeg->empty())
        return std::nullopt;
    const auto size = std::to_string(jpeg->size());
    nlohmann::json answer;
    try {
        answer = post("/api/upload", cookie, {{"filename", "poster.jpg"}, {"contentType", "image/jpeg"}, {"size", jpeg->size()}});
    } catch (const ShareError&) {
        // Nothing has been announced yet, so there is no key to abort.
        return std::nullopt;
    }
    const auto presigned = textMember(answer, "presignedUrl");
    const auto url = textMember(answer, "videoUrl");
    const auto key = textMember(answer, "key");
    if (!presigned || !url || !key)
        return std::nullopt;
    ShareRequest put;
    put.method = "PUT";
    put.url = *presigned;
    // No cookie goes along: this request goes to the address the service handed out, not to a path
    // under the base.
    put.headers = {{"Content-Type", "image/jpeg"}, {"Content-Length", size}};
    put.body = *jpeg;
    try {
        accept(m_transport->send(put));
    } catch (const ShareError&) {
        // The key was announced but its bytes did not arrive, so it is given back before the
        // poster is dropped.
        abort(*key, cookie);
        return std::nullopt;
    }
    return StoredObject {*url, *key};
}

} // namespace ostrel
