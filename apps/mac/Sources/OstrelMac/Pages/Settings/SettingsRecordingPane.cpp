/*
 * Shows the recording folder, saves a new one, and mirrors the Quick count-down switch. m_inForce
 * holds the folder last read or saved, while m_path holds the draft; showFolder() brings the two
 * together. A typed or chosen path goes through saveFolder(), which stores it first and only then
 * updates the row, the catalog and the listeners. A refusal goes to the shared note and changes
 * nothing else.
 */
#include "Pages/Settings/SettingsRecordingPane.hpp"

#include "Kit/KitButton.hpp"
#include "Kit/KitField.hpp"
#include "Kit/KitLabel.hpp"
#include "Kit/KitToggle.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Kit/StatusDisplays.hpp"
#include "Library/LibrarySettings.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/LibraryView.hpp"
#include "Pages/PageText.hpp"
#include "Controllers/CaptureController.hpp"
#include "Controllers/CatalogController.hpp"
#include "Controllers/StudioChanges.hpp"
#include "Support/HomeDisplay.hpp"
#include "Support/Text.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ostrel {

SettingsRecordingPane::SettingsRecordingPane(SettingsPaneContext& context, SettingsSharedNote& note, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_note(note)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::largeWide);
    auto* group = new SettingsGroup("Recording", this);

    auto* place = new QWidget;
    auto* placeRow = new QHBoxLayout(place);
    placeRow->setContentsMargins(0, 0, 0, 0);
    placeRow->setSpacing(Space::regular);
    m_folder = new RowValue({}, /*mono=*/true, /*chevron=*/false, place);
    m_folder->setObjectName("settingsRecording-folder");
    m_folder->setAccessibleName("Recording folder");
    m_folder->setMaximumWidth(260);
    placeRow->addWidget(m_folder, 0, Qt::AlignVCenter);
    auto* reveal = new KitButton("Reveal", TextButtonStyle {ZephylTheme::muted(), 12, ZephylTheme::Weight::regular, 28, 8}, place);
    reveal->setObjectName("settingsRecording-reveal");
    reveal->setAccessibleName(saidText("Reveal in Finder"));
    placeRow->addWidget(reveal, 0, Qt::AlignVCenter);
    const OutlineButtonStyle outline {28, 7, 12, ZephylTheme::Weight::regular, 12};
    auto* change = new KitButton(QStringLiteral("Change\u2026"), outline, place);
    change->setObjectName("settingsRecording-change");
    change->setAccessibleName("Choose folder");
    placeRow->addWidget(change, 0, Qt::AlignVCenter);
    group->addRow(new SettingsRow("Save takes to", {}, 52, true, place, group));
    connect(reveal, &KitButton::clicked, this, &SettingsRecordingPane::revealFolder);
    connect(change, &KitButton::clicked, this, &SettingsRecordingPane::chooseFolder);

    m_countdown = new KitToggle(KitToggle::Kind::switchTrack);
    m_countdown->setObjectName("settingsRecording-countdown");
    m_countdown->setAccessibleName("Countdown");
    group->addRow(new SettingsRow("Count down before a Quick take", "Three seconds, then Quick records.", 52, true,
        m_countdown, group));
    // The switch is set from the controller after the request, not from `on`, so it shows what the
    // controller holds even if that did not change.
    connect(m_countdown, &KitToggle::toggleRequested, this, [this](bool on) {
        if (m_context.studio.captures.quickCountdown() != on)
            m_context.studio.captures.setQuickCountdown(on);
        m_countdown->setOn(m_context.studio.captures.quickCountdown());
    });
    connect(&m_context.studio.changes, &StudioChanges::changed, this, [this] { m_countdown->setOn(m_context.studio.captures.quickCountdown()); });
    m_countdown->setOn(m_context.studio.captures.quickCountdown());

    auto* typed = new QWidget;
    auto* typedRow = new QHBoxLayout(typed);
    typedRow->setContentsMargins(0, 0, 0, 0);
    typedRow->setSpacing(Space::regular);
    m_path = SettingsPaneKit::field("Recording folder", /*mono=*/true, 320, typed);
    m_path->setObjectName("settingsRecording-path");
    m_path->setAccessibleName("Recording folder path");
    typedRow->addWidget(m_path, 0, Qt::AlignVCenter);
    auto* save = new KitButton("Save folder", outline, typed);
    save->setObjectName("settingsRecording-save");
    typedRow->addWidget(save, 0, Qt::AlignVCenter);
    group->addRow(new SettingsRow("Folder path", {}, 52, false, typed, group));
    connect(m_path, &KitField::submitted, this, &SettingsRecordingPane::saveFolder);
    connect(save, &KitButton::clicked, this, &SettingsRecordingPane::saveFolder);
    column->addWidget(group);

    m_noteLine = new NoteLine({}, ZephylTheme::muted(), this);
    m_noteLine->setObjectName("settingsRecording-note");
    column->addWidget(m_noteLine);
    // follow() calls this at once, so the line must already exist, and text set earlier through
    // the shared note appears straight away. The lambda captures the line rather than the pane.
    m_note.follow([line = m_noteLine](const QString& text, bool done) {
        line->setNote(text);
        setLabelColor(*line, ZephylTheme::noteColor(done));
    });
    auto* hint = SettingsPaneKit::text("The default folder is in your home directory. A new folder keeps its own "
                                       "catalog; takes already recorded stay where they are.",
        12, ZephylTheme::faint(), this);
    hint->setObjectName("settingsRecording-hint");
    column->addWidget(hint);
    // No folder has been read yet, so the row says "Not set" until a read or a save calls
    // showFolder().
    m_folder->setValue(shownFolder());
}

