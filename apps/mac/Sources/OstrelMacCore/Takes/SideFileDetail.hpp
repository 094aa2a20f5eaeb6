// Required-field readers shared by the side-file parsers of the editor records: a missing or
// mistyped value makes the whole document damaged.
#pragma once

#include "Support/EditorError.hpp"
#include "Support/JSONFile.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace ostrel::detail {

// A JSON string; null, absence and every other type throw EditorError("damaged").
inline std::string requiredString(const nlohmann::json* value)
{
    if (!value || !value->is_string())
        throw EditorError::damaged();
    return value->get<std::string>();
}

// A non-negative integer literal; anything else throws EditorError("damaged").
inline std::uint64_t requiredInteger(const nlohmann::json* value)
{
    const auto number = integerNumber(value);
    if (!number)
        throw EditorError::damaged();
    return *number;
}

inline void requireObject(const nlohmann::json& value)
{
    if (!value.is_object())
        throw EditorError::damaged();
}

} // namespace ostrel::detail
