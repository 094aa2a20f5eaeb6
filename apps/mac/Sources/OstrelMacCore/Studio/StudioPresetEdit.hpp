// The rules of studio preset edits that other stores share. Pure; nothing throws; any thread.
#pragma once

#include <string>
#include <string_view>

namespace ostrel::StudioPresetEdit {

// A device identifier as every store keeps it: trimmed; empty when blank, longer than 256
// Unicode scalars or holding a control character.
[[nodiscard]] std::string deviceID(std::string_view text);

} // namespace ostrel::StudioPresetEdit
