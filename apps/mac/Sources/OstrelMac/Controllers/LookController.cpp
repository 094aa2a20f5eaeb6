// A whole saved look at once, and the studio commands around it: frame fit and fill, noise
// reduction, camera mirror and the remembered framing of a source.
#include "Controllers/LookController.hpp"

#include "Capture/DisplayPreview.hpp"
#include "Capture/FrameFitDesk.hpp"
#include "Capture/SourceBoard.hpp"
#include "Composite/Compositor.hpp"
#include "Controllers/BubbleController.hpp"
#include "Controllers/OutputController.hpp"
#include "Controllers/WindowRegistry.hpp"
#include "Studio/CameraMirrorStore.hpp"
#include "Support/FileManager.hpp"

#include <utility>

namespace ostrel {

LookController::LookController(Studio studio, QObject* parent)
    : StudioConcern(parent)
    , m_studio(std::move(studio))
{
}

// Both callers store the new value in the compositor before they call this, so whatever reads it
// in response finds the change already made.
void LookController::noteChange(DisplayPreview& preview)
{
    preview.noteStudioChanged();
    bump();
}

// A part the look leaves out keeps its current setting, except noise reduction, which falls back
// to off. Each part goes through its own setter, so the checks there still apply: while the
// focused window is busy, its framing and output size stay as they are but noise reduction still
// changes.
void LookController::applyLookSetup(const LookSetup& setup)
{
    const std::filesystem::path home = SourceBoard::defaultHome();
    if (const auto studio = m_studio.windows.current())
        setMicNoiseReduction(setup.micNoiseReduction.value_or(false), studio->preview->compositor());
    if (setup.frame) {
        const FramePicture picture = *setup.frame;
        // The picture held now is ignored, since a look replaces the framing as a whole. Going
        // through changeFrame keeps the busy check, the skip of an equal picture and the
        // remembering.
        changeFrame([picture](FramePicture) { return picture; });
    }
    m_studio.bubble.applyLook(setup, home);
    if (setup.output)
        m_studio.output.setOutputPick(*setup.output, home);
    // Rate and quality share one stored pace but are set one after the other. Each setter rereads
    // the pace and replaces one field, so the second keeps what the first wrote, and a look that
    // changes both saves the pace twice.
    if (setup.rate)
        m_studio.output.setRecordRate(*setup.rate, home);
    if (setup.quality)
        m_studio.output.setRecordQuality(*setup.quality, home);
    if (setup.codec)
        m_studio.output.setRecordCodec(*setup.codec, home);
}

void LookController::applyLookCapture(const LookSetup& setup, DisplayPreview& preview, SourceBoard& sources)
{
    Compositor& compositor = preview.compositor();
    // Set ahead of the busy check, so noise reduction changes even during a recording or a live
    // stream.
    setMicNoiseReduction(setup.micNoiseReduction.value_or(false), compositor);
    if (isBusy(compositor))
        return;
    bool audioChanged = false;
    if (setup.systemAudio) {
        // Compared before the setter overwrites the old value. With sound on and a look that also
        // asks for on, this stays false and the preview is not handed its source again.
        audioChanged = *setup.systemAudio != sources.systemAudio();
        sources.setSystemAudio(*setup.systemAudio);
    }
    if (setup.showsCursor)
        preview.setShowsCursor(*setup.showsCursor);
    // Comes last, so the choice is read with the new sound setting in it and the cursor setting is
    // already in place.
    if (audioChanged)
        preview.use(sources.choice());
}

// The member keeps the last value set for any window, while each compositor keeps its own.
void LookController::setMicNoiseReduction(bool on, Compositor& compositor)
{
    assign(m_micNoiseReduction, on);
    compositor.setMicNoiseReduction(on);
    bump();
}

void LookController::toggleCameraMirror(const std::filesystem::path& home)
{
    const auto studio = m_studio.windows.current();
    if (!studio)
        return;
    Compositor& compositor = studio->preview->compositor();
    const bool mirrored = !compositor.isCameraMirrored();
    compositor.setCameraMirrored(mirrored);
    // The save answers with a failure text or nothing, so a success clears an earlier message. The
    // mirror is already applied by then and stays on screen when the save fails.
    setText(m_cameraMessage,
        CameraMirrorStore::save(mirrored, m_studio.windows.studioDisplayID(), home, FileManager::standard()).value_or(""));
    noteChange(*studio->preview);
}

// `change` gets a copy of the current picture and returns the whole new one. Without a focused
// window, or while it is busy, it is not called at all.
void LookController::changeFrame(const std::function<FramePicture(FramePicture)>& change)
{
    const auto studio = m_studio.windows.current();
    if (!studio || isBusy(studio->preview->compositor()))
        return;
    Compositor& compositor = studio->preview->compositor();
    const FramePicture old = compositor.framePicture();
    const FramePicture picture = change(old);
    // Choosing the fit already in use returns an equal picture, so nothing is stored or announced.
    if (picture == old)
        return;
    compositor.setFrame(picture);
    // The framing applies now; a failure to remember it only loses it for the next time.
    (void)FrameFitDesk::remember(*studio->sources, *studio->preview, SourceBoard::defaultHome());
    noteChange(*studio->preview);
}

void LookController::setFrameFit(FrameFit fit)
{
    // Only the fit is replaced; crop and aspect carry over from the current picture.
    changeFrame([fit](FramePicture picture) {
        picture.fit = fit;
        return picture;
    });
}

void LookController::setFillCrop(FillCrop crop)
{
    changeFrame([crop](FramePicture picture) {
        picture.crop = crop;
        return picture;
    });
}

void LookController::setFillAspect(FillAspect aspect)
{
    changeFrame([aspect](FramePicture picture) {
        picture.aspect = aspect;
        return picture;
    });
}

void LookController::applyRememberedFrame(DisplayPreview* preview)
{
    const auto studio = m_studio.windows.current();
    // A preview passed in wins over the focused one, so a window can get its framing back without
    // having the focus.
    DisplayPreview* target = preview ? preview : (studio ? studio->preview.get() : nullptr);
    if (!target)
        return;
    const SourceBoard* sources = nullptr;
    // The board must come from the window that owns the target, or the preview would get the
    // framing of another window's source. The focused window's board serves only when the registry
    // finds no owner.
    if (const auto owner = m_studio.windows.windowOf(*target))
        sources = m_studio.windows.all().at(*owner).sources.get();
    else if (studio)
        sources = studio->sources.get();
    if (!sources)
        return;
    FrameFitDesk::apply(*sources, *target, SourceBoard::defaultHome());
}

// Fills the look from the window's own state and from the studio's bubble and output controllers.
// Noise reduction is read from this compositor, because the member here may hold another window's
// last value.
LookSetup LookController::lookSetupInUse(const DisplayPreview& preview, const SourceBoard& sources) const
{
    const Compositor& compositor = preview.compositor();
    LookSetup setup;
    setup.frame = compositor.framePicture();
    setup.bubbleShape = m_studio.bubble.bubbleShape();
    setup.bubbleSize = m_studio.bubble.bubbleSize();
    setup.bubbleBorder = m_studio.bubble.bubbleBorder();
    setup.outlineColor = m_studio.bubble.outlineColor();
    setup.outlineWidth = m_studio.bubble.outlineWidth();
    setup.background = m_studio.bubble.background();
    setup.showsCursor = preview.showsCursor();
    setup.systemAudio = sources.systemAudio();
    setup.micNoiseReduction = compositor.micNoiseReduction();
    setup.output = compositor.outputPick();
    const RecordPace pace = compositor.recordPace();
    setup.rate = pace.rate;
    setup.quality = pace.quality;
    setup.codec = m_studio.output.recordCodec();
    return setup;
}

} // namespace ostrel
