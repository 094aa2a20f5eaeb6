// Hands the stored mirror flag of the current capture's display to a studio window's compositor,
// when a window starts, the screen source changes or the followed display changes. Unlike the
// frame fit, it applies while recording or publishing too. Main thread; never throws.
#pragma once

#include "Studio/CaptureChoice.hpp"
#include "Studio/ListedDisplay.hpp"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace ostrel {

class DisplayPreview;
class FileManager;
class MainDisplay;
class SourceBoard;

namespace CameraMirrorDesk {

// From the board's choice and displays, with the system's main display.
void apply(const SourceBoard& sources, DisplayPreview& preview, const std::filesystem::path& home,
    const MainDisplay& mainDisplay, const FileManager& fileManager);
void apply(const SourceBoard& sources, DisplayPreview& preview, const std::filesystem::path& home);

// Sets the flag and raises the studio revision only when the flag changes.
void apply(const CaptureChoice::Picture& picture, const std::vector<ListedDisplay>& displays,
    DisplayPreview& preview, std::uint32_t mainID, const std::filesystem::path& home,
    const FileManager& fileManager);

} // namespace CameraMirrorDesk
} // namespace ostrel
