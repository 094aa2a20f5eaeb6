/*
 * Runs two kinds of setting side by side. The upload switch is written as soon as it is flipped,
 * while the R2 fields gather in m_cloud until saveCloud sends them together. The reload methods
 * read stored values into members, and showSharing and showCloud put those members on screen. The
 * secret stays outside this path: it is read from its field at save time and does not enter
 * m_cloud from the form. Results are reported through the shared note.
 */
#include "Pages/Settings/SettingsCloudPane.hpp"

#include "Kit/KitButton.hpp"
#include "Kit/KitField.hpp"
#include "Kit/KitLabel.hpp"
#include "Kit/KitToggle.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Kit/ShareAccountControls.hpp"
#include "Pages/PageText.hpp"
#include "Share/ShareDeskInput.hpp"
#include "Share/ShareDeskSession.hpp"
#include "Share/SignInLink.hpp"
#include "Share/UploadDeskBookkeeping.hpp"
#include "Support/Text.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr const char* signedInDetail = "A finished Quick recording uploads in the background and copies its watch link.";
constexpr const char* signedOutDetail = "Sign in before Quick recordings can upload.";

} // namespace

SettingsCloudPane::SettingsCloudPane(SettingsPaneContext& context, SettingsSharedNote& note, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_note(note)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::page);

    auto* accountGroup = new SettingsGroup("Account", this);
    auto* accountHolder = new QWidget(accountGroup);
    auto* accountBox = new QVBoxLayout(accountHolder);
    accountBox->setContentsMargins(Space::largeWide, Space::largeWide, Space::largeWide, Space::largeWide);
    m_account = new ShareAccountControls(
        ShareAccountControls::Options {SettingsPaneContext::paths(), {}, "Ostrel URL", false, [this] { signIn(); }},
        m_context.share, accountHolder);
    accountBox->addWidget(m_account);
    accountGroup->addRow(accountHolder);
    column->addWidget(accountGroup);

    auto* sharing = new SettingsGroup("Sharing", this);
    m_sharingHolder = new QWidget(sharing);
    auto* sharingBox = new QVBoxLayout(m_sharingHolder);
    sharingBox->setContentsMargins(0, 0, 0, 0);
    // showSharing deletes the old row before making a new one, so the pointer must be null for its
    // first call at the end of this constructor.
    m_sharingRow = nullptr;
    sharing->addRow(m_sharingHolder);
    column->addWidget(sharing);

    auto* r2 = new SettingsGroup("Cloudflare R2", this);
    m_enabled = new KitToggle(KitToggle::Kind::switchTrack);
    m_enabled->setObjectName("settingsCloud-r2");
    m_enabled->setAccessibleName("R2");
    // This changes the form's copy and the switch; nothing is stored until saveCloud runs.
    connect(m_enabled, &KitToggle::toggleRequested, this, [this](bool on) {
        m_cloud.enabled = on;
        m_enabled->setOn(on);
    });
    r2->addRow(new SettingsRow("Use R2 for uploads", {}, 52, true, m_enabled, r2));
    // fieldRow creates the field and hands it back through the reference argument, which is why
    // the pointer starts null and is used right after. Typing goes straight into the given member
    // of m_cloud; setText does not fire textEdited, so showCloud causes no write back.
    auto addField = [this, r2](const QString& title, const QString& label, const char* id, std::string CloudStorage::*member) {
        KitField* field = nullptr;
        r2->addRow(SettingsPaneKit::fieldRow(title, field, label, true, r2));
        field->setObjectName(QString("settingsCloud-").append(id));
        connect(field, &QLineEdit::textEdited, this, [this, member](const QString& text) { m_cloud.*member = text.toStdString(); });
        return field;
    };
    m_endpoint = addField("Endpoint", "R2 endpoint", "endpoint", &CloudStorage::endpoint);
    m_bucket = addField("Bucket", "R2 bucket", "bucket", &CloudStorage::bucket);
    m_region = addField("Region", "R2 region", "region", &CloudStorage::region);
    m_accessKey = addField("Access key", "R2 access key", "accessKey", &CloudStorage::accessKeyID);
    // Built by hand rather than with addField because the typed secret must not be copied into
    // m_cloud, and because it needs password echo.
    m_secret = SettingsPaneKit::field("R2 secret", /*mono=*/true, 320, nullptr);
    m_secret->setObjectName("settingsCloud-secret");
    m_secret->setAccessibleName("R2 secret");
    m_secret->setEchoMode(QLineEdit::Password);
    r2->addRow(new SettingsRow("Secret", {}, 52, false, m_secret, r2));
    column->addWidget(r2);

    auto* saveRow = new QHBoxLayout;
    saveRow->setSpacing(Space::mediumWide);
    auto* save = new KitButton("Save R2", FillButtonStyle::signal(), this);
    save->setObjectName("settingsCloud-save");
    connect(save, &KitButton::clicked, this, &SettingsCloudPane::saveCloud);
    saveRow->addWidget(save, 0, Qt::AlignVCenter);
    saveRow->addWidget(SettingsPaneKit::text("A blank secret keeps the saved secret. Saving these fields does not upload a take.",
                           12, ZephylTheme::faint(), this),
        1, Qt::AlignVCenter);
    column->addLayout(saveRow);

    m_noteLine = new NoteLine({}, ZephylTheme::muted(), this);
    m_noteLine->setObjectName("settingsCloud-note");
    column->addWidget(m_noteLine);
    // The label is captured itself, so the callback updates the text and colour without going
    // through the pane.
    m_note.follow([line = m_noteLine](const QString& text, bool done) {
        line->setNote(text);
        setLabelColor(*line, ZephylTheme::noteColor(done));
    });
    // Makes the first row and m_upload, which setAutoUpload relies on. From the defaults, the
    // switch appears on but disabled, with the signed-out text, until reloadSharing runs.
    showSharing();
    showCloud();
}

