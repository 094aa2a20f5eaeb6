// The space left for new files on the volume that holds a folder. A folder that does not exist
// yet (a recording folder not created, or on a volume that is gone) is measured at its nearest
// existing parent. Any thread; nothing throws.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace ostrel::FreeSpace {

// Bytes an unprivileged writer may still use; none when nothing along the path can be measured.
[[nodiscard]] std::optional<std::uintmax_t> available(const std::filesystem::path& folder);

} // namespace ostrel::FreeSpace
