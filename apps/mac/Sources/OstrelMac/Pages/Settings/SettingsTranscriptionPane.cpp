/*
 * Builds the pane's widgets once and from then on only shows, hides and fills them from one
 * ParakeetDownloadState. Clicks hand the shared state object to ParakeetDownloadRun, or cancel it;
 * what came of them returns through SpeechDownloads::changed, which runs redraw. No click handler
 * changes a widget itself, so the pane looks the same whether a run was started here or on another
 * page.
 */
#include "Pages/Settings/SettingsTranscriptionPane.hpp"

#include "Kit/KitButton.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Kit/StatusDisplays.hpp"
#include "Pages/PageText.hpp"
#include "Pages/Settings/SpeechDownloads.hpp"
#include "Speech/ParakeetDownload.hpp"
#include "Speech/ParakeetDownloadRun.hpp"
#include "Speech/ParakeetHub.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcessEnvironment>
#include <QVBoxLayout>

namespace ostrel {

namespace {

// Copies the variables into plain strings as they stand at the call, so the result depends on no
// Qt object and does not follow later changes.
ParakeetModel::Environment processEnvironment()
{
    ParakeetModel::Environment environment;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString& key : system.keys())
        environment[key.toStdString()] = system.value(key).toStdString();
    return environment;
}

OutlineButtonStyle outline()
{
    return OutlineButtonStyle {28, 7, 12, ZephylTheme::Weight::medium, 12};
}

} // namespace

SettingsTranscriptionPane::SettingsTranscriptionPane(SettingsPaneContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* group = new SettingsGroup("Transcription", this);
    group->addRow(new SettingsRow(saidText("Transcribe on this Mac"),
        saidText("NVIDIA Parakeet TDT 0.6B v3 runs in the on-device ONNX speech recognizer. Words stay on this Mac."), 64, true,
        nullptr, group));

    auto* block = new QWidget(group);
    auto* lines = new QVBoxLayout(block);
    lines->setContentsMargins(Space::largeWide, Space::largeWide, Space::largeWide, Space::largeWide);
    lines->setSpacing(Space::medium);
    m_ready = new StatusLabel("Model ready", ZephylTheme::signal(), block);
    m_ready->setObjectName("settingsModel-ready");
    lines->addWidget(m_ready);
    m_path = SettingsPaneKit::text({}, 12, ZephylTheme::muted(), block);
    m_path->setFont(ZephylTheme::monoFont(12));
    m_path->setObjectName("settingsModel-path");
    m_path->setAccessibleName("Transcription model");
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lines->addWidget(m_path);
    m_missing = SettingsPaneKit::text(pageText(ParakeetModel::missingMessage), 13, ZephylTheme::amber(), block);
    m_missing->setObjectName("settingsModel-missing");
    // The path and this message share one accessible name because redraw shows at most one of
    // them: the path when the model is ready, the message when a finished check says it is not.
    m_missing->setAccessibleName("Transcription model");
    lines->addWidget(m_missing);

    m_progress = SettingsPaneKit::text({}, 12, ZephylTheme::text(), block);
    m_progress->setFont(ZephylTheme::monoFont(12));
    m_progress->setObjectName("settingsModel-progress");
    m_progress->setAccessibleName("Transcription model download");
    lines->addWidget(m_progress);
    m_cancel = new KitButton("Cancel", outline(), block);
    m_cancel->setObjectName("settingsModel-cancel");
    m_cancel->setAccessibleName("Cancel download");
    lines->addWidget(m_cancel, 0, Qt::AlignLeft);
    connect(m_cancel, &KitButton::clicked, this, [this] { m_context.downloads.state()->cancel(); });

    // One container for the three buttons, so redraw swaps the whole row for Cancel with a single
    // call. The locate button needs no member, as it shows whenever the row does.
    m_idle = new QWidget(block);
    auto* buttons = new QHBoxLayout(m_idle);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(Space::regular);
    FillButtonStyle fill = FillButtonStyle::signal();
    fill.height = 28;
    fill.radius = 7;
    fill.font = 12;
    fill.inset = 12;
    m_download = new KitButton("Download model", fill, m_idle);
    m_download->setObjectName("settingsModel-download");
    auto* locate = new KitButton("Locate manually", outline(), m_idle);
    locate->setObjectName("settingsModel-locate");
    m_redownload = new KitButton("Re-download", outline(), m_idle);
    m_redownload->setObjectName("settingsModel-redownload");
    buttons->addWidget(m_download);
    buttons->addWidget(locate);
    buttons->addWidget(m_redownload);
    buttons->addStretch(1);
    lines->addWidget(m_idle);
    connect(m_download, &KitButton::clicked, this, &SettingsTranscriptionPane::startModelDownload);
    connect(m_redownload, &KitButton::clicked, this, &SettingsTranscriptionPane::startModelDownload);
    connect(locate, &KitButton::clicked, this, &SettingsTranscriptionPane::locateModel);

    m_note = new NoteLine({}, ZephylTheme::muted(), block);
    m_note->setObjectName("settingsModel-note");
    lines->addWidget(m_note);
    group->addRow(block);
    column->addWidget(group);

    // The shared state may already be busy with a run from an earlier page, so the first redraw
    // follows at once instead of waiting for a change. With the pane as receiver, the connection
    // ends when the pane is destroyed.
    connect(&m_context.downloads, &SpeechDownloads::changed, this, &SettingsTranscriptionPane::redraw);
    redraw();
}

