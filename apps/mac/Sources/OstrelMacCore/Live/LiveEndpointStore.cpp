/*
 * A typed address is split into an address and a key, which are stored apart and joined again on
 * loading. separate() tries authorization inside a WHIP address first, then the last path segment
 * of an RTMP address, then cuts remaining copies of the key, and throws if the result still looks
 * secret. save() runs separate() before it touches storage, so a refused address changes neither
 * the file nor the stored key. test() uses no storage and works on the redacted address.
 */
#include "Live/LiveEndpointStore.hpp"

#include "Library/StreamDestination.hpp"
#include "Live/Publisher.hpp"
#include "Support/URLParts.hpp"
#include "Platform/Network/NetworkProbe.hpp"
#include "Support/AtomicFile.hpp"
#include "Support/FileManager.hpp"
#include "Support/JSONFile.hpp"
#include "Support/Text.hpp"

#include <nlohmann/json.hpp>

#include <vector>

namespace ostrel {
namespace {

struct Peeled {
    std::string url;
    std::string key;
};

std::optional<Peeled> peelRTMP(std::string_view url)
{
    if (!url.starts_with("rtmp://") && !url.starts_with("rtmps://"))
        return std::nullopt;
    const auto marker = url.find("://") + 3;
    std::string_view rest = url.substr(marker);
    std::string_view suffix;
    // The query or fragment comes off before the path is split, so a slash inside it does not
    // count as a segment; it is put back after the key is gone.
    if (const auto cut = rest.find_first_of("?#"); cut != std::string_view::npos) {
        suffix = rest.substr(cut);
        rest = rest.substr(0, cut);
    }
    const auto slash = rest.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    const auto host = rest.substr(0, slash);
    if (host.empty() || host.find('@') != std::string_view::npos)
        return std::nullopt;
    std::vector<std::string_view> segments;
    const auto path = rest.substr(slash + 1);
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto end = std::min(path.find('/', start), path.size());
        // Empty segments are dropped, so live//abc/ still yields live and abc.
        if (end > start)
            segments.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    if (segments.size() < 2)
        return std::nullopt;
    std::string peeled = std::string(url.substr(0, marker)) + std::string(host) + "/";
    for (std::size_t i = 0; i + 1 < segments.size(); ++i)
        peeled += (i ? "/" : "") + std::string(segments[i]);
    peeled += suffix;
    return Peeled{peeled, std::string(segments.back())};
}

// An RTMP address that can still be peeled counts as secret, because its last segment may be a
// key.
bool stillHasSecret(std::string_view url)
{
    const std::string lower = asciiLowercased(url);
    if (lower.find("authorization=") != std::string::npos || lower.find("bearer=") != std::string::npos)
        return true;
    if (const auto marker = url.find("://"); marker != std::string_view::npos) {
        const auto authority = url.substr(marker + 3, url.find('/', marker + 3) - (marker + 3));
        if (authority.find('@') != std::string_view::npos)
            return true;
    }
    return peelRTMP(url).has_value();
}

} // namespace

std::string LiveEndpointStore::urlWithoutKey(std::string_view url, std::string_view key)
{
    std::string address = trimmed(url);
    const std::string secret = trimmed(key);
    // Short keys stay, since a word like live may also belong to the host or path. This also keeps
    // an empty key out of the loop below, which would never advance on it.
    if (scalarCount(secret) <= 7 || address.find(secret) == std::string::npos)
        return address;
    // A key at the end of the path goes together with its slash, so no empty segment remains.
    if (address.ends_with("/" + secret)) {
        address.erase(address.size() - secret.size() - 1);
        return address;
    }
    std::string result;
    std::size_t from = 0;
    for (auto found = address.find(secret); found != std::string::npos; found = address.find(secret, from)) {
        result.append(address, from, found - from);
        from = found + secret.size();
    }
    result.append(address, from);
    return result;
}

LiveEndpointStore::Endpoint LiveEndpointStore::separate(std::string_view url, std::string_view key)
{
    std::string address = trimmed(url);
    std::string secret = trimmed(key);
    const WhipEndpoint whip = Publisher::whipEndpoint(address);
    if (whip.authorization && !whip.authorization->empty()) {
        address = whip.url;
        // A typed key wins over the one found in the address; the address is replaced either way.
        if (secret.empty())
            secret = *whip.authorization;
    }
    if (const auto peeled = peelRTMP(address); peeled && (secret.empty() || secret == peeled->key)) {
        address = peeled->url;
        secret = peeled->key;
    }
    address = trimmed(address);
    secret = trimmed(secret);
    address = urlWithoutKey(address, secret);
    if (stillHasSecret(address))
        throw LiveEndpointError("The server address still has a secret in it. Put that secret in the stream key field.");
    return {address, secret};
}

LiveEndpointStore::Endpoint LiveEndpointStore::load(const std::filesystem::path& file, LiveSecretStore& secrets,
    const FileManager& fileManager)
{
    Endpoint endpoint{{}, secrets.load()};
    const auto read = JSONFile::loadObject(file, fileManager);
    // A url that is absent or not a string leaves the address empty; the key is returned all the
    // same.
    if (const auto* url = member(read.value, "url"); url && url->is_string())
        endpoint.url = url->get<std::string>();
    return endpoint;
}

void LiveEndpointStore::save(std::string_view url, std::string_view key, const std::filesystem::path& file,
    LiveSecretStore& secrets, FileManager& fileManager)
{
    const Endpoint separated = separate(url, key);
    const std::string text = AtomicFile::jsonText(nlohmann::json{{"url", separated.url}});
    // Keys under 8 characters are not checked, as they can match by chance: the key url would
    // match the member name itself.
    if (scalarCount(separated.key) >= 8 && text.find(separated.key) != std::string::npos)
        throw LiveEndpointError("The stream key could not be saved.");
    // The file goes first, so an exception here leaves the stored key as it was.
    AtomicFile::write(file, text, fileManager);
    secrets.save(separated.key);
}

std::string LiveEndpointStore::test(std::string_view url, NetworkProbe& probe)
{
    using namespace std::chrono_literals;
    const std::string cleaned = redactDestination(url);
    const auto parts = URLParts::parse(cleaned);
    if (!parts || !parts->host || parts->host->empty())
        return "Invalid server address. Nothing was published.";
    if (cleaned.starts_with("http")) {
        // Any status counts as an answer, even 404; only no status at all means unreachable.
        const auto status = probe.head(cleaned, 5s);
        if (!status)
            return "Endpoint unreachable. Nothing was published.";
        return "WHIP endpoint answered " + std::to_string(*status) + ". Nothing was published.";
    }
    const bool secure = cleaned.starts_with("rtmps://");
    // Schemes other than http and rtmps are treated as plain RTMP on port 1935 unless the address
    // names a port.
    const long long port = parts->port.value_or(secure ? 443 : 1935);
    // Checked before the cast to 16 bits, where 65536 would wrap to 0.
    if (port < 1 || port > 65535)
        return "Invalid server port. Nothing was published.";
    const bool ready = probe.connect(*parts->host, static_cast<std::uint16_t>(port), secure, 5s);
    return ready ? "Server reachable. Nothing was published." : "Server unreachable. Nothing was published.";
}

} // namespace ostrel
