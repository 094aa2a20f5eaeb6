/*
 * Turns a typed address and key into the address a stream is published to, and cuts secrets out of
 * text meant for display. appendStreamKey puts an RTMP key into the path and a WHIP token into an
 * "authorization" query item; whipEndpoint later takes that item out again, so the two must agree
 * on its name and escaping. hostPort splits and checks the server part of an RTMP address. redact
 * works in three passes: whole addresses, then token values, then remaining copies of the key.
 */
#include "Live/LiveText.hpp"
#include "Live/Publisher.hpp"
#include "Support/Text.hpp"

#include <charconv>

namespace ostrel {
namespace {

constexpr std::string_view keyRefusal
    = "OSTREL_STREAM_KEY has a character that cannot be added to the address. The key was not saved.";

// Besides ASCII white space this finds the no-break space, which is the two bytes C2 A0 in UTF-8
// and often comes along with pasted text.
bool hasWhiteSpace(std::string_view text)
{
    return text.find_first_of(" \t\n\r\v\f") != std::string_view::npos || trimmed(text) != text
        || text.find("\xC2\xA0") != std::string_view::npos;
}

// These four characters would change the shape of an RTMP address: "a/b" would add a path segment,
// and "a?b" would start a query.
bool keyUnusable(std::string_view key)
{
    return hasWhiteSpace(key) || key.find_first_of("/?#@") != std::string_view::npos;
}

// Empty pieces are dropped, so "/live//" gives just "live". The views point into text, which must
// outlive them. A missing separator gives npos, which min turns into the end of the text; start
// then passes the size and the loop ends.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(separator, start), text.size());
        if (end > start)
            pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

// nullopt means the address is not a web one and the caller goes on with the RTMP rules. A token
// already in the address wins and the key is ignored.
std::optional<std::string> whipBearerURL(std::string_view address, const std::string& key)
{
    const auto marker = address.find("://");
    if (marker == std::string_view::npos)
        return std::nullopt;
    const auto scheme = address.substr(0, marker);
    if (scheme != "http" && scheme != "https")
        return std::nullopt;
    const WhipEndpoint endpoint = Publisher::whipEndpoint(address);
    if (endpoint.authorization)
        return std::string(address);
    if (hasWhiteSpace(key))
        throw PublishError(std::string(keyRefusal));
    const char joiner = endpoint.url.find('?') == std::string::npos ? '?' : '&';
    return endpoint.url + joiner + "authorization=" + Publisher::encodeQuery(key);
}

// Cuts one rtmp or rtmps address to scheme, host and application name.
std::string redactURL(std::string_view address)
{
    std::string scheme = "rtmp";
    std::string_view rest = address;
    if (const auto marker = address.find("://"); marker != std::string_view::npos) {
        scheme = std::string(address.substr(0, marker));
        rest = address.substr(marker + 3);
    }
    // The query is cut before the search for "/", so a slash inside a query value is not taken for
    // the start of the path.
    if (const auto cut = rest.find_first_of("?#"); cut != std::string_view::npos)
        rest = rest.substr(0, cut);
    const auto afterAt = [](std::string_view text) {
        const auto at = text.rfind('@');
        return at == std::string_view::npos ? text : text.substr(at + 1);
    };
    const auto slash = rest.find('/');
    if (slash == std::string_view::npos)
        return scheme + "://" + std::string(afterAt(rest));
    const auto host = afterAt(rest.substr(0, slash));
    if (host.empty())
        return scheme + "://";
    const auto segments = split(rest.substr(slash + 1), '/');
    if (segments.empty())
        return scheme + "://" + std::string(host);
    return scheme + "://" + std::string(host) + "/" + std::string(segments.front());
}

// Replaces the values of "authorization=" and "bearer=" in upper or lower case, keeping the names:
// "Bearer=abc&x=1" becomes "Bearer=***&x=1". Positions found in the lowercased copy are used in
// text, so lowercasing must keep every byte in its place.
std::string maskAuthorization(std::string_view text)
{
    std::string result;
    const std::string lower = asciiLowercased(text);
    std::size_t position = 0;
    for (;;) {
        const auto authorization = lower.find("authorization=", position);
        const auto bearer = lower.find("bearer=", position);
        if (authorization == std::string::npos && bearer == std::string::npos) {
            result.append(text.substr(position));
            return result;
        }
        // The marker that comes first is handled first; taking the later one would copy the
        // earlier value out unmasked.
        const bool useAuthorization = bearer == std::string::npos
            || (authorization != std::string::npos && authorization < bearer);
        const std::size_t start = useAuthorization ? authorization : bearer;
        // 14 and 7 are the lengths of "authorization=" and "bearer=", so they must change together
        // with those words.
        const std::size_t markerEnd = start + (useAuthorization ? 14 : 7);
        result.append(text.substr(position, markerEnd - position));
        result += "***";
        const auto valueEnd = text.find_first_of("& \t\n\r\v\f", markerEnd);
        if (valueEnd == std::string_view::npos)
            return result;
        position = valueEnd;
    }
}

} // namespace

std::string Publisher::prepareLiveURL(std::string_view address, const std::optional<std::string>& protocols)
{
    const std::string trimmedAddress = trimmed(address);
    const std::string word = asciiLowercased(trimmed(protocols.value_or("")));
    if (word.empty())
        return trimmedAddress;
    const bool web = trimmedAddress.starts_with("http://") || trimmedAddress.starts_with("https://");
    if (word == "rtmp") {
        if (web)
            throw PublishError("RTMP needs an rtmp:// or rtmps:// address.");
        return trimmedAddress;
    }
    if (word == "whip") {
        if (trimmedAddress.starts_with("rtmp://") || trimmedAddress.starts_with("rtmps://") || trimmedAddress.empty())
            throw PublishError("WHIP needs an https:// endpoint.");
        return web ? trimmedAddress : "https://" + trimmedAddress;
    }
    throw PublishError("protocol must be rtmp or whip.");
}

// No address is known here, so the stricter RTMP rules apply. The key is trimmed before the test,
// so white space around it does not make it unusable.
std::string Publisher::classifyStreamKey(const std::optional<std::string>& key)
{
    if (!key || isBlank(*key))
        return "missing";
    return keyUnusable(trimmed(*key)) ? "unusable" : "available";
}

std::string Publisher::appendStreamKey(std::string_view address, const std::optional<std::string>& key)
{
    const std::string url = trimmed(address);
    if (!key || isBlank(*key))
        return url;
    const std::string trimmedKey = trimmed(*key);
    if (auto whip = whipBearerURL(url, trimmedKey))
        return *whip;
    const auto marker = url.find("://");
    if (marker == std::string::npos)
        return url;
    const std::string scheme = url.substr(0, marker);
    if (scheme != "rtmp" && scheme != "rtmps")
        return url;
    std::string_view rest = std::string_view(url).substr(marker + 3);
    std::string_view suffix;
    if (const auto cut = rest.find_first_of("?#"); cut != std::string_view::npos) {
        suffix = rest.substr(cut);
        rest = rest.substr(0, cut);
    }
    const auto slash = rest.find('/');
    if (slash == std::string_view::npos || slash == 0)
        return url;
    const auto segments = split(rest.substr(slash + 1), '/');
    if (segments.size() != 1)
        return url;
    // Tested only now that the key will really be added, so an unusable key does not block an
    // address that ignores it.
    if (keyUnusable(trimmedKey))
        throw PublishError(std::string(keyRefusal));
    return scheme + "://" + std::string(rest.substr(0, slash)) + "/" + std::string(segments.front()) + "/" + trimmedKey
        + std::string(suffix);
}

WhipEndpoint Publisher::whipEndpoint(std::string_view address)
{
    std::string text = trimmed(address);
    if (const auto hash = text.find('#'); hash != std::string::npos)
        text.erase(hash);
    const auto question = text.find('?');
    if (question == std::string::npos)
        return {text, std::nullopt};
    const std::string base = text.substr(0, question);
    std::optional<std::string> token;
    std::vector<std::string_view> kept;
    for (const auto item : split(std::string_view(text).substr(question + 1), '&')) {
        const auto equals = item.find('=');
        const auto name = asciiLowercased(item.substr(0, equals));
        const auto value = equals == std::string_view::npos ? std::string_view() : item.substr(equals + 1);
        if (name == "authorization" || name == "bearer") {
            // The last token that decodes to something wins. An empty or undecodable one does not
            // replace an earlier token, but its item still leaves the URL.
            std::string decoded = percentDecode(value);
            if (!decoded.empty())
                token = std::move(decoded);
        } else {
            kept.push_back(item);
        }
    }
    std::string url = base;
    for (std::size_t i = 0; i < kept.size(); ++i)
        url += (i == 0 ? "?" : "&") + std::string(kept[i]);
    return {url, token};
}

std::string Publisher::encodeQuery(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string result;
    for (const char c : text) {
        // Without the cast, bytes above 127 could be negative and index outside the hex table. "/"
        // is 0x2F, so its halves 2 and 15 give "%2F".
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || byte == '-'
            || byte == '.' || byte == '_' || byte == '~') {
            result += c;
        } else {
            result += '%';
            result += hex[byte >> 4];
            result += hex[byte & 0x0F];
        }
    }
    return result;
}

