/*
 * Reduces text to a form without case or accents, so that two spellings can be compared byte by
 * byte: "É" and "e" both become "e".
 */
#include "Support/TextMatch.hpp"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>

namespace ostrel {

std::string foldedCaseAndMarks(std::string_view text)
{
    // Each thread builds its own transliterator on its first call and keeps it; if ICU cannot make
    // one, marks stay and case alone is folded.
    thread_local std::unique_ptr<icu::Transliterator> stripMarks = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> made(icu::Transliterator::createInstance(
            "NFD; [:Nonspacing Mark:] Remove; NFC", UTRANS_FORWARD, status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    if (stripMarks)
        stripMarks->transliterate(unicode);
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
