/*
 * Recognizes and builds the names of takes, in two forms: a prefix followed by a millisecond
 * count, and a dated stem such as take-2024-03-05-0930 with an optional copy number. The
 * millisecond form is tried first and turned into a dated stem in the given time zone, while a
 * dated stem is read as written. The two cannot be confused, as one is digits only after its
 * prefix and the other needs dashes.
 */
#include "Takes/TakeNames.hpp"

#include "Support/Text.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <vector>

#include <fmt/format.h>

namespace ostrel {

static constexpr std::string_view takePrefix = "take-";
static constexpr std::string_view sessionPrefix = "session-";

static bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// Empty pieces are dropped, so "a--b" gives a and b. The pieces are views into `text`, which must
// outlive them.
static std::vector<std::string_view> dashPieces(std::string_view text)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto dash = text.find('-', start);
        const auto end = dash == std::string_view::npos ? text.size() : dash;
        if (end > start)
            pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

// Every scalar a Unicode number (digits of any script count, as the names were made by people's
// machines), and exactly `length` characters.
static bool isNumericPiece(std::string_view piece, std::size_t length)
{
    // Plain ASCII digits are one character each; only other text needs the grapheme count.
    if (!piece.empty() && std::all_of(piece.begin(), piece.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return piece.size() == length;
    if (piece.empty() || graphemeCount(piece) != length)
        return false;
    int32_t index = 0;
    while (index < static_cast<int32_t>(piece.size())) {
        UChar32 scalar = 0;
        U8_NEXT(piece.data(), index, static_cast<int32_t>(piece.size()), scalar);
        // U8_NEXT gives a negative scalar for ill-formed UTF-8, which therefore does not count as
        // a number.
        if (scalar < 0 || (U_GET_GC_MASK(scalar) & U_GC_N_MASK) == 0)
            return false;
    }
    return true;
}

// A decimal integer with an optional sign, as Swift's Int(_:) reads one.
static std::optional<std::int64_t> decimalInteger(std::string_view text)
{
    // from_chars reads a minus but not a plus, so one plus is removed by hand.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A copy number written plainly: the decimal text of a value of at least 2.
static std::optional<std::int64_t> plainCopy(std::string_view text)
{
    const auto value = decimalInteger(text);
    // Writing the value out again and comparing refuses other spellings: "2" passes, "02" and "+2"
    // do not.
    if (!value || *value < 2 || std::to_string(*value) != text)
        return std::nullopt;
    return value;
}

// Takes at least 10 digits after either prefix and nothing else. In "take-2024-03-05-0930" the
// number stops at the first dash, so the stem is refused here. A value too large for 64 bits is
// refused as well.
static std::optional<std::uint64_t> legacyMillis(std::string_view stem)
{
    std::string_view rest;
    if (startsWith(stem, takePrefix))
        rest = stem.substr(takePrefix.size());
    else if (startsWith(stem, sessionPrefix))
        rest = stem.substr(sessionPrefix.size());
    else
        return std::nullopt;
    if (rest.size() < 10)
        return std::nullopt;
    std::uint64_t ms = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), ms);
    if (error != std::errc() || end != rest.data() + rest.size())
        return std::nullopt;
    return ms;
}

static std::chrono::system_clock::time_point instantOfMillis(std::uint64_t ms)
{
    // The division drops the part below a second: 1709631000123 becomes 1709631000 seconds.
    return std::chrono::system_clock::time_point(std::chrono::seconds(ms / 1000));
}

// The pieces of a dated stem after "take-", or none: year, month, day, time and an optional copy.
static std::optional<std::vector<std::string_view>> datedPieces(std::string_view stem)
{
    if (!startsWith(stem, takePrefix))
        return std::nullopt;
    auto pieces = dashPieces(stem.substr(takePrefix.size()));
    if (pieces.size() != 4 && pieces.size() != 5)
        return std::nullopt;
    // The time is hours and minutes, or those with seconds: 0930 or 093015. Digit counts are
    // checked here, not calendar ranges.
    const bool timeOK = isNumericPiece(pieces[3], 4) || isNumericPiece(pieces[3], 6);
    if (!isNumericPiece(pieces[0], 4) || !isNumericPiece(pieces[1], 2) || !isNumericPiece(pieces[2], 2) || !timeOK)
        return std::nullopt;
    if (pieces.size() == 5) {
        // Looser than plainCopy: "02" is accepted as copy 2 here, but not by collision() or
        // datedLength().
        const auto copy = decimalInteger(pieces[4]);
        if (!copy || *copy < 2)
            return std::nullopt;
    }
    return pieces;
}

CalendarParts TakeNames::parts(std::chrono::system_clock::time_point date, const TimeZone& timeZone)
{
    return timeZone.parts(date);
}

// Pads with zeros, so 5 March 2024 at 9:07 gives take-2024-03-05-0907. Seconds are left out, so
// takes from the same minute share a stem until a copy number is added.
static std::string stemOfParts(const CalendarParts& parts)
{
    return fmt::format("take-{:04d}-{:02d}-{:02d}-{:02d}{:02d}", parts.year, parts.month, parts.day, parts.hour,
        parts.minute);
}

std::string TakeNames::stem(std::chrono::system_clock::time_point date, const TimeZone& timeZone)
{
    return stemOfParts(parts(date, timeZone));
}

// The day and folder of a dated stem, which need no zone.
static std::optional<TakeNames::Storage> datedStorage(std::string_view stem)
{
    const auto pieces = datedPieces(stem);
    if (!pieces)
        return std::nullopt;
    // datedPieces lets through digits of other scripts, but these conversions read ASCII only.
    // Such a stem has a label yet no storage name.
    const auto year = decimalInteger((*pieces)[0]);
    const auto month = decimalInteger((*pieces)[1]);
    const auto day = decimalInteger((*pieces)[2]);
    if (!year || !month || !day)
        return std::nullopt;
    return TakeNames::Storage{static_cast<int>(*year), static_cast<int>(*month), static_cast<int>(*day), std::string(stem)};
}

// A millisecond stem needs the zone to find its day: take-1709631000000 is take-2024-03-05-0930 in
// UTC and may fall on another day elsewhere. A dated stem keeps its text, copy number included.
std::optional<TakeNames::Storage> TakeNames::storageName(std::string_view stem, const TimeZone& timeZone)
{
    if (const auto ms = legacyMillis(stem)) {
        const auto dateParts = parts(instantOfMillis(*ms), timeZone);
        return Storage{dateParts.year, dateParts.month, dateParts.day, stemOfParts(dateParts)};
    }
    return datedStorage(stem);
}

bool TakeNames::isStorageName(std::string_view stem)
{
    return legacyMillis(stem).has_value() || datedStorage(stem).has_value();
}

std::optional<std::string> TakeNames::labelStem(std::string_view stem, const TimeZone& timeZone)
{
    if (const auto ms = legacyMillis(stem))
        return TakeNames::stem(instantOfMillis(*ms), timeZone);
    if (datedPieces(stem))
        return std::string(stem);
    return std::nullopt;
}

// True when `candidate` is `base` plus a dash and a plain copy number. For take-2024-03-05-0930,
// the ending -2 counts, while -1 and -02 do not. The length check comes first so that the
// character after the base can be read.
bool TakeNames::collision(std::string_view candidate, std::string_view base)
{
    if (candidate.size() <= base.size() + 1 || !startsWith(candidate, base) || candidate[base.size()] != '-')
        return false;
    return plainCopy(candidate.substr(base.size() + 1)).has_value();
}

// Gives the length of the dated stem at the start of `name`, or 0 if there is none; other text may
// follow. "take-2024-03-05-0930 Notes" gives 20, and with "-2" after the time it gives 22. Unlike
// datedPieces, it does not pass over doubled dashes.
std::size_t TakeNames::datedLength(std::string_view name)
{
    if (!startsWith(name, takePrefix))
        return 0;
    // The piece from `at` to the next dash, space or dot, or to the end.
    const auto piece = [name](std::size_t at) { return name.substr(at, name.find_first_of("-. ", at) - at); };
    std::size_t at = takePrefix.size();
    for (const std::size_t length : {4u, 2u, 2u}) {
        const std::string_view date = piece(at);
        at += date.size();
        if (!isNumericPiece(date, length) || at >= name.size() || name[at] != '-')
            return 0;
        ++at;
    }
    const std::string_view time = piece(at);
    if (!isNumericPiece(time, 4) && !isNumericPiece(time, 6))
        return 0;
    at += time.size();
    // A dash followed by something other than a plain copy number belongs to the text after the
    // stem, so the length stops before it.
    if (at < name.size() && name[at] == '-' && plainCopy(piece(at + 1)))
        at += 1 + piece(at + 1).size();
    return at;
}

std::optional<std::string> TakeNames::label(std::string_view path, const TimeZone& timeZone)
{
    const std::filesystem::path file(path);
    const auto stem = file.stem().string();
    const auto folderName = file.parent_path().filename().string();
    if (const auto ms = legacyMillis(stem)) {
        auto own = TakeNames::stem(instantOfMillis(*ms), timeZone);
        const auto folderLabel = labelStem(folderName, timeZone);
        // The movie's own name carries no copy number, but its folder may. If the folder is a copy
        // of the same dated stem, its label is used, which keeps two takes of one minute apart.
        if (folderLabel && collision(*folderLabel, own))
            return folderLabel;
        return own;
    }
    if (auto own = labelStem(stem, timeZone))
        return own;
    // This file name says nothing about the date, so the label can come only from the folder, and
    // there is none if the folder is not named like a take.
    if (file.filename() == "session.mp4")
        return labelStem(folderName, timeZone);
    return std::nullopt;
}

} // namespace ostrel
