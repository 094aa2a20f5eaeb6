/*
 * Makes the random state and the page address that start a browser sign-in, then checks the
 * callback link against that state before handing out its token. Nothing is kept between calls, so
 * the caller must hold the value from authState until it passes it to authToken.
 */
#include "Share/ShareDeskSignIn.hpp"

#include "Share/ShareDeskInput.hpp"
#include "Support/Text.hpp"
#include "Support/URLParts.hpp"

#include <openssl/rand.h>

#include <array>

namespace ostrel {

std::optional<std::string> ShareDesk::authState()
{
    std::array<unsigned char, 16> bytes {};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
        return std::nullopt;
    static constexpr char lower[] = "0123456789abcdef";
    std::string state;
    for (const auto byte : bytes) {
        // High half first, so a byte of 0x0A gives "0a" and 16 bytes give 32 digits.
        state.push_back(lower[byte >> 4]);
        state.push_back(lower[byte & 0x0F]);
    }
    return state;
}

std::optional<std::string> ShareDesk::loginURL(std::string_view base, std::string_view state)
{
    const auto root = trimSlash(trimmed(base));
    if (root.empty())
        return std::nullopt;
    std::string page = root + "/auth/desktop-login";
    const auto parts = URLParts::parse(page);
    if (!parts || !parts->host)
        return std::nullopt;
    // The page keeps exactly one query item; whatever query or fragment the base had is dropped.
    if (const auto cut = page.find_first_of("?#"); cut != std::string::npos)
        page.resize(cut);
    return page + "?state=" + percentEncoded(state);
}

std::optional<std::string> ShareDesk::authToken(std::string_view url, std::string_view expectedState)
{
    constexpr std::string_view prefix = "ostrel://auth?";
    if (!url.starts_with(prefix))
        return std::nullopt;
    std::string_view rest = url.substr(prefix.size());
    std::optional<std::string> token;
    std::optional<std::string> state;
    for (;;) {
        const auto amp = rest.find('&');
        const auto piece = rest.substr(0, amp);
        // Only the first "=" splits, so "token=a=b" has the value "a=b". A trailing "&" leaves an
        // empty last piece, which has no "=" and refuses the link.
        const auto equals = piece.find('=');
        if (equals == std::string_view::npos)
            return std::nullopt;
        const auto name = piece.substr(0, equals);
        const auto value = piece.substr(equals + 1);
        if (!value.empty()) {
            if (name == "token")
                token = std::string(value);
            else if (name == "state")
                state = std::string(value);
        }
        if (amp == std::string_view::npos)
            break;
        rest = rest.substr(amp + 1);
    }
    // An empty "state=" was not stored above, so an empty expected state matches no link.
    if (!token || !state || *state != expectedState)
        return std::nullopt;
    return token;
}

} // namespace ostrel
