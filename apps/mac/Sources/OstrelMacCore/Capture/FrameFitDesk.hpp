// Applies a screen source's remembered frame fit to a studio window's compositor (when a window
// starts, the screen source changes or the followed display changes) and remembers the current
// one after the user changes it. Nothing changes while recording or publishing live.
// Main thread; never throws.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace ostrel {

class DisplayPreview;
class FileManager;
class SourceBoard;

namespace FrameFitDesk {

[[nodiscard]] bool allowsChange(bool recording, bool publishing);

// Hands the source's picture to the compositor and raises the studio revision, only when it differs.
void apply(const SourceBoard& sources, DisplayPreview& preview, const std::filesystem::path& home,
    const FileManager& fileManager);
void apply(const SourceBoard& sources, DisplayPreview& preview, const std::filesystem::path& home);

// Saves the compositor's current picture under the source's key; what FrameFitStore::save says.
[[nodiscard]] std::optional<std::string> remember(const SourceBoard& sources, const DisplayPreview& preview,
    const std::filesystem::path& home, FileManager& fileManager);
[[nodiscard]] std::optional<std::string> remember(const SourceBoard& sources, const DisplayPreview& preview,
    const std::filesystem::path& home);

} // namespace FrameFitDesk
} // namespace ostrel
