/*
 * Composes the hub's addresses and decides which of them may be contacted. standard() settles base
 * and repository from the environment or the build; catalogURL() and fileURL() join them with a
 * path and pass the result through isAllowedAddress(), so a disallowed base yields no address
 * instead of a request. The check relies on libcurl's URL parser rather than on text matching.
 */
#include "Speech/ParakeetHub.hpp"

#include "Support/Text.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

namespace ostrel {

// The build's settings (CMake cache variables of the same names).
static constexpr std::string_view builtHub = OSTREL_PARAKEET_HUB;
static constexpr std::string_view builtRepo = OSTREL_PARAKEET_REPO;

static std::string setting(const std::map<std::string, std::string>& environment, const std::string& name, std::string_view built)
{
    // A variable that is set but blank counts as absent, so it cannot empty the base or the
    // repository.
    const auto found = environment.find(name);
    if (found != environment.end() && !isBlank(found->second))
        return trimmed(found->second);
    return std::string(built);
}

ParakeetHub ParakeetHub::standard(const std::map<std::string, std::string>& environment)
{
    std::string base = setting(environment, "OSTREL_PARAKEET_HUB", builtHub);
    while (base.ends_with('/'))
        base.pop_back();
    return {std::move(base), setting(environment, "OSTREL_PARAKEET_REPO", builtRepo)};
}

namespace {

struct URLDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct TextDeleter {
    void operator()(char* text) const { curl_free(text); }
};

std::optional<std::string> part(CURLU* url, CURLUPart which)
{
    char* text = nullptr;
    if (curl_url_get(url, which, &text, 0) != CURLUE_OK || !text)
        return std::nullopt;
    // libcurl allocates the text, so it has to go back through curl_free; the holder does that
    // even if the string copy below throws.
    const std::unique_ptr<char, TextDeleter> held(text);
    return std::string(text);
}

bool isLoopbackHost(const std::string& host)
{
    const std::string lower = asciiLowercased(host);
    if (lower == "localhost" || lower == "[::1]" || lower == "::1")
        return true;
    // 127.0.0.0/8 written as four decimal parts.
    if (!lower.starts_with("127."))
        return false;
    int dots = 0;
    for (char c : lower) {
        if (c == '.')
            ++dots;
        else if (c < '0' || c > '9')
            return false;
    }
    return dots == 3;
}

// The characters a URL path may hold unescaped, "/" aside (each part is encoded on its own).
bool isPathCharacter(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return std::string_view("!$&'()*+,-.:;=@_~").find(static_cast<char>(c)) != std::string_view::npos;
}

std::string encodedPart(std::string_view part)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : part) {
        const auto byte = static_cast<unsigned char>(c);
        if (isPathCharacter(byte)) {
            encoded += c;
            continue;
        }
        encoded += '%';
        // The high half of the byte comes first: a space, 0x20, takes digits[2] and digits[0] and
        // becomes "%20".
        encoded += digits[byte >> 4];
        encoded += digits[byte & 0x0F];
    }
    return encoded;
}

std::optional<std::string> allowed(std::string url)
{
    if (!ParakeetHub::isAllowedAddress(url))
        return std::nullopt;
    return url;
}

} // namespace

bool ParakeetHub::isAllowedAddress(const std::string& url)
{
    const std::unique_ptr<CURLU, URLDeleter> parsed(curl_url());
    // No default scheme is asked for, so text without a scheme does not parse and is refused here.
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return false;
    const auto scheme = part(parsed.get(), CURLUPART_SCHEME);
    const auto host = part(parsed.get(), CURLUPART_HOST);
    if (!scheme || !host || host->empty())
        return false;
    const std::string lower = asciiLowercased(*scheme);
    return lower == "https" || (lower == "http" && isLoopbackHost(*host));
}

std::optional<std::string> ParakeetHub::catalogURL() const
{
    return allowed(base + "/api/models/" + repo);
}

std::optional<std::string> ParakeetHub::fileURL(std::string_view relativePath) const
{
    std::string path;
    std::size_t start = 0;
    while (start <= relativePath.size()) {
        // For the last piece find() gives npos, which min() turns into the end of the text; start
        // then passes the size and the loop ends. "a//b c" becomes "a/b%20c".
        const std::size_t end = std::min(relativePath.find('/', start), relativePath.size());
        const std::string_view piece = relativePath.substr(start, end - start);
        if (!piece.empty()) {
            if (!path.empty())
                path += '/';
            path += encodedPart(piece);
        }
        start = end + 1;
    }
    return allowed(base + "/" + repo + "/resolve/main/" + path);
}

std::string ParakeetHub::modelPage() const
{
    return base + "/" + repo;
}

} // namespace ostrel