// Bytes that are not valid UTF-8 after decoding give an empty string, which whipEndpoint treats as
// no token.
std::string Publisher::percentDecode(std::string_view text)
{
    std::string bytes = percentDecoded(text);
    return LiveText::isValidUTF8(bytes) ? bytes : std::string();
}

HostPort Publisher::hostPort(std::string_view address)
{
    const std::string owned = trimmed(address);
    std::string_view text = owned;
    const bool secure = text.starts_with("rtmps://");
    if (secure)
        text.remove_prefix(8);
    else if (text.starts_with("rtmp://"))
        text.remove_prefix(7);
    while (text.starts_with('/'))
        text.remove_prefix(1);
    const std::string_view authority = text.substr(0, text.find('/'));
    if (authority.empty())
        throw PublishError("rtmp url is missing a host");
    const std::uint16_t defaultPort = secure ? 443 : 1935;
    std::string host;
    std::string_view portText;
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos)
            throw PublishError("rtmp IPv6 host is missing a closing bracket");
        host = std::string(authority.substr(1, close - 1));
        const auto after = authority.substr(close + 1);
        if (after.empty())
            return {host, defaultPort};
        if (!after.starts_with(':'))
            throw PublishError("bad rtmp host " + std::string(authority));
        portText = after.substr(1);
    } else {
        // More than one colon without brackets is ambiguous, since the last group of an IPv6
        // address could be read as a port.
        const auto colons = std::count(authority.begin(), authority.end(), ':');
        if (colons > 1)
            throw PublishError("put an IPv6 host in brackets, like rtmp://[2001:db8::1]/live");
        if (colons == 0)
            return {std::string(authority), defaultPort};
        const auto colon = authority.find(':');
        host = std::string(authority.substr(0, colon));
        portText = authority.substr(colon + 1);
    }
    unsigned value = 0;
    // from_chars stops at the first character that is no digit, so the end is compared too:
    // "1935x" parses as 1935 but is refused.
    const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), value);
    if (portText.empty() || error != std::errc() || end != portText.data() + portText.size() || value > 65535)
        throw PublishError("bad rtmp port " + std::string(portText));
    return {host, static_cast<std::uint16_t>(value)};
}

