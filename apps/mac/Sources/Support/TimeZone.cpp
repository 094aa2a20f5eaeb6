/*
 * Wraps an ICU zone in a shared, constant holder and turns instants into calendar fields with a
 * fresh ICU calendar on each call, so no calendar state is shared. Both factories end in the
 * private constructor, and copies of a value share one zone.
 */
#include "Support/TimeZone.hpp"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <limits>

namespace ostrel {

struct TimeZone::Zone {
    std::unique_ptr<icu::TimeZone> zone;
};

TimeZone::TimeZone(std::shared_ptr<const Zone> zone) : m_zone(std::move(zone)) {}

TimeZone TimeZone::current()
{
    // detectHostTimeZone reads TZ afresh; createDefault would keep whatever ICU saw first.
    return TimeZone(std::make_shared<const Zone>(Zone{std::unique_ptr<icu::TimeZone>(icu::TimeZone::detectHostTimeZone())}));
}

std::optional<TimeZone> TimeZone::named(std::string_view id)
{
    const auto text = icu::UnicodeString::fromUTF8(icu::StringPiece(id.data(), static_cast<int32_t>(id.size())));
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(text));
    // For an id it does not know, ICU returns its "unknown" zone rather than null, so both are
    // tested.
    if (!zone || *zone == icu::TimeZone::getUnknown())
        return std::nullopt;
    return TimeZone(std::make_shared<const Zone>(Zone{std::move(zone)}));
}

std::string TimeZone::id() const
{
    icu::UnicodeString text;
    m_zone->zone->getID(text);
    std::string result;
    text.toUTF8String(result);
    return result;
}

CalendarParts TimeZone::parts(std::chrono::system_clock::time_point instant) const
{
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(*m_zone->zone, status);
    if (U_FAILURE(status))
        return {};
    // ICU would otherwise switch to Julian dates before October 1582.
    calendar.setGregorianChange(-std::numeric_limits<double>::max(), status);
    // Flooring keeps instants before 1970 in the right second: -1 µs becomes -1 ms, 23:59:59
    // rather than 00:00:00 in UTC.
    const auto ms = std::chrono::floor<std::chrono::milliseconds>(instant).time_since_epoch().count();
    calendar.setTime(static_cast<UDate>(ms), status);
    auto field = [&](UCalendarDateFields which) {
        UErrorCode fieldStatus = U_ZERO_ERROR;
        const int value = calendar.get(which, fieldStatus);
        return U_FAILURE(fieldStatus) ? 0 : value;
    };
    // ICU counts months from 0, hence the + 1.
    return {field(UCAL_EXTENDED_YEAR), field(UCAL_MONTH) + 1, field(UCAL_DATE), field(UCAL_HOUR_OF_DAY),
        field(UCAL_MINUTE), field(UCAL_SECOND)};
}

} // namespace ostrel
