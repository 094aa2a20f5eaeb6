/*
 * Works on UTF-8 text at three levels. The scanning helpers step through it with ICU's U8_NEXT,
 * which moves the index past one code point and gives a negative value for ill-formed bytes; the
 * grapheme and lower-casing functions convert to a UTF-16 UnicodeString first; the percent, path
 * and ASCII helpers look at single bytes. Some build on others: printable() starts with
 * escapedBytes() and ends with trimmed(), which isBlank() and withoutClosingStops() use too.
 */
#include "Support/Text.hpp"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>

namespace ostrel {

// Tells whether the character at `offset` is white space and sets `length` to its size in bytes,
// so that the caller can step past it. `offset` must be below the text's size, since the byte
// there is read without a check.
static bool isSpaceAt(std::string_view text, std::size_t offset, std::size_t& length)
{
    // ASCII answers without a Unicode lookup: tab to carriage return and the space.
    if (const auto byte = static_cast<unsigned char>(text[offset]); byte < 0x80) {
        length = 1;
        return byte == ' ' || (byte >= '\t' && byte <= '\r');
    }
    int32_t index = static_cast<int32_t>(offset);
    UChar32 codePoint = 0;
    U8_NEXT(text.data(), index, static_cast<int32_t>(text.size()), codePoint);
    length = static_cast<std::size_t>(index) - offset;
    // Ill-formed bytes give a negative code point and count as no space, so trimming keeps them.
    return codePoint >= 0 && u_isUWhiteSpace(codePoint);
}

std::string trimmed(std::string_view text)
{
    std::size_t start = 0;
    std::size_t length = 0;
    while (start < text.size() && isSpaceAt(text, start, length))
        start += length;
    // The end is found by walking forward, since characters differ in length; `keptEnd` stays
    // behind the last character that is no space. For "a b  " it stops at 3, so the inner space is
    // kept.
    std::size_t end = start;
    std::size_t keptEnd = start;
    while (end < text.size()) {
        const bool space = isSpaceAt(text, end, length);
        end += length;
        if (!space)
            keptEnd = end;
    }
    return std::string(text.substr(start, keptEnd - start));
}

bool isBlank(std::string_view text)
{
    return trimmed(text).empty();
}

std::size_t scalarCount(std::string_view text)
{
    std::size_t count = 0;
    int32_t index = 0;
    const auto size = static_cast<int32_t>(text.size());
    // An ill-formed sequence adds one for each step U8_NEXT takes over it.
    while (index < size) {
        UChar32 codePoint = 0;
        U8_NEXT(text.data(), index, size, codePoint);
        ++count;
    }
    return count;
}

std::size_t wordCount(std::string_view text)
{
    std::size_t count = 0;
    bool inWord = false;
    std::int32_t offset = 0;
    const auto length = static_cast<std::int32_t>(text.size());
    while (offset < length) {
        UChar32 scalar = 0;
        U8_NEXT(text.data(), offset, length, scalar);
        const bool space = scalar >= 0 && u_isUWhiteSpace(scalar);
        // A word is counted where it begins, on the change from space to anything else, so "a  b"
        // gives 2 however many spaces lie between.
        if (!space && !inWord)
            ++count;
        inWord = !space;
    }
    return count;
}

bool hasControlCharacter(std::string_view text)
{
    int32_t index = 0;
    const auto size = static_cast<int32_t>(text.size());
    while (index < size) {
        UChar32 codePoint = 0;
        U8_NEXT(text.data(), index, size, codePoint);
        // The sign is tested first, so invalid UTF-8 answers true without a property lookup.
        if (codePoint < 0 || u_charType(codePoint) == U_CONTROL_CHAR)
            return true;
    }
    return false;
}

namespace {

// The index just past the escape sequence whose ESC is at `at`: a control sequence (ESC "[",
// parameters, intermediates, a final byte), a string (OSC ESC "]", DCS "P", SOS "X", PM "^", APC
// "_") up to BEL or ESC "\\", or ESC, intermediates and one final byte. An unended sequence runs to
// the end of the text, as a terminal reads it.
std::size_t pastEscapeSequence(std::string_view text, std::size_t at)
{
    std::size_t index = at + 1;
    if (index >= text.size())
        return index;
    const char kind = text[index++];
    if (kind == '[') {
        // The final byte lies in 0x40 to 0x7E. Bytes of a non-ASCII character are skipped whether
        // char is signed (negative, so below 0x40) or not (above 0x7E).
        while (index < text.size() && (text[index] < 0x40 || text[index] > 0x7E))
            ++index;
        // Without a final byte the index already equals the size, and the minimum keeps it from
        // going one past.
        return std::min(index + 1, text.size());
    }
    if (kind == ']' || kind == 'P' || kind == 'X' || kind == '^' || kind == '_') {
        for (; index < text.size(); ++index) {
            if (text[index] == '\a')
                return index + 1;
            // An ESC that no backslash follows does not end the string; the scan goes on past it.
            if (text[index] == 0x1B && index + 1 < text.size() && text[index + 1] == '\\')
                return index + 2;
        }
        return index;
    }
    // Steps back onto `kind`, which may be an intermediate or already the final byte: ESC "(B" is
    // passed as a whole, ESC "c" ends after the "c".
    --index;
    while (index < text.size() && text[index] >= 0x20 && text[index] <= 0x2F)
        ++index;
    return std::min(index + 1, text.size());
}

} // namespace

std::string withoutClosingStops(std::string_view text)
{
    std::string clause = trimmed(text);
    while (!clause.empty() && clause.back() == '.')
        clause.pop_back();
    return clause;
}

std::string errorReason(std::string_view line)
{
    const std::size_t colon = line.rfind(": ");
    // Adding 2 skips the colon and the space: "a: b: c." gives "c".
    return withoutClosingStops(colon == std::string_view::npos ? line : line.substr(colon + 2));
}

// "\xE9": a byte that is no part of UTF-8 as the reader can still tell it, where a replacement
// character would hide which byte it was.
static std::string escapedByte(unsigned char byte)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    // The high four bits come first: 0xE9 gives digits[14] and digits[9], "E9".
    return {'\\', 'x', digits[byte >> 4], digits[byte & 0xF]};
}

