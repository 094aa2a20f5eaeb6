// A whole saved look at once, and the studio commands around it on the focused window: frame fit
// and fill, noise reduction, the camera mirror and the remembered framing of a source. The bubble's
// and the output's part of a look go to their own controllers. StudioMenu owns it.
//
// Main thread only. A command that needs a focused window does nothing without one; the framing
// is left alone while the window records or streams. A failure to store the mirror becomes
// `cameraMessage`.
#pragma once

#include "Controllers/StudioConcern.hpp"
#include "Studio/FramePicture.hpp"
#include "Studio/LookSetup.hpp"

#include <functional>
#include <string>

namespace ostrel {

class BubbleController;
class Compositor;
class DisplayPreview;
class OutputController;
class SourceBoard;
class WindowRegistry;

class LookController final : public StudioConcern {
    Q_OBJECT
public:
    // What it reaches of the studio.
    struct Studio {
        const WindowRegistry& windows;
        BubbleController& bubble;
        OutputController& output;
    };

    explicit LookController(Studio studio, QObject* parent = nullptr);

    [[nodiscard]] bool micNoiseReduction() const { return m_micNoiseReduction; }
    [[nodiscard]] const std::string& cameraMessage() const { return m_cameraMessage; }

    void applyLookSetup(const LookSetup& setup);
    // The capture part of a look on one window: noise reduction, then (unless it records or is
    // live) system sound, cursor and, when the sound changed, the stream.
    void applyLookCapture(const LookSetup& setup, DisplayPreview& preview, SourceBoard& sources);
    void setMicNoiseReduction(bool on, Compositor& compositor);
    void toggleCameraMirror(const std::filesystem::path& home);
    void setFrameFit(FrameFit fit);
    void setFillCrop(FillCrop crop);
    void setFillAspect(FillAspect aspect);
    // The framing remembered for the source of `preview` (none: the focused window's).
    void applyRememberedFrame(DisplayPreview* preview);
    [[nodiscard]] LookSetup lookSetupInUse(const DisplayPreview& preview, const SourceBoard& sources) const;

private:
    void noteChange(DisplayPreview& preview);
    void changeFrame(const std::function<FramePicture(FramePicture)>& change);

    Studio m_studio;
    bool m_micNoiseReduction = false;
    std::string m_cameraMessage;
};

} // namespace ostrel