QString SettingsRecordingPane::folderDraft() const
{
    return m_path->text();
}

// Works from m_inForce, so typing in the field does not alter the row. With the home folder
// /Users/me, /Users/me/Takes reads ~/Takes.
QString SettingsRecordingPane::shownFolder() const
{
    if (m_inForce.isEmpty())
        return "Not set";
    return pageText(HomeDisplay::abbreviated(m_inForce.toStdString()));
}

// The field gets the full path and the row its shortened form; m_inForce is set first because
// shownFolder() reads it.
void SettingsRecordingPane::showFolder(const QString& inForce)
{
    m_inForce = inForce;
    m_path->setText(inForce);
    m_folder->setValue(shownFolder());
}

void SettingsRecordingPane::reloadFolder()
{
    // Replaces whatever is in the field when the result lands, typed text included, unless a save
    // has superseded the read.
    m_read.start([this](LibraryView view) { showFolder(pageText(view.storageFolder)); });
}

void SettingsRecordingPane::saveFolder()
{
    LibraryView view;
    try {
        view = LibraryDesk::setStorageFolder(SettingsPaneContext::paths(), m_path->text().toStdString(),
            m_context.fileManager, m_context.keychain);
    } catch (const std::exception& error) {
        // The field keeps the refused path for correction, while m_inForce, and so the row, still
        // name the old folder.
        m_note.set(SettingsPaneKit::sentence(error));
        return;
    }
    // Drops a read begun before the save, whose older folder would otherwise overwrite the new one
    // through showFolder().
    m_read.supersede();
    showFolder(pageText(view.storageFolder));
    m_context.studio.catalog.reloadCatalog();
    m_context.studio.changes.noteSettingsChanged();
    // Emitted once the store holds the new folder, so a listener that reloads the shortcut drafts
    // reads them from the new catalog.
    emit folderSaved();
    m_note.set({});
}

void SettingsRecordingPane::chooseFolder()
{
    const std::optional<std::filesystem::path> folder = m_context.chooseFolder("Choose", /*canCreate=*/true);
    if (!folder)
        return;
    // A picked folder goes the same way as a typed one: it becomes the draft and is saved at once.
    // Cancelling returned above and left the draft alone.
    m_path->setText(pageText(folder->string()));
    saveFolder();
}

void SettingsRecordingPane::revealFolder()
{
    // Reveals the draft, which may not be saved yet; a field of spaces trims to nothing and is
    // ignored.
    const std::string folder = trimmed(m_path->text().toStdString());
    if (!folder.empty())
        m_context.reveal(folder);
}

} // namespace ostrel