std::string escapedBytes(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    int32_t index = 0;
    const auto size = static_cast<int32_t>(text.size());
    while (index < size) {
        const int32_t start = index;
        UChar32 codePoint = 0;
        U8_NEXT(text.data(), index, size, codePoint);
        if (codePoint >= 0) {
            shown.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(index - start)));
            continue;
        }
        // One failed step can cover several bytes, such as a character cut short, and each is
        // escaped on its own.
        for (int32_t at = start; at < index; ++at)
            shown += escapedByte(static_cast<unsigned char>(text[static_cast<std::size_t>(at)]));
    }
    return shown;
}

std::string printable(std::string_view line)
{
    // Escaped first, so that what follows walks valid UTF-8 alone.
    const std::string text = escapedBytes(line);
    std::string shown;
    int32_t index = 0;
    const auto size = static_cast<int32_t>(text.size());
    while (index < size) {
        const int32_t start = index;
        UChar32 codePoint = 0;
        U8_NEXT(text.data(), index, size, codePoint);
        if (codePoint == 0x1B) {
            // Continues from the end of the sequence, measured from the ESC at `start`, so its
            // parameters are not shown as text.
            index = static_cast<int32_t>(pastEscapeSequence(text, static_cast<std::size_t>(start)));
            continue;
        }
        // Must come before the control test below: these three are control characters too and
        // would be dropped, joining the words on either side.
        if (codePoint == '\t' || codePoint == '\n' || codePoint == '\r') {
            shown += ' ';
            continue;
        }
        if (u_charType(codePoint) == U_CONTROL_CHAR)
            continue;
        char bytes[U8_MAX_LENGTH];
        int32_t length = 0;
        U8_APPEND_UNSAFE(bytes, length, codePoint);
        shown.append(bytes, static_cast<std::size_t>(length));
    }
    return trimmed(shown);
}

