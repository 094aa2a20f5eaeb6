// A time zone for breaking instants into the calendar parts people read: the dated names of takes,
// day folders, labels. Backed by ICU's zone data, since the C++ library here has no zone database.
// Values are immutable and may be shared between threads; nothing throws.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

// Gregorian calendar parts of one instant in one zone; month and day count from 1.
struct CalendarParts {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;

    bool operator==(const CalendarParts&) const = default;
};

class TimeZone {
public:
    // The machine's zone as the process sees it now (TZ, else the system setting).
    [[nodiscard]] static TimeZone current();
    // An IANA zone such as "Europe/Berlin" or "UTC"; none for an id ICU does not know.
    [[nodiscard]] static std::optional<TimeZone> named(std::string_view id);

    [[nodiscard]] std::string id() const;

    // The proleptic Gregorian parts of `instant` in this zone (daylight saving applied).
    [[nodiscard]] CalendarParts parts(std::chrono::system_clock::time_point instant) const;

private:
    struct Zone; // the ICU zone, kept out of this header
    explicit TimeZone(std::shared_ptr<const Zone> zone);
    std::shared_ptr<const Zone> m_zone;
};

} // namespace ostrel
