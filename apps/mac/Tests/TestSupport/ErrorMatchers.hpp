// Checks a thrown error by its type and its exact sentence:
//   EXPECT_THAT([&] { LibraryDesk::rename(...); }, ThrowsError<LibraryError>("a folder needs a name"));
#pragma once

#include <gmock/gmock.h>

#include <string>

namespace ostrel::testing {

template<typename Error>
auto ThrowsError(const std::string& sentence)
{
    return ::testing::Throws<Error>(::testing::ResultOf(
        "what()", [](const Error& error) { return std::string(error.what()); }, ::testing::Eq(sentence)));
}

} // namespace ostrel::testing