void SettingsCloudPane::reloadCloud()
{
    try {
        m_cloud = LibraryDesk::cloudStorage(SettingsPaneContext::paths(), m_context.fileManager, m_context.keychain);
    } catch (const std::exception&) {
        // A damaged settings file leaves the form as it was; the saves say why.
        return;
    }
    // Reached only after a successful read, so unsaved edits to the other fields are replaced.
    // Text typed in the secret field stays, as showCloud changes only its placeholder.
    showCloud();
}

void SettingsCloudPane::reloadSharing()
{
    const LegacyPaths paths = SettingsPaneContext::paths();
    m_signedIn = ShareDesk::signedBase(paths, m_context.fileManager).has_value();
    // The stored choice is kept apart from the sign-in state: a signed-out user still sees it, on
    // a switch that cannot be used.
    m_autoUpload = UploadDesk::storedAutoUpload(paths, m_context.fileManager).value_or(true);
    showSharing();
}

void SettingsCloudPane::signIn()
{
    const std::string base = trimmed(m_account->baseURL().toStdString());
    // Two cases fall through to the help note: an address that is not ready, and a begin that
    // returns nothing to open. A started sign-in returns early and leaves the note as it was.
    if (ShareDesk::signInReady(base)) {
        if (const std::optional<std::string> address = SignInLink::shared().begin(base)) {
            m_context.openURL(*address);
            return;
        }
    }
    m_note.set(saidText(ShareDesk::signInHelp(base)), /*done=*/true);
}

void SettingsCloudPane::setAutoUpload(bool on)
{
    // Kept for the way back, because the member and the switch take the new value before the save
    // is tried.
    const bool before = m_autoUpload;
    m_autoUpload = on;
    m_upload->setOn(on);
    const LegacyPaths paths = SettingsPaneContext::paths();
    if (const std::optional<std::string> failure
        = UploadDesk::saveAutoUpload(on, paths, m_context.fileManager, m_context.keychain)) {
        // Nothing was stored: the switch shows what still holds, and no upload starts.
        m_autoUpload = before;
        m_upload->setOn(before);
        m_note.set(pageText(*failure));
        return;
    }
    // Clears what an earlier refused save may have left. Uploads resume only past this point, once
    // the choice is stored, and only when it was turned on.
    m_note.set({});
    if (on)
        m_context.share.resolved().resumeUploads(paths);
}

void SettingsCloudPane::saveCloud()
{
    CloudStorage stored;
    try {
        stored = LibraryDesk::setCloudStorage(SettingsPaneContext::paths(), m_cloud.enabled, m_cloud.endpoint,
            m_cloud.bucket, m_cloud.region, m_cloud.accessKeyID, m_secret->text().toStdString(), m_context.fileManager,
            m_context.keychain);
    } catch (const std::exception& error) {
        // m_cloud, the fields and the typed secret all stay, so the same save can be tried again.
        m_note.set(SettingsPaneKit::sentence(error));
        return;
    }
    // The form takes the values as the library returned them, which may differ from what was
    // typed. The secret field is emptied, so a second save passes a blank and keeps the stored
    // secret, and showCloud then updates the placeholder from secretSaved.
    m_cloud = stored;
    m_secret->clear();
    showCloud();
    m_note.set("Saved R2.", /*done=*/true);
}

void SettingsCloudPane::showSharing()
{
    // The row's explanation is fixed when it is made, so the row is remade when it changes.
    delete m_sharingRow;
    // m_upload must be replaced along with the row, as the old switch belonged to it. For the same
    // reason setAutoUpload moves the switch with setOn and does not call this method, which would
    // delete the row while its switch is still sending the signal.
    m_upload = new KitToggle(KitToggle::Kind::switchTrack);
    m_upload->setObjectName("settingsCloud-upload");
    m_upload->setAccessibleName("Upload Quick recordings");
    m_upload->setOn(m_autoUpload);
    m_upload->setEnabled(m_signedIn);
    // Connected after the starting state is set, so building the row cannot store a choice.
    connect(m_upload, &KitToggle::toggleRequested, this, &SettingsCloudPane::setAutoUpload);
    m_sharingRow = new SettingsRow("Upload Quick recordings", m_signedIn ? signedInDetail : signedOutDetail, 52, false,
        m_upload, m_sharingHolder);
    m_sharingRow->setObjectName("settingsCloud-sharing");
    m_sharingHolder->layout()->addWidget(m_sharingRow);
}

void SettingsCloudPane::showCloud()
{
    m_enabled->setOn(m_cloud.enabled);
    m_endpoint->setText(pageText(m_cloud.endpoint));
    m_bucket->setText(pageText(m_cloud.bucket));
    m_region->setText(pageText(m_cloud.region));
    m_accessKey->setText(pageText(m_cloud.accessKeyID));
    // The secret itself is never filled in; the placeholder is the one sign that a secret is
    // saved.
    m_secret->setPlaceholderText(m_cloud.secretSaved ? "Saved. Leave blank to keep it" : "R2 secret");
}

} // namespace ostrel
