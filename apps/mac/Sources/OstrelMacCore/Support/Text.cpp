/*
 * Provides Unicode-aware trimming, counting and comparison for UTF-8 text through ICU. The
 * trimming and code point functions walk the bytes with U8_NEXT, which moves at least one byte
 * even on malformed input, so their loops end. The others convert to UTF-16 first and back where
 * they return text.
 */
#include "Support/Text.hpp"

#include <unicode/brkiter.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <memory>

namespace ostrel {

// Malformed bytes give a negative code point and count as non-space, so trimming keeps them.
static bool isSpaceAt(std::string_view text, std::size_t offset, std::size_t& length)
{
    int32_t index = static_cast<int32_t>(offset);
    UChar32 codePoint = 0;
    U8_NEXT(text.data(), index, static_cast<int32_t>(text.size()), codePoint);
    length = static_cast<std::size_t>(index) - offset;
    return codePoint >= 0 && u_isUWhiteSpace(codePoint);
}

std::string trimmed(std::string_view text)
{
    std::size_t start = 0;
    std::size_t length = 0;
    while (start < text.size() && isSpaceAt(text, start, length))
        start += length;
    // The scan runs forward because code points vary in length; keptEnd trails at the end of the
    // last non-space. One space, then a b, then two spaces gives start 1 and keptEnd 4, so the
    // inner space stays.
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

// Counts code points, so an e followed by a combining accent is 2 here and 1 in graphemeCount().
// Each malformed sequence counts as one.
std::size_t scalarCount(std::string_view text)
{
    std::size_t count = 0;
    int32_t index = 0;
    const auto size = static_cast<int32_t>(text.size());
    while (index < size) {
        UChar32 codePoint = 0;
        U8_NEXT(text.data(), index, size, codePoint);
        ++count;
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
        // Malformed UTF-8 is reported like a control character.
        if (codePoint < 0 || u_charType(codePoint) == U_CONTROL_CHAR)
            return true;
    }
    return false;
}

std::size_t graphemeCount(std::string_view text)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> iterator(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status))
        return scalarCount(text);
    const auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    iterator->setText(unicode);
    std::size_t count = 0;
    iterator->first();
    while (iterator->next() != icu::BreakIterator::DONE)
        ++count;
    return count;
}

std::string lowercased(std::string_view text)
{
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    unicode.toLower(icu::Locale::getRoot());
    std::string result;
    unicode.toUTF8String(result);
    return result;
}

std::string foldedCaseAndMarks(std::string_view text)
{
    // Each thread builds its transliterator once and reuses it. If creation fails the pointer
    // stays null, and text is then only case-folded.
    thread_local std::unique_ptr<icu::Transliterator> stripMarks = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> made(icu::Transliterator::createInstance(
            "NFD; [:Nonspacing Mark:] Remove; NFC", UTRANS_FORWARD, status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    if (stripMarks)
        stripMarks->transliterate(unicode);
    // Élan has already lost its accent here and folds to elan.
    unicode.foldCase();
    std::string result;
    unicode.toUTF8String(result);
    return result;
}

bool equalIgnoringCaseAndMarks(std::string_view lhs, std::string_view rhs)
{
    return foldedCaseAndMarks(lhs) == foldedCaseAndMarks(rhs);
}

} // namespace ostrel
