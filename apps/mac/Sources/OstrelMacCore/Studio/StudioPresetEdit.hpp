// The studio presets' edits of the studio catalog. Here: the one cleaning rule for camera device
// ids that every seat and preset applies. Pure; never fails; any thread.
#pragma once

#include <string>
#include <string_view>

namespace ostrel::StudioPresetEdit {

// The id trimmed of white space and line breaks when that is non-empty, at most 256 Unicode
// scalars long and free of control characters (general category Cc); otherwise empty.
[[nodiscard]] std::string deviceID(std::string_view id);

} // namespace ostrel::StudioPresetEdit
