// Reading the library for display: here, the form of a destination address that is safe to
// show and store (no user information, stream key, token or fragment). Pure; any thread.
#pragma once

#include <string>
#include <string_view>

namespace ostrel::LibraryReader {

// Works on the text alone; never fails; applying it twice gives the same text. Other schemes,
// text without "://" and addresses without a host give "".
[[nodiscard]] std::string redactDestination(std::string_view address);

} // namespace ostrel::LibraryReader
