// How takes are named: the dated stem made from the minute a take started, and the recognition of
// names found on disk (dated stems with collision copies, and the older names that counted
// milliseconds) to give a take its label or its place. Pure functions; any thread; nothing throws.
#pragma once

#include "Support/TimeZone.hpp"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel::TakeNames {

// Where a recognised take belongs: its day and the name of its take folder.
struct Storage {
    int year = 0;
    int month = 0;
    int day = 0;
    std::string folder;

    bool operator==(const Storage&) const = default;
};

[[nodiscard]] CalendarParts parts(std::chrono::system_clock::time_point date, const TimeZone& timeZone);

// "take-YYYY-MM-DD-HHMM" of the minute of `date` in the zone.
[[nodiscard]] std::string stem(std::chrono::system_clock::time_point date, const TimeZone& timeZone);

// A legacy millisecond name ("take-" or "session-" and at least ten digits) gives the day and the
// stem of its instant; a dated stem ("take-" YYYY MM DD HHMM[SS] and an optional copy of at least 2)
// gives its own day pieces and itself. Anything else gives none.
[[nodiscard]] std::optional<Storage> storageName(std::string_view stem, const TimeZone& timeZone);

// Whether storageName() recognises the stem, which does not depend on the zone.
[[nodiscard]] bool isStorageName(std::string_view stem);

// The label of a file-name stem: a legacy millisecond name reads as the stem of its instant, a
// dated stem as itself; other names have none.
[[nodiscard]] std::optional<std::string> labelStem(std::string_view stem, const TimeZone& timeZone);

// True when `candidate` is `base`, a dash and a plain decimal copy number of at least 2.
[[nodiscard]] bool collision(std::string_view candidate, std::string_view base);

// How much of a shown name, in bytes, is the dated stem it begins with: "take-2026-12-31-1045" (or
// with seconds) and a copy number after it ("-2"); what follows a dash, a space or a dot ("-notes",
// " notes", ".mp4") is not counted. That part tells a take from the others of its day, so a page
// that must shorten the name keeps it. 0 for a name that does not begin with a dated stem.
[[nodiscard]] std::size_t datedLength(std::string_view name);

// The name shown for a take or session movie without a title, from its path; none when neither
// the file nor (for session.mp4) its folder follows a take naming scheme.
[[nodiscard]] std::optional<std::string> label(std::string_view path, const TimeZone& timeZone);

} // namespace ostrel::TakeNames
