// A whole saved look at once, and the studio commands around it: frame fit and fill, noise
// reduction, camera mirror and the remembered framing of a source.
#include "Controllers/StudioMenu.hpp"

#include "Capture/DisplayPreview.hpp"
#include "Capture/SourceBoard.hpp"
#include "Composite/Compositor.hpp"
#include "Studio/CameraMirrorStore.hpp"
#include "Capture/FrameFitDesk.hpp"
#include "Support/FileManager.hpp"
#include "Support/MainExecutor.hpp"

namespace ostrel {

// Applies the studio-wide part of a look; applyPresetLookLater runs applyLookCapture right after
// it for the rest. An optional that is not set leaves the present value alone, except noise
// reduction, where a missing value means off.
void StudioMenu::applyLookSetup(const LookSetup& setup)
{
    const std::filesystem::path home = StudioMenu::home();
    if (const auto studio = current())
        setMicNoiseReduction(setup.micNoiseReduction.value_or(false), studio->preview->compositor());
    if (setup.frame) {
        const FramePicture picture = *setup.frame;
        // Going through changeFrame keeps its busy check, so a recording keeps its framing while
        // the rest of the look still applies.
        changeFrame([picture](FramePicture) { return picture; });
    }
    // Read before the shape below can bring its own size and border from the shape book.
    const double size = setup.bubbleSize.value_or(m_bubbleSize);
    // With m_bubbleSize at 200 and a setup that names a shape but no size, 200 is held here and
    // put back by setBubbleSize after setBubbleShape, whatever size the shape brought along.
    const bool border = setup.bubbleBorder.value_or(m_bubbleBorder);
    if (setup.outlineColor)
        assign(m_outlineColor, *setup.outlineColor);
    if (setup.outlineWidth)
        assign(m_outlineWidth, *setup.outlineWidth);
    if (setup.bubbleShape)
        setBubbleShape(*setup.bubbleShape, home);
    setBackground(setup.background, home);
    setBubbleSize(size, home);
    setBubbleBorder(border, home);
    // Runs once the shape, size, border and both outline values have their final state; any
    // earlier and it would work from a half-applied look.
    publishBubbleBorder();
    storeOutline(home);
    if (setup.output)
        m_output.setOutputPick(*setup.output, home);
    if (setup.rate)
        m_output.setRecordRate(*setup.rate, home);
    if (setup.quality)
        m_output.setRecordQuality(*setup.quality, home);
    if (setup.codec)
        m_output.setRecordCodec(*setup.codec, home);
}

// Works on the preview and board passed in rather than on the focused window. Noise reduction is
// set before the busy check, so it changes even during a recording; system audio and the cursor do
// not.
void StudioMenu::applyLookCapture(const LookSetup& setup, DisplayPreview& preview, SourceBoard& sources)
{
    Compositor& compositor = preview.compositor();
    setMicNoiseReduction(setup.micNoiseReduction.value_or(false), compositor);
    if (isBusy(compositor))
        return;
    bool audioChanged = false;
    if (setup.systemAudio) {
        // Compared before the setter runs, because afterwards the old value is gone. Asking for
        // true while the board has false makes audioChanged true, and the preview is then given
        // the board's choice again below.
        audioChanged = *setup.systemAudio != sources.systemAudio();
        sources.setSystemAudio(*setup.systemAudio);
    }
    if (setup.showsCursor)
        preview.setShowsCursor(*setup.showsCursor);
    if (audioChanged)
        preview.use(sources.choice());
}

void StudioMenu::setMicNoiseReduction(bool on, Compositor& compositor)
{
    assign(m_micNoiseReduction, on);
    compositor.setMicNoiseReduction(on);
    bump();
}

// The new state is the opposite of what the compositor reports, and it takes effect before it is
// saved, so a failed save does not undo it.
void StudioMenu::toggleCameraMirror(const std::filesystem::path& home)
{
    const auto studio = current();
    if (!studio)
        return;
    Compositor& compositor = studio->preview->compositor();
    const bool mirrored = !compositor.isCameraMirrored();
    compositor.setCameraMirrored(mirrored);
    // A save that returns no text sets an empty message, which also clears one left by an earlier
    // attempt.
    setText(m_cameraMessage,
        CameraMirrorStore::save(mirrored, studioDisplayID(), home, FileManager::standard()).value_or(""));
    noteChange(*studio->preview);
}

// The shared route for framing edits: the callback gets the present picture and returns the wanted
// one. Nothing happens without a focused window or while its compositor is busy.
void StudioMenu::changeFrame(const std::function<FramePicture(FramePicture)>& change)
{
    const auto studio = current();
    if (!studio || isBusy(studio->preview->compositor()))
        return;
    Compositor& compositor = studio->preview->compositor();
    const FramePicture old = compositor.framePicture();
    const FramePicture picture = change(old);
    // Asking for fill when the picture already fills ends here, so nothing is remembered or
    // announced.
    if (picture == old)
        return;
    compositor.setFrame(picture);
    // The framing applies now; a failure to remember it only loses it for the next time.
    (void)FrameFitDesk::remember(*studio->sources, *studio->preview, home());
    noteChange(*studio->preview);
}

void StudioMenu::setFrameFit(FrameFit fit)
{
    // The callback edits its own copy, so crop and aspect carry over and the old picture stays
    // intact for the comparison in changeFrame.
    changeFrame([fit](FramePicture picture) {
        picture.fit = fit;
        return picture;
    });
}

void StudioMenu::setFillCrop(FillCrop crop)
{
    changeFrame([crop](FramePicture picture) {
        picture.crop = crop;
        return picture;
    });
}

void StudioMenu::setFillAspect(FillAspect aspect)
{
    changeFrame([aspect](FramePicture picture) {
        picture.aspect = aspect;
        return picture;
    });
}

// A null preview stands for the focused window's preview.
void StudioMenu::applyRememberedFrame(DisplayPreview* preview)
{
    const auto studio = current();
    DisplayPreview* target = preview ? preview : (studio ? studio->preview.get() : nullptr);
    if (!target)
        return;
    const SourceBoard* sources = nullptr;
    // The board must belong to the same window as the target, or one window's framing would be
    // looked up with another's source. The focused window's board serves when no window owns the
    // target.
    if (const auto owner = windowOf(*target))
        sources = m_windows.at(*owner).sources.get();
    else if (studio)
        sources = studio->sources.get();
    if (!sources)
        return;
    FrameFitDesk::apply(*sources, *target, home());
}

// Gathers the look that addPreset and updatePreset store. It fills each field that applyLookSetup
// and applyLookCapture read, partly from the controller's own members and partly from the given
// window.
LookSetup StudioMenu::lookSetupInUse(const DisplayPreview& preview, const SourceBoard& sources) const
{
    const Compositor& compositor = preview.compositor();
    LookSetup setup;
    setup.frame = compositor.framePicture();
    setup.bubbleShape = m_bubbleShape;
    setup.bubbleSize = m_bubbleSize;
    setup.bubbleBorder = m_bubbleBorder;
    setup.outlineColor = m_outlineColor;
    setup.outlineWidth = m_outlineWidth;
    setup.background = m_background;
    setup.showsCursor = preview.showsCursor();
    setup.systemAudio = sources.systemAudio();
    setup.micNoiseReduction = compositor.micNoiseReduction();
    setup.output = compositor.outputPick();
    const RecordPace pace = compositor.recordPace();
    setup.rate = pace.rate;
    setup.quality = pace.quality;
    setup.codec = m_output.recordCodec();
    return setup;
}

} // namespace ostrel