std::size_t graphemeCount(std::string_view text)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> iterator(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // Without an iterator the count is of code points, so "e" with a combining accent counts as 2
    // instead of 1.
    if (U_FAILURE(status))
        return scalarCount(text);
    const auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    iterator->setText(unicode);
    std::size_t count = 0;
    iterator->first();
    // Each next() moves to the end of one cluster, so the steps before DONE are the count; empty
    // text gives 0.
    while (iterator->next() != icu::BreakIterator::DONE)
        ++count;
    return count;
}

std::vector<std::string> graphemes(std::string_view text)
{
    std::vector<std::string> characters;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> iterator(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    const auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    if (U_FAILURE(status)) {
        for (const char byte : text)
            characters.emplace_back(1, byte);
        return characters;
    }
    iterator->setText(unicode);
    std::int32_t start = iterator->first();
    // `start` and `end` are UTF-16 offsets, so the piece is cut from `unicode` and not from
    // `text`, whose offsets are bytes.
    for (std::int32_t end = iterator->next(); end != icu::BreakIterator::DONE; start = end, end = iterator->next()) {
        std::string character;
        unicode.tempSubStringBetween(start, end).toUTF8String(character);
        characters.push_back(std::move(character));
    }
    return characters;
}

std::string lowercased(std::string_view text)
{
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    unicode.toLower(icu::Locale::getRoot());
    std::string result;
    unicode.toUTF8String(result);
    return result;
}

std::string asciiLowercased(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        // Bytes of non-ASCII characters lie outside A to Z, so they pass through whole.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

// Gives 0 to 15, or -1 for anything but a hexadecimal digit; callers must rule out -1 before
// combining digits.
static int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string percentDecoded(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text, so a closing "%4" stays as it is. "%41" gives 4 *
        // 16 + 1 = 65, the letter "A".
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            decoded.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            // With the loop's own step this passes all three characters, and the decoded byte is
            // not looked at again: "%2541" gives "%41", not "A".
            i += 2;
            continue;
        }
        decoded.push_back(text[i]);
    }
    return decoded;
}

std::string percentEncoded(std::string_view text)
{
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        // Made unsigned because a negative char would index before `hexDigits`. "é" is the bytes
        // C3 A9 and gives "%C3%A9".
        const auto byte = static_cast<unsigned char>(c);
        const bool kept = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')
            || byte == '-' || byte == '.' || byte == '_' || byte == '~';
        if (kept) {
            encoded.push_back(c);
            continue;
        }
        encoded.push_back('%');
        encoded.push_back(hexDigits[byte >> 4]);
        encoded.push_back(hexDigits[byte & 0x0F]);
    }
    return encoded;
}

bool isPlainAbsolutePath(std::string_view text)
{
    // The size test comes first, since front() and back() need text that is not empty; it also
    // refuses "/" alone.
    if (text.size() < 2 || text.front() != '/' || text.back() == '/')
        return false;
    // Each slash must begin a part that is neither empty, "." nor "..".
    for (auto slash = text.find('/'); slash != std::string_view::npos; slash = text.find('/', slash + 1)) {
        // Three characters are enough to tell "." and ".." from names that only begin with dots:
        // "../" is refused, while "..." and ".a" pass.
        const auto part = text.substr(slash + 1, 3);
        if (part.empty() || part.front() == '/')
            return false;
        if (part.front() == '.' && (part.size() == 1 || part[1] == '/' || (part[1] == '.' && (part.size() == 2 || part[2] == '/'))))
            return false;
    }
    return true;
}

} // namespace ostrel
