// Small text helpers of the live subsystem: UTF-8 checks for bytes that come from ffmpeg children
// and from percent-decoded addresses. Pure; any thread.
#pragma once

#include <string>
#include <string_view>

namespace ostrel::LiveText {

[[nodiscard]] bool isValidUTF8(std::string_view bytes);
// Invalid sequences become U+FFFD.
[[nodiscard]] std::string replacingInvalidUTF8(std::string_view bytes);
// Spaces, tabs and line breaks (ASCII) at either end removed.
[[nodiscard]] std::string_view trimASCII(std::string_view text);
// The trimmed text ending in a full stop (kept when it ends in ".", "!" or "?"); empty stays empty.
[[nodiscard]] std::string sentence(std::string_view text);

} // namespace ostrel::LiveText
