// The pure checks every share operation leans on before it touches a file or the service: the
// base address and recipient the user typed, trailing slashes, the session cookie, the account
// label of a service answer and the legacy account key of a session token. Nothing here reads a
// file, takes a lock or sends a request; any thread, the main one included (the pages call
// signInReady and signInHelp while the user types).
//
// "Trimmed" is Unicode white space and line breaks removed at both ends; "blank" is empty after
// trimming.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace ostrel::ShareDesk {

// The result of checking a saved session with the service.
enum class SavedLoginCheck {
    signedOut,   // no saved session, or its token is empty
    live,        // the service accepted it
    rejected,    // the service refused it, or the saved base is blank
    unreachable, // the service could not be asked, or its answer says nothing about the session
};

// The recipient the studio will never mail a share to: the example address the forms show.
inline constexpr std::string_view placeholderEmail = "you@example.com";

inline constexpr std::string_view baseRequired = "a Ostrel base URL is required";
inline constexpr std::string_view emailRefused =
    "Enter an email address. Ostrel will not send the share to a placeholder.";

// Drops every trailing "/"; nothing else (a trailing blank protects earlier slashes).
[[nodiscard]] std::string trimSlash(std::string_view text);

// True when the trimmed base is an address a sign-in token may travel to: https with a host, or
// http to this machine's loopback host (SecureURL::allows).
[[nodiscard]] bool signInReady(std::string_view base);
// "Enter the base URL first." for a blank base, "Sign this Mac in" when signInReady, otherwise
// "Enter an https:// address.".
[[nodiscard]] std::string signInHelp(std::string_view base);

// The trimmed base, trailing slashes kept. Throws ShareError baseRequired for a blank base.
[[nodiscard]] std::string requiredBase(std::string_view base);
// The trimmed address, letter case kept. Throws ShareError emailRefused when it is empty, is the
// placeholder in any letter case, has no "@", or starts or ends with "@".
[[nodiscard]] std::string requireEmail(std::string_view email);
// None for none or a blank text; otherwise requireEmail of it (whose refusal propagates).
[[nodiscard]] std::optional<std::string> optionalEmail(const std::optional<std::string>& email);

// The whole "Cookie" header value that carries the session token: the secure cookie name when the
// trimmed base begins with "https://" in any letter case, the plain name otherwise.
[[nodiscard]] std::string sessionCookie(std::string_view base, std::string_view token);
// A token whose last "."-separated part is 43 URL-safe base64 characters comes back with that part
// as 44 standard padded ones; every other token is returned unchanged.
[[nodiscard]] std::string canonicalSessionToken(std::string_view token);
// Percent-encodes every byte but A-Z, a-z, 0-9, "-", ".", "_" and "~" (upper-case hex digits).
[[nodiscard]] std::string cookieValue(std::string_view text);

// Of a JSON "user" object: its "email" trimmed when that is a non-blank string, else its "name"
// trimmed when that is a string (which may leave it empty); the empty text for anything else.
[[nodiscard]] std::string accountLabel(const nlohmann::json* user);
// "session:" and the lower-case hex SHA-256 of the token's bytes, exactly as stored.
[[nodiscard]] std::string legacySessionAccount(std::string_view token);

} // namespace ostrel::ShareDesk
