// The floating desktop bubble's two choices in settings.json: "camera_overlay" (the bubble is on)
// and "hide_bubble_while_recording". Both are global, true when missing or not a JSON boolean
// (numbers included).
//
// Never throws: load flags a damaged file, the savers return a message. Saves hold the settings
// lock, keep every other key and leave the file owner-only (0600). Main thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

class FileManager;

namespace LiveBubbleStore {

struct Load {
    bool shown = true;
    bool hideWhileRecording = true;
    bool damaged = false; // the file exists but cannot be read as an object
    bool operator==(const Load&) const = default;
};

inline constexpr std::string_view damagedMessage = "settings.json is damaged and was not replaced";

[[nodiscard]] Load load(const std::filesystem::path& home, const FileManager& fileManager);
// None on success; damagedMessage (nothing written) or the system's description otherwise.
[[nodiscard]] std::optional<std::string> save(bool shown, const std::filesystem::path& home, FileManager& fileManager);
[[nodiscard]] std::optional<std::string> saveHideWhileRecording(bool hide, const std::filesystem::path& home,
    FileManager& fileManager);

} // namespace LiveBubbleStore
} // namespace ostrel
