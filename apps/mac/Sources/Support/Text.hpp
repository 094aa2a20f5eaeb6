// Unicode-aware text helpers shared by every store: names, paths and tags typed by people are
// trimmed of Unicode white space and line breaks, never of ASCII spaces alone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// Removes leading and trailing white space and line breaks (Unicode White_Space, which includes
// U+00A0, U+2028 and U+3000). Invalid UTF-8 is left as it is.
[[nodiscard]] std::string trimmed(std::string_view text);

// True when nothing is left after trimmed().
[[nodiscard]] bool isBlank(std::string_view text);

// The number of Unicode scalar values (code points) in valid UTF-8 text.
[[nodiscard]] std::size_t scalarCount(std::string_view text);

// The pieces of the text between white-space characters (Unicode White_Space, line breaks,
// U+00A0 and U+3000 included), empty pieces not counted. Invalid bytes count as word characters.
[[nodiscard]] std::size_t wordCount(std::string_view text);

// Whether any code point is of general category Cc (control), or the UTF-8 is invalid.
[[nodiscard]] bool hasControlCharacter(std::string_view text);

// The text with each byte that is not part of valid UTF-8 shown as "\x" and two upper-case
// hexadecimal digits ("caf\xE9.mp4" for Latin-1 "café.mp4") and everything else as it is: the one
// way the studio shows such bytes, in names of files as in other programs' words (printable()).
[[nodiscard]] std::string escapedBytes(std::string_view text);

// Another program's words made fit to show on one line: whole terminal escape sequences (control
// sequences, strings such as a window title ended by BEL or ESC "\", and the shorter ones) and
// every other control character removed, tabs and line breaks turned into spaces, white space
// trimmed; bytes that are not UTF-8 escaped as escapedBytes() shows them.
[[nodiscard]] std::string printable(std::string_view text);

// The text trimmed and without its closing full stops, to stand as a clause inside a sentence of
// its own: "No space left on device." gives "No space left on device".
[[nodiscard]] std::string withoutClosingStops(std::string_view text);

// The reason an error line ends with: the text after its last ": " (the whole line without one),
// trimmed and without closing full stops. "Error closing file /t/a.mp4: No space left on device"
// gives "No space left on device"; empty when nothing is left.
[[nodiscard]] std::string errorReason(std::string_view line);

// The number of user-perceived characters (extended grapheme clusters).
[[nodiscard]] std::size_t graphemeCount(std::string_view text);

// The user-perceived characters of the text, each as its UTF-8 bytes ("e" with a combining accent,
// or "\r\n", is one). Invalid UTF-8 comes back as U+FFFD replacement characters.
[[nodiscard]] std::vector<std::string> graphemes(std::string_view text);

// Full Unicode lower-casing in the root locale ("É" gives "é", "İ" gives "i̇"), for case-blind
// matching of names and queries.
[[nodiscard]] std::string lowercased(std::string_view text);

// A to Z mapped to a to z and every other byte kept, in no locale: for the ASCII words of
// protocols (schemes, hosts, query names, commands), never for names people type.
[[nodiscard]] std::string asciiLowercased(std::string_view text);

// Each "%" followed by two hexadecimal digits (either case) becomes that byte; a "%" without two
// digits after it stays as it is. The result need not be valid UTF-8.
[[nodiscard]] std::string percentDecoded(std::string_view text);

// Every byte but the unreserved ones (letters, digits, "-", ".", "_", "~") as "%" and two
// upper-case hexadecimal digits, for a query value or a cookie.
[[nodiscard]] std::string percentEncoded(std::string_view text);

// True for an absolute path text without empty, "." or ".." parts and no slash at the end: one
// that lexically_normal() gives back unchanged, whose canonical form is its folder's joined with
// its name unless the name is a link.
[[nodiscard]] bool isPlainAbsolutePath(std::string_view text);

} // namespace ostrel
