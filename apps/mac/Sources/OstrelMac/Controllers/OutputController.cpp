/*
 * Applies output size, pace and codec choices and saves them under the given home folder. Size and
 * pace live on the focused window's compositor and need such a window, while the codec is a member
 * here and can change without one. Each setter first drops a refused or unchanged choice, then
 * applies it, then saves it, so a failed save leaves the choice in force and only sets a message.
 * Size and pace changes end by posting a stream update to the main executor.
 */
#include "Controllers/OutputController.hpp"

#include "Capture/DisplayPreview.hpp"
#include "Composite/Compositor.hpp"
#include "Controllers/WindowStudio.hpp"
#include "Studio/OutputSizeStore.hpp"
#include "Studio/RecordCodecStore.hpp"
#include "Studio/RecordPaceStore.hpp"
#include "Support/FileManager.hpp"
#include "Support/MainExecutor.hpp"

#include <utility>

namespace ostrel {

OutputController::OutputController(Studio studio, RecordCodec codec, QObject* parent)
    : StudioConcern(parent)
    , m_studio(std::move(studio))
    , m_recordCodec(codec)
{
}

void OutputController::applyOutputSizeLater(const std::shared_ptr<DisplayPreview>& preview)
{
    // The stream is reconfigured after the command has returned and its views have redrawn.
    const std::weak_ptr<DisplayPreview> later = preview;
    // The task holds the preview weakly, so a window closed before it runs is not kept alive and
    // the update is skipped. The lock then keeps the preview alive for the call.
    m_studio.main.post([later] {
        if (const auto shown = later.lock())
            shown->applyOutputSize();
    });
}

void OutputController::setOutputPick(OutputPick pick, const std::filesystem::path& home)
{
    const std::shared_ptr<DisplayPreview> preview = m_studio.focused();
    if (!preview || isBusy(preview->compositor()) || preview->compositor().outputPick() == pick)
        return;
    preview->prepareOutputSize(pick);
    // An empty text stands for a successful save and so clears the message of an earlier failure.
    assign(m_outputMessage, OutputSizeStore::save(pick, home, FileManager::standard()).value_or(""));
    preview->noteStudioChanged();
    bump();
    applyOutputSizeLater(preview);
}

void OutputController::setRecordCodec(RecordCodec codec, const std::filesystem::path& home)
{
    const std::shared_ptr<DisplayPreview> preview = m_studio.focused();
    // Two windows can block the change: the one that holds the capture and the focused one.
    // Streaming alone does not block it, unlike size and pace.
    if (m_studio.holdRecords() || (preview && preview->compositor().isRecording()))
        return;
    if (codec == m_recordCodec)
        return;
    assign(m_recordCodec, codec);
    assign(m_codecMessage, RecordCodecStore::save(codec, home, FileManager::standard()).value_or(""));
    bump();
}

// The shared path of rate and quality: `change` edits a copy of the current pace, so the field it
// leaves alone survives. An equal result ends here, before any save or stream update.
void OutputController::setRecordPace(const std::function<RecordPace(RecordPace)>& change, const std::filesystem::path& home)
{
    const std::shared_ptr<DisplayPreview> preview = m_studio.focused();
    if (!preview || isBusy(preview->compositor()))
        return;
    Compositor& compositor = preview->compositor();
    const RecordPace old = compositor.recordPace();
    const RecordPace pace = change(old);
    if (pace == old)
        return;
    compositor.setRecordPace(pace);
    assign(m_paceMessage, RecordPaceStore::save(pace, home, FileManager::standard()).value_or(""));
    preview->noteStudioChanged();
    bump();
    applyOutputSizeLater(preview);
}

void OutputController::setRecordRate(RecordRate rate, const std::filesystem::path& home)
{
    setRecordPace([rate](RecordPace pace) {
        pace.rate = rate;
        return pace;
    }, home);
}

void OutputController::setRecordQuality(RecordQuality quality, const std::filesystem::path& home)
{
    setRecordPace([quality](RecordPace pace) {
        pace.quality = quality;
        return pace;
    }, home);
}

} // namespace ostrel
