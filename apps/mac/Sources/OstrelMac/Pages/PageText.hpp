// The pages' one conversion of the core's UTF-8 texts into Qt's. Main thread; nothing throws.
#pragma once

#include <QString>

#include <string_view>

namespace ostrel {

[[nodiscard]] inline QString pageText(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace ostrel
