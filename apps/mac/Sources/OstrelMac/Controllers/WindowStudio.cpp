#include "Controllers/WindowStudio.hpp"

#include "Capture/CameraMicFeed.hpp"
#include "Capture/CameraMirrorDesk.hpp"
#include "Capture/DisplayPreview.hpp"
#include "Capture/FrameFitDesk.hpp"
#include "Capture/SecondCameraFeed.hpp"
#include "Capture/SecondCameraPresetResume.hpp"
#include "Capture/SourceBoard.hpp"
#include "Composite/Compositor.hpp"

#include <optional>
#include <string>

namespace ostrel {

void useScreenChoice(SourceBoard& sources, DisplayPreview& preview, const std::filesystem::path& home)
{
    preview.use(sources.choice());
    FrameFitDesk::apply(sources, preview, home);
    CameraMirrorDesk::apply(sources, preview, home);
}

bool isBusy(const Compositor& compositor)
{
    return compositor.isRecording() || compositor.isPublishing();
}

void WindowStudio::startDevices() const
{
    // Captured now: the second camera is left alone when its choice changes while the main one opens.
    const std::optional<std::string> camera = sources->cameraIDForCapture();
    const std::optional<std::string> microphone = sources->microphoneIDForCapture();
    const std::optional<std::string> second = sources->secondCameraIDForCapture();
    const std::uint64_t revision = sources->secondCameraRevision();
    const std::shared_ptr<Compositor> compositor(preview, &preview->compositor());
    const std::weak_ptr<SourceBoard> weakSources = sources;
    const std::weak_ptr<SecondCameraFeed> weakSecond = secondCamera;
    const std::weak_ptr<DisplayPreview> weakPreview = preview;
    devices->use(camera, microphone, compositor, preview,
        [weakSources, weakSecond, weakPreview, compositor, second, revision] {
            const auto board = weakSources.lock();
            const auto feed = weakSecond.lock();
            const auto shown = weakPreview.lock();
            if (!board || !feed || !shown
                || !SecondCameraPresetResume::keepsCapturedChoice(revision, board->secondCameraRevision()))
                return;
            feed->use(second, compositor, shown);
        });
}

} // namespace ostrel
