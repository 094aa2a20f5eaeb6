// What one open main window owns of the studio: the window keeps the objects, the record refers
// to them. Every controller that acts on a window reaches it through this record. Main thread only.
#pragma once

#include <filesystem>
#include <memory>

namespace ostrel {

class CameraMicFeed;
class Compositor;
class DisplayPreview;
class SecondCameraFeed;
class SourceBoard;

struct WindowStudio {
    std::shared_ptr<DisplayPreview> preview;
    std::shared_ptr<SourceBoard> sources;
    std::shared_ptr<CameraMicFeed> devices;
    std::shared_ptr<SecondCameraFeed> secondCamera;

    // Opens the board's camera, microphone and then (unless its choice changed meanwhile) its
    // second camera in the window's feeds.
    void startDevices() const;
};

// The board's screen choice, just picked, goes to the window's preview (a loss is looked for again
// there) with the frame fit and mirror stored for it.
void useScreenChoice(SourceBoard& sources, DisplayPreview& preview, const std::filesystem::path& home);

// Whether the compositor records or publishes right now: the studio then leaves its look alone.
[[nodiscard]] bool isBusy(const Compositor& compositor);

} // namespace ostrel
