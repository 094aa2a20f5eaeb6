#include "App/ConsentMark.hpp"

#include <array>

namespace ostrel {

namespace {

constexpr std::array<ConsentMark, 5> marks{ConsentMark::granted, ConsentMark::denied, ConsentMark::restricted,
    ConsentMark::notDetermined, ConsentMark::unsupported};

} // namespace

std::string_view ConsentMarks::rawValue(ConsentMark mark)
{
    switch (mark) {
    case ConsentMark::granted: return "granted";
    case ConsentMark::denied: return "denied";
    case ConsentMark::restricted: return "restricted";
    case ConsentMark::notDetermined: return "notDetermined";
    case ConsentMark::unsupported: return "unsupported";
    }
    return "unsupported";
}

std::string_view ConsentMarks::title(ConsentMark mark)
{
    switch (mark) {
    case ConsentMark::granted: return "Granted";
    case ConsentMark::denied: return "Denied";
    case ConsentMark::restricted: return "Restricted";
    case ConsentMark::notDetermined: return "Not determined";
    case ConsentMark::unsupported: return "Unsupported";
    }
    return "Unsupported";
}

std::optional<ConsentMark> ConsentMarks::fromRawValue(std::string_view text)
{
    for (ConsentMark mark : marks) {
        if (rawValue(mark) == text)
            return mark;
    }
    return std::nullopt;
}

} // namespace ostrel
