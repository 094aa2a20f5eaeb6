/*
 * Turns loosely typed catalog values into plain C++ ones by testing the stored JSON type before
 * each get, so a mismatch becomes an empty result instead of an exception. The scalar readers feed
 * text() and freshID(), and array() is objects() plus a copy. Only freshID() changes the catalog.
 */
#include "Library/LibraryRules.hpp"

#include "Support/JSONFile.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace ostrel {

std::optional<std::uint64_t> LibraryRules::uint(const nlohmann::json* value)
{
    if (!value)
        return std::nullopt;
    // Parsed non-negative integers are stored as unsigned, but an int assigned in code is stored
    // as signed; a signed 5 passes the sign test below and also gives 5.
    if (value->is_number_unsigned())
        return value->get<std::uint64_t>();
    if (value->is_number_integer()) {
        const auto number = value->get<std::int64_t>();
        if (number < 0)
            return std::nullopt;
        return static_cast<std::uint64_t>(number);
    }
    return std::nullopt;
}

static std::string decimalText(double number)
{
    // A whole float reads as the integer people wrote ("1000" for 1e3), like the other readers.
    if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 1e15)
        return std::to_string(static_cast<std::int64_t>(number));
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // whatever the locale. It adds no terminator, so the string is cut at the returned end.
    std::array<char, 64> buffer{};
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number).ptr;
    return std::string(buffer.data(), end);
}

std::optional<std::string> LibraryRules::string(const nlohmann::json* value)
{
    if (!value)
        return std::nullopt;
    if (value->is_string())
        return value->get<std::string>();
    // Tested before the signed case because is_number_integer() is true for unsigned values too,
    // and one above the signed maximum would come out negative as int64.
    if (value->is_number_unsigned())
        return std::to_string(value->get<std::uint64_t>());
    if (value->is_number_integer())
        return std::to_string(value->get<std::int64_t>());
    if (value->is_number_float())
        return decimalText(value->get<double>());
    return std::nullopt;
}

std::vector<nlohmann::json> LibraryRules::array(const nlohmann::json* value)
{
    const auto found = objects(value);
    return {found.begin(), found.end()};
}

std::vector<std::reference_wrapper<const nlohmann::json>> LibraryRules::objects(const nlohmann::json* value)
{
    std::vector<std::reference_wrapper<const nlohmann::json>> found;
    if (!value || !value->is_array())
        return found;
    for (const auto& element : *value) {
        if (element.is_object())
            found.emplace_back(element);
    }
    return found;
}

std::vector<std::string> LibraryRules::stringList(const nlohmann::json* value)
{
    std::vector<std::string> texts;
    if (!value || !value->is_array())
        return texts;
    for (const auto& element : *value) {
        if (element.is_string())
            texts.push_back(element.get<std::string>());
    }
    return texts;
}

std::string LibraryRules::text(const nlohmann::json& object, std::string_view key)
{
    return string(member(object, key)).value_or(std::string());
}

std::string LibraryRules::freshID(nlohmann::json& catalog, std::string_view prefix)
{
    const auto counter = uint(member(catalog, "seq")).value_or(0);
    // With seq at 41 and prefix "p" this stores 42 and returns "p-42"; with no seq it stores 1 and
    // returns "p-1".
    const auto next = counter == std::numeric_limits<std::uint64_t>::max() ? counter : counter + 1;
    catalog["seq"] = next;
    return std::string(prefix) + "-" + std::to_string(next);
}

} // namespace ostrel
