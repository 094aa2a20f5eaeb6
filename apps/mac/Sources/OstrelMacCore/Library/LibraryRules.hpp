// The lenient value readers of the studio catalog and its id counter. Every rule of the library
// reads catalog values through these, so that a value of an unexpected type reads as absent
// instead of failing the whole operation. A reader takes the value found under a key, or nullptr
// when the key is absent (see member() in Support/JSONFile.hpp).
//
// Pure functions; none throws. Any thread.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::LibraryRules {

// A non-negative integer written without fraction or exponent; nothing for missing, null,
// Booleans, negative numbers, fractions (2.0 included) and every other value.
[[nodiscard]] std::optional<std::uint64_t> uint(const nlohmann::json* value);

// A string is itself; a number that is not a Boolean is its decimal text (7 gives "7", 2.5 gives
// "2.5"); anything else is nothing.
[[nodiscard]] std::optional<std::string> string(const nlohmann::json* value);

// The object elements of a list, in order; anything that is not a list gives an empty list.
[[nodiscard]] std::vector<nlohmann::json> array(const nlohmann::json* value);
// The same elements read in place, for rules that only look: array() copies every row, which on
// a large catalog costs more than reading and writing the file. The list must stay unchanged
// while the result is used.
[[nodiscard]] std::vector<std::reference_wrapper<const nlohmann::json>> objects(const nlohmann::json* value);

// The string elements of a list, in order (numbers are not converted); otherwise an empty list.
[[nodiscard]] std::vector<std::string> stringList(const nlohmann::json* value);

// string() of the member `key` of `object`, with the empty text for absent.
[[nodiscard]] std::string text(const nlohmann::json& object, std::string_view key);

// Draws the next number from the catalog counter "seq" and returns prefix + "-" + number. An
// unreadable counter counts as 0; the largest 64-bit value is kept rather than wrapped.
std::string freshID(nlohmann::json& catalog, std::string_view prefix);

} // namespace ostrel::LibraryRules