// Each rtmp or rtmps address, up to the next white space, is shortened by redactURL, and the text
// between is kept. The key pass comes last and finds copies outside any address, such as in an
// ffmpeg message.
std::string Publisher::redact(std::string_view text, const std::optional<std::string>& key)
{
    std::string result;
    std::size_t position = 0;
    for (;;) {
        const auto plain = text.find("rtmp://", position);
        const auto secure = text.find("rtmps://", position);
        const auto start = std::min(plain, secure);
        if (start == std::string_view::npos)
            break;
        result.append(text.substr(position, start - position));
        auto end = text.find_first_of(" \t\n\r\v\f", start);
        if (end == std::string_view::npos)
            end = text.size();
        result += redactURL(text.substr(start, end - start));
        position = end;
    }
    result.append(text.substr(position));
    result = maskAuthorization(result);
    if (key && !isBlank(*key)) {
        const std::string secret = trimmed(*key);
        std::string replaced;
        std::size_t from = 0;
        // The result is built apart and the search goes on behind each match, so the inserted
        // "***" is not searched again and even a key of "*" cannot loop for ever.
        for (auto found = result.find(secret); found != std::string::npos; found = result.find(secret, from)) {
            replaced.append(result, from, found - from);
            replaced += "***";
            from = found + secret.size();
        }
        replaced.append(result, from);
        result = std::move(replaced);
    }
    return result;
}

} // namespace ostrel
