// The camera mirror flag per display, kept as "mirror" in the display's row of camera-bubbles.json,
// and the one rule for which display's row of the bubble files applies to the current capture.
//
// Never throws: load falls back to false, save returns a message. Main thread.
#pragma once

#include "Studio/CaptureChoice.hpp"
#include "Studio/ListedDisplay.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class FileManager;

namespace CameraMirrorStore {

[[nodiscard]] std::filesystem::path file(const std::filesystem::path& home);

// The display whose row applies: the picked or automatically chosen listed display; every window
// capture, and anything unlisted, uses display 1 (as does display id 0).
[[nodiscard]] std::uint32_t displayID(const CaptureChoice::Picture& picture,
    const std::vector<ListedDisplay>& displays, std::uint32_t mainID);

[[nodiscard]] bool load(std::uint32_t displayID, const std::filesystem::path& home, const FileManager& fileManager);
// None on success; "The camera bubble file is damaged. It was left alone." (nothing written),
// "The camera mirror could not be saved." or the system's description otherwise.
[[nodiscard]] std::optional<std::string> save(bool mirrored, std::uint32_t displayID,
    const std::filesystem::path& home, FileManager& fileManager);

} // namespace CameraMirrorStore
} // namespace ostrel