ParakeetDownloadContext SettingsTranscriptionPane::downloadContext() const
{
    std::optional<std::filesystem::path> executable;
    // An empty program path leaves the optional unset rather than holding an empty path.
    if (const QString program = QCoreApplication::applicationFilePath(); !program.isEmpty())
        executable = program.toStdString();
    return ParakeetDownloadContext {SettingsPaneContext::paths().home, executable, processEnvironment(),
        m_context.fileManager, m_context.background, m_context.main};
}

void SettingsTranscriptionPane::refreshModel()
{
    ParakeetDownloadRun::refresh(m_context.downloads.state(), downloadContext());
}

// The returned value is dropped, since the pane learns the outcome from the state. Download and
// Re-download both land here and start the same run.
void SettingsTranscriptionPane::startModelDownload()
{
    (void)ParakeetDownloadRun::start(m_context.downloads.state(), downloadContext(), m_context.hub());
}

void SettingsTranscriptionPane::locateModel()
{
    // Without a chosen folder the state is left alone, so its status and note stay as shown.
    const std::optional<std::filesystem::path> folder = m_context.chooseFolder("Use this model", /*canCreate=*/false);
    if (!folder)
        return;
    ParakeetDownloadRun::choose(m_context.downloads.state(), *folder, downloadContext());
}

void SettingsTranscriptionPane::redraw()
{
    // One copy serves the whole pass, so every widget is drawn from the same moment of the state.
    const ParakeetDownloadState state = m_context.downloads.current();
    // Until a check has finished, the ready, path and missing lines and both download buttons stay
    // hidden; an idle pane then offers Locate manually alone. A ready model stays listed while a
    // new download is busy, with the progress line and Cancel below it.
    m_ready->setVisible(state.checked && state.status.ready);
    m_path->setVisible(state.checked && state.status.ready);
    m_path->setText(pageText(state.status.path));
    m_missing->setVisible(state.checked && !state.status.ready);
    m_progress->setVisible(state.busy);
    // A run that has reported nothing yet shows the line for zero and zero instead of a blank.
    m_progress->setText(state.progress.empty() ? pageText(ParakeetModel::progressLine(0, 0)) : pageText(state.progress));
    m_cancel->setVisible(state.busy);
    m_idle->setVisible(!state.busy);
    m_download->setVisible(state.checked && !state.status.ready);
    // Again only what is there: with no model, Download model is the one offer.
    m_redownload->setVisible(state.checked && state.status.ready);
    m_note->setNote(pageText(state.note));
}

} // namespace ostrel
