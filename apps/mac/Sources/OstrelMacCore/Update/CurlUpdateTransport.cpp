/*
 * Fetches one feed document over https into memory and returns it as text. The address is checked
 * before the request is built, and the outcome of the transfer before the status, so an oversized
 * answer is reported as such whatever its status.
 */
#include "Update/CurlUpdateTransport.hpp"

#include "Live/LiveText.hpp"
#include "Update/UpdateError.hpp"
#include "Update/UpdateHTTPSDetail.hpp"

#include "Platform/Network/CurlHTTPSClient.hpp"

#include <utility>

namespace ostrel {

CurlUpdateTransport::CurlUpdateTransport(UpdateTrust trust) : m_trust(std::move(trust)) {}

std::string CurlUpdateTransport::fetch(const std::string& address)
{
    if (!detail::isSecureAddress(address))
        throw UpdateError(address + ": update feed was not reachable: not an https address");
    HTTPSRequest request = detail::secureGet(address, m_trust);
    request.totalLimit = std::chrono::milliseconds(timeout);
    request.bodyLimit = documentLimit;
    const HTTPSResponse answer = CurlHTTPSClient().send(request);
    detail::requireFinished(answer, address + ": update feed was larger than 1 MiB", address);
    if (answer.status < 200 || answer.status > 299)
        throw UpdateError(address + ": http " + std::to_string(answer.status));
    // For the caller, a body that is not UTF-8 looks the same as an empty one.
    return LiveText::isValidUTF8(answer.body) ? answer.body : std::string();
}

} // namespace ostrel
