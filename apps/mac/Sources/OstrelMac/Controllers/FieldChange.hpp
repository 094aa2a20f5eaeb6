// The one rule by which the studio's controllers raise `changed`: only for a field that really
// changed, so that a text field assigned the text it holds stays quiet.
#pragma once

#include <utility>

namespace ostrel {

// Stores `value` in `field`; true when that changed the field.
template<typename T>
[[nodiscard]] bool changeField(T& field, T value)
{
    if (field == value)
        return false;
    field = std::move(value);
    return true;
}

} // namespace ostrel
