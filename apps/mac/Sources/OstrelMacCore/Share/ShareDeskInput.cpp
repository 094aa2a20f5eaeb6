/*
 * Checks and rewrites the text that sign-in and sharing depend on, working only on its arguments.
 * Refused input throws a ShareError whose message comes from the header's constants, while the
 * optional forms answer none for blank text. For the session cookie, a token passes through
 * canonicalSessionToken and then cookieValue, in that order, before it is joined to the cookie
 * name.
 */
#include "Share/ShareDeskInput.hpp"

#include "Share/ShareError.hpp"
#include "Support/SecureURL.hpp"
#include "Support/Text.hpp"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <array>

namespace ostrel {

static constexpr char hexDigitsLower[] = "0123456789abcdef";

std::string ShareDesk::trimSlash(std::string_view text)
{
    while (text.ends_with('/'))
        text.remove_suffix(1);
    return std::string(text);
}

bool ShareDesk::signInReady(std::string_view base)
{
    return SecureURL::allows(trimmed(base));
}

std::string ShareDesk::signInHelp(std::string_view base)
{
    if (isBlank(base))
        return "Enter the base URL first.";
    if (signInReady(base))
        return "Sign this Mac in";
    return "Enter an https:// address.";
}

std::string ShareDesk::requiredBase(std::string_view base)
{
    auto text = trimmed(base);
    if (text.empty())
        throw ShareError(std::string(baseRequired));
    return text;
}

std::string ShareDesk::requireEmail(std::string_view email)
{
    auto text = trimmed(email);
    // The empty test must come first: front() and back() are undefined on an empty string, and the
    // short circuit keeps them from running.
    const bool refused = text.empty() || lowercased(text) == placeholderEmail
        || text.find('@') == std::string::npos || text.front() == '@' || text.back() == '@';
    if (refused)
        throw ShareError(std::string(emailRefused));
    return text;
}

std::optional<std::string> ShareDesk::optionalEmail(const std::optional<std::string>& email)
{
    if (!email || isBlank(*email))
        return std::nullopt;
    return requireEmail(*email);
}

std::string ShareDesk::sessionCookie(std::string_view base, std::string_view token)
{
    const bool secure = asciiLowercased(trimmed(base)).starts_with("https://");
    const std::string name = secure ? "__Secure-better-auth.session_token" : "better-auth.session_token";
    return name + "=" + cookieValue(canonicalSessionToken(token));
}

std::string ShareDesk::canonicalSessionToken(std::string_view token)
{
    const auto dot = token.rfind('.');
    if (dot == std::string_view::npos)
        return std::string(token);
    const auto head = token.substr(0, dot);
    std::string tail(token.substr(dot + 1));
    // Already the padded form of a 32-byte value, 44 characters with one "=", so nothing needs
    // rewriting.
    if (tail.size() == 44 && tail.ends_with('='))
        return std::string(token);
    for (char& c : tail) {
        if (c == '-')
            c = '+';
        else if (c == '_')
            c = '/';
    }
    // Base64 text comes in groups of four: a 43-character tail gains one "=" and reaches 44.
    while (tail.size() % 4 != 0)
        tail.push_back('=');
    if (tail.size() == 44 && tail.ends_with('='))
        return std::string(head) + "." + tail;
    // The length did not fit, so the token goes back as it came and the rewritten tail is dropped.
    return std::string(token);
}

std::string ShareDesk::cookieValue(std::string_view text)
{
    // The padded base64 tail can hold "+", "/" and "=", which become %2B, %2F and %3D.
    return percentEncoded(text);
}

std::string ShareDesk::accountLabel(const nlohmann::json* user)
{
    if (!user || !user->is_object())
        return {};
    // A blank email does not count as a label, so the name still gets its turn.
    if (const auto email = user->find("email"); email != user->end() && email->is_string()
        && !isBlank(email->get_ref<const std::string&>()))
        return trimmed(email->get_ref<const std::string&>());
    if (const auto name = user->find("name"); name != user->end() && name->is_string())
        return trimmed(name->get_ref<const std::string&>());
    return {};
}

std::string ShareDesk::legacySessionAccount(std::string_view token)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest {};
    unsigned int size = 0;
    EVP_Digest(token.data(), token.size(), digest.data(), &size, EVP_sha256(), nullptr);
    std::string text = "session:";
    for (unsigned int i = 0; i < size; ++i) {
        // High half first, so byte 0x3F becomes "3f". The 32 digest bytes give 64 digits, 72
        // characters with the prefix.
        text.push_back(hexDigitsLower[digest[i] >> 4]);
        text.push_back(hexDigitsLower[digest[i] & 0x0F]);
    }
    return text;
}

} // namespace ostrel
