/*
 * Sends one share request through the HTTPS client and turns every way it can fail into a
 * ShareError. The address and the body file are checked before the network is touched, and the
 * limits are worked out from the options and the body's size. A process-wide flag, read before the
 * exchange and again during it, lets a quit refuse new sends and end running ones.
 */
#include "Share/CurlShareTransport.hpp"

#include "Share/ShareError.hpp"
#include "Support/SecureURL.hpp"
#include "Support/Text.hpp"
#include "Support/URLParts.hpp"

#include "Platform/Network/CurlHTTPSClient.hpp"
#include "Platform/Network/HTTPSUploadFile.hpp"

#include <algorithm>
#include <atomic>
#include <system_error>

namespace ostrel {

namespace {

// Shared by all transports and sends, on whatever thread; nothing sets it back to false.
std::atomic<bool> stopping {false};

std::string megabytes(std::size_t bytes)
{
    // Whole division, so the default limit of 4194304 bytes reads "4 MiB" and a part of a MiB is
    // dropped.
    return std::to_string(bytes / (1024 * 1024)) + " MiB";
}

// The one scheme this request may use; the secure-URL rule decides which.
std::string schemeFor(const std::string& url)
{
    const auto parts = URLParts::parse(url);
    if (!parts)
        throw ShareError("transport: bad url");
    auto scheme = asciiLowercased(parts->scheme);
    if (scheme != "https" && scheme != "http")
        throw ShareError("transport: only https addresses are allowed");
    if (!parts->host || parts->host->empty())
        throw ShareError("transport: bad url");
    if (!SecureURL::allows(url))
        throw ShareError("transport: only https addresses are allowed");
    return scheme;
}

std::optional<HTTPSUploadFile> openBody(const ShareRequest& request)
{
    if (!request.file)
        return std::nullopt;
    try {
        // Built in place inside the optional, so no upload file has to be moved. The error names
        // just the file, not its folder.
        return std::optional<HTTPSUploadFile>(std::in_place, *request.file);
    } catch (const std::system_error& error) {
        throw ShareError("transport: could not read " + request.file->filename().string() + ": " + error.code().message());
    }
}

} // namespace

CurlShareTransport::CurlShareTransport() : CurlShareTransport(Options {})
{
}

CurlShareTransport::CurlShareTransport(Options options) : m_options(std::move(options))
{
}

void CurlShareTransport::stopAll()
{
    stopping = true;
}

bool CurlShareTransport::stopped()
{
    return stopping.load();
}

std::chrono::seconds CurlShareTransport::totalLimit(std::uint64_t bodyBytes) const
{
    // At least 1, so a slowestRate of 0 cannot divide by zero. With the defaults a 64 MiB body
    // adds 2048 seconds to 600, giving 2648; a body under 32 KiB adds nothing.
    const auto rate = std::max<std::uint64_t>(m_options.slowestRate, 1);
    return m_options.totalLimit + std::chrono::seconds(bodyBytes / rate);
}

ShareResponse CurlShareTransport::send(const ShareRequest& request)
{
    if (stopped())
        throw ShareError(std::string(stoppedMessage));
    HTTPSRequest exchange;
    exchange.protocols = schemeFor(request.url);
    // Must outlive the exchange, which holds only a pointer to it. A file takes precedence over
    // request.body when both are given.
    std::optional<HTTPSUploadFile> file = openBody(request);
    exchange.method = request.method;
    exchange.url = request.url;
    exchange.headers.assign(request.headers.begin(), request.headers.end());
    exchange.acceptAnything = false;
    if (file)
        exchange.bodyFile = &*file;
    else
        exchange.body = request.body;
    exchange.connectLimit = m_options.connectLimit;
    exchange.stallLimit = HTTPSStallLimit {m_options.stallRate, m_options.idleLimit};
    const std::uint64_t bodyBytes = file ? file->size() : (request.body ? request.body->size() : 0);
    exchange.totalLimit = totalLimit(bodyBytes);
    exchange.bodyLimit = m_options.answerLimit;
    exchange.authorityPEM = m_options.certificateAuthorities;
    // Asked at least once a second, also while nothing moves: a quit ends the exchange.
    exchange.cancelled = [] { return stopping.load(); };

    HTTPSResponse answer = CurlHTTPSClient().send(exchange);
    switch (answer.outcome) {
    case HTTPSOutcome::finished:
        break;
    case HTTPSOutcome::cancelled:
        throw ShareError(std::string(stoppedMessage));
    case HTTPSOutcome::tooLarge:
        throw ShareError("The share service's answer was larger than " + megabytes(m_options.answerLimit)
            + ", so the studio did not read it.");
    case HTTPSOutcome::unprepared:
        throw ShareError("transport: the request could not be prepared");
    case HTTPSOutcome::failed:
        throw ShareError("transport: " + answer.failure);
    }
    // Any real status counts as an answer, so a 404 or 500 is returned for the caller to judge and
    // not thrown.
    if (answer.status <= 0)
        throw ShareError("transport: no response");
    return ShareResponse {answer.status, std::move(answer.body)};
}

} // namespace ostrel
