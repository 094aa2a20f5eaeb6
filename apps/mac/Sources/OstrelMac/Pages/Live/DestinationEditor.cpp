/*
 * Edits a private draft of a destination in a modal form and hands it to the save callback. Typing
 * writes straight into m_draft, and refresh() then derives labels, visibility and enabled buttons
 * from the draft and the two flags m_reveal and m_connecting. Code that changes a value itself, as
 * choose() and signIn() do, has to set both the draft and its field. A failed save leaves the form
 * open with its contents and a message; a successful save, closing, hiding and destruction all go
 * through wipe(), which empties the stream key and the API key.
 */
#include "Pages/Live/DestinationEditor.hpp"

#include "Pages/PageText.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/KitField.hpp"
#include "Kit/Paper.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Live/LiveSecretStore.hpp"
#include "Live/PlatformAccountConnector.hpp"
#include "Live/StreamPresetEdit.hpp"
#include "Support/Text.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace ostrel {

namespace {

// Wraps, so its height depends on the width it gets; refresh() sizes the dialog with that in mind.
QLabel* smallMuted(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(ZephylTheme::font(11));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ZephylTheme::muted());
    label->setPalette(palette);
    return label;
}

// A string_view need not end in a null character, so the length is passed along.
QString qt(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

DestinationEditor::DestinationEditor(DestinationDraft draft, Save onSave, PlatformAccountConnector& connector,
    QWidget* parent)
    : QDialog(parent)
    , m_draft(std::move(draft))
    , m_onSave(std::move(onSave))
    , m_connector(connector)
{
    setObjectName("destinationEditor");
    setModal(true);
    setMinimumWidth(420);
    resize(480, sizeHint().height());
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ZephylTheme::bg());
    palette.setColor(QPalette::WindowText, ZephylTheme::text());
    setPalette(palette);

    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(Space::sectionWide, Space::sectionGap, Space::sectionWide, Space::section);
    form->setSpacing(Space::medium);

    // A draft with a preset ID belongs to an existing destination; one without is new.
    m_title = new QLabel(m_draft.presetID ? "Edit destination" : "Add destination", this);
    m_title->setObjectName("destinationEditorTitle");
    m_title->setFont(ZephylTheme::font(17, ZephylTheme::Weight::semibold));
    form->addWidget(m_title);

    form->addLayout(buildPlatformRow());
    addServerFields(*form);
    form->addWidget(buildChat());
    form->addWidget(buildYouTubeKey());
    m_signIn = new KitButton(QString(), OutlineButtonStyle {}, this);
    m_signIn->setObjectName("destinationSignIn");
    form->addWidget(m_signIn, 0, Qt::AlignLeft);

    m_message = new NoteLine(QString(), Paper::danger(), this);
    m_message->setObjectName("destinationEditorMessage");
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    form->addWidget(m_message);

    form->addLayout(buildButtons());

    // activated comes only from the user's pick, not from setCurrentIndex, so choose() can set the
    // list without calling itself again.
    connect(m_platform, &QComboBox::activated, this,
        [this](int index) { choose(DestinationChoice(m_platform->itemData(index).toInt())); });
    // textEdited likewise ignores setText and clear. Name and URL call refresh() because Save
    // depends on them; the key and chat fields only update the draft.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_draft.name = text.toStdString();
        refresh();
    });
    connect(m_url, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_draft.url = text.toStdString();
        refresh();
    });
    connect(m_key, &QLineEdit::textEdited, this, [this](const QString& text) { m_draft.key = text.toStdString(); });
    connect(m_chatTarget, &QLineEdit::textEdited, this,
        [this](const QString& text) { m_draft.chatTarget = text.toStdString(); });
    connect(m_apiKey, &QLineEdit::textEdited, this,
        [this](const QString& text) { m_draft.youtubeAPIKey = text.toStdString(); });
    connect(m_eye, &KitButton::clicked, this, [this] { setReveal(!m_reveal); });
    connect(m_signIn, &KitButton::clicked, this, &DestinationEditor::signIn);
    connect(m_cancel, &KitButton::clicked, this, &DestinationEditor::reject);
    connect(m_saveButton, &KitButton::clicked, this, &DestinationEditor::save);
    // Return in any of the five fields saves, under the check that save() makes itself. The casts
    // give the list one element type, as some of these members are KitField pointers.
    for (QLineEdit* field : {static_cast<QLineEdit*>(m_name), static_cast<QLineEdit*>(m_url), m_key,
             static_cast<QLineEdit*>(m_chatTarget), m_apiKey})
        connect(field, &QLineEdit::returnPressed, this, &DestinationEditor::save);
    // Fills in what the build methods left blank, such as the help lines and the sign-in title, so
    // it comes after every widget exists.
    refresh();
}

// The platform the destination streams to, picked from the list.
QHBoxLayout* DestinationEditor::buildPlatformRow()
{
    auto* platformRow = new QHBoxLayout;
    auto* platformLabel = new QLabel("Platform", this);
    platformRow->addWidget(platformLabel);
    m_platform = new QComboBox(this);
    m_platform->setObjectName("destinationPlatform");
    m_platform->setAccessibleName("Platform");
    for (const auto choice : DestinationChoices::all)
        m_platform->addItem(qt(DestinationChoices::rawValue(choice)), int(choice));
    // Uses the choice's number as a list index, as choose() does too, so DestinationChoices::all
    // has to run in the order of the enum's values, starting at 0.
    m_platform->setCurrentIndex(int(m_draft.choice));
    platformRow->addWidget(m_platform, 1);
    return platformRow;
}

// The name, the server address and the stream key with its Show switch.
void DestinationEditor::addServerFields(QVBoxLayout& form)
{
    m_name = new KitField(KitField::Kind::paper, "Name", false, this);
    m_name->setObjectName("destinationName");
    m_name->setAccessibleName("Destination name");
    m_name->setText(QString::fromStdString(m_draft.name));
    form.addWidget(m_name);
    m_url = new KitField(KitField::Kind::paper, "Server URL", true, this);
    m_url->setObjectName("destinationURL");
    m_url->setAccessibleName("Server URL");
    m_url->setText(QString::fromStdString(m_draft.url));
    form.addWidget(m_url);
    m_keyHelp = smallMuted(QString(), this);
    m_keyHelp->setObjectName("destinationKeyHelp");
    form.addWidget(m_keyHelp);

    auto* keyRow = new QHBoxLayout;
    m_key = new KitField(KitField::Kind::paper, "Stream key / bearer token", true, this);
    m_key->setObjectName("destinationKey");
    m_key->setAccessibleName("Stream key or bearer token");
    m_key->setEchoMode(QLineEdit::Password);
    m_key->setText(QString::fromStdString(m_draft.key));
    keyRow->addWidget(m_key, 1);
    m_eye = new KitButton("Show", OutlineButtonStyle {}, this);
    m_eye->setObjectName("destinationReveal");
    keyRow->addWidget(m_eye);
    form.addLayout(keyRow);
}

// Where the destination's chat is read from.
QWidget* DestinationEditor::buildChat()
{
    // The chat fields sit in a widget of their own so that refresh() can hide the caption, field
    // and help together. The placeholder and help depend on the platform and are set there.
    m_chat = new QWidget(this);
    auto* chat = new QVBoxLayout(m_chat);
    chat->setContentsMargins(0, Space::tight, 0, 0);
    chat->setSpacing(Space::small);
    auto* chatCaption = new QLabel("Chat", m_chat);
    chatCaption->setFont(ZephylTheme::font(13, ZephylTheme::Weight::medium));
    chat->addWidget(chatCaption);
    m_chatTarget = new KitField(KitField::Kind::paper, QString(), false, m_chat);
    m_chatTarget->setObjectName("destinationChatTarget");
    m_chatTarget->setText(QString::fromStdString(m_draft.chatTarget));
    chat->addWidget(m_chatTarget);
    m_chatHelp = smallMuted(QString(), m_chat);
    chat->addWidget(m_chatHelp);
    return m_chat;
}

// The API key a YouTube destination reads its chat with.
QWidget* DestinationEditor::buildYouTubeKey()
{
    // Built for every platform and merely hidden for the others, so m_apiKey exists whenever
    // wipe() runs.
    m_youtube = new QWidget(this);
    auto* youtube = new QVBoxLayout(m_youtube);
    youtube->setContentsMargins(0, 0, 0, 0);
    youtube->setSpacing(Space::small);
    m_apiKey = new KitField(KitField::Kind::paper, "YouTube API key", true, m_youtube);
    m_apiKey->setObjectName("destinationAPIKey");
    m_apiKey->setAccessibleName("YouTube API key");
    // Stays masked: the Show switch changes the echo mode of the stream key alone.
    m_apiKey->setEchoMode(QLineEdit::Password);
    m_apiKey->setText(QString::fromStdString(m_draft.youtubeAPIKey));
    youtube->addWidget(m_apiKey);
    youtube->addWidget(
        smallMuted(
            saidText("Saved in the Keychain for read-only chat. Sign-in replaces this later and enables moderation."), m_youtube));
    return m_youtube;
}

// Cancel and Save at the bottom right.
QHBoxLayout* DestinationEditor::buildButtons()
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new KitButton("Cancel", OutlineButtonStyle {}, this);
    m_cancel->setObjectName("destinationCancel");
    buttons->addWidget(m_cancel);
    m_saveButton = new KitButton("Save destination", FillButtonStyle::signal(), this);
    m_saveButton->setObjectName("destinationSave");
    buttons->addWidget(m_saveButton);
    return buttons;
}

// Covers a dialog that is destroyed without being closed. The fields are child widgets, deleted
// after this body, so wipe() can still reach them.
DestinationEditor::~DestinationEditor()
{
    wipe();
}

QString DestinationEditor::message() const
{
    return m_message->text();
}

// Switches the draft to another platform, with that platform's default server address. The stream
// key and chat target belong to the old platform and are emptied; the YouTube API key is kept.
void DestinationEditor::choose(DestinationChoice choice)
{
    const DestinationChoice old = m_draft.choice;
    m_platform->setCurrentIndex(int(choice));
    // Picking the same platform again must not throw away an address and key already typed.
    if (choice == old)
        return;
    // A name that is still the old platform's own follows the switch, while one the user typed,
    // such as "Sunday show", stays. This needs the old choice, so it is compared before the draft
    // changes.
    if (m_draft.name == DestinationChoices::rawValue(old))
        m_draft.name = std::string(DestinationChoices::rawValue(choice));
    m_draft.choice = choice;
    m_draft.url = std::string(StreamPlatforms::defaultIngest(DestinationChoices::platform(choice)));
    m_draft.key.clear();
    m_draft.chatTarget.clear();
    m_name->setText(QString::fromStdString(m_draft.name));
    m_url->setText(QString::fromStdString(m_draft.url));
    m_key->clear();
    m_chatTarget->clear();
    refresh();
}

void DestinationEditor::setReveal(bool reveal)
{
    m_reveal = reveal;
    refresh();
}

// Brings every dependent widget in line with the present state. It only reads that state, so it
// can be called after any change and as often as needed.
void DestinationEditor::refresh()
{
    const StreamPlatform platform = DestinationChoices::platform(m_draft.choice);
    m_url->setPlaceholderText(m_draft.choice == DestinationChoice::whip ? "https:// WHIP endpoint" : "Server URL");
    m_keyHelp->setText(qt(StreamPlatforms::keyHelp(platform)));
    m_key->setEchoMode(m_reveal ? QLineEdit::Normal : QLineEdit::Password);
    m_eye->setText(m_reveal ? "Hide" : "Show");
    m_eye->setAccessibleName(m_reveal ? "Hide stream key" : "Show stream key");
    // The chat wording knows two cases, Twitch and otherwise YouTube; for platforms without chat
    // the section is hidden, so the wording does not show.
    const bool twitch = platform == StreamPlatform::twitch;
    m_chat->setVisible(StreamPlatforms::supportsChat(platform));
    m_chatTarget->setPlaceholderText(twitch ? "Channel name" : "Live video link or ID");
    m_chatTarget->setAccessibleName(twitch ? "Twitch chat channel name" : "YouTube live video link or ID");
    m_chatHelp->setText(twitch ? "Enter the channel login explicitly, without #. Anonymous reading needs no sign-in."
                               : "Use a live video ID, watch link, or a channel live link.");
    m_youtube->setVisible(m_draft.choice == DestinationChoice::youtube);
    const bool signsIn = platform != StreamPlatform::custom;
    m_signIn->setVisible(signsIn);
    m_signIn->setText(QString("Sign in with ").append(qt(StreamPlatforms::displayName(platform))));
    m_signIn->setEnabled(!m_connecting);
    // A name or address of nothing but spaces counts as empty. The stream key is not required, and
    // Save is off while a sign-in runs, since that may replace the address and key.
    m_saveButton->setEnabled(!trimmed(m_draft.name).empty() && !trimmed(m_draft.url).empty() && !m_connecting);
    // Wrapped help lines need the form's own width to find their height.
    if (QLayout* form = layout())
        form->activate();
    // The dialog grows but does not shrink: at 500 high it stays so when 460 would do, and becomes
    // 540 when the help needs that. This keeps a height the user has dragged out.
    resize(width(), std::max(height(), heightForWidth(width())));
}

// Fetches the server address and key from the platform account. m_connecting blocks a second start
// and disables both Sign in and Save until the attempt ends.
void DestinationEditor::signIn()
{
    if (m_connecting)
        return;
    m_connecting = true;
    refresh();
    const QPointer<DestinationEditor> self(this);
    // Taken at the click, so the sign-in is for the platform whose name was on the button.
    const StreamPlatform platform = DestinationChoices::platform(m_draft.choice);
    // The sign-in runs after this click has returned, as a browser exchange would.
    QTimer::singleShot(0, this, [self, platform] {
        if (!self)
            return;
        try {
            // Both calls finish before anything is assigned, so a refusal from either leaves the
            // typed address and key as they were.
            const PlatformIngest ingest = self->m_connector.ingest(self->m_connector.connect(platform));
            self->m_draft.url = ingest.url;
            self->m_draft.key = ingest.key;
            self->m_url->setText(QString::fromStdString(ingest.url));
            self->m_key->setText(QString::fromStdString(ingest.key));
        } catch (const PlatformAuthError& error) {
            // The platform's own error text is shown; other exceptions get the general advice
            // below, so this handler has to come first.
            self->m_message->setNote(QString::fromStdString(error.what()));
        } catch (const std::exception&) {
            self->m_message->setNote("Sign-in could not finish. Paste the stream key instead.");
        }
        // Reached after success and after either handled failure, so the buttons come back in each
        // case.
        self->m_connecting = false;
        self->refresh();
    });
}

void DestinationEditor::save()
{
    // Return in a field calls this directly, past the disabled button, so the button's state is
    // checked here as well.
    if (!m_saveButton->isEnabled())
        return;
    try {
        // The callback reports failure by throwing. Each handler returns before wipe(), so the
        // user can correct the entry without typing the key again.
        m_onSave(m_draft);
    } catch (const LiveEndpointError& error) {
        m_message->setNote(QString::fromStdString(error.what()));
        return;
    } catch (const StreamPresetError& error) {
        m_message->setNote(QString::fromStdString(error.what()));
        return;
    } catch (const std::exception&) {
        m_message->setNote("The destination could not be saved.");
        return;
    }
    wipe();
    accept();
}

// Clears draft and fields alike, because clearing a field does not send textEdited and would leave
// the draft's copy. Running it repeatedly is harmless, which the overlapping callers rely on: a
// successful save passes through here directly, then in done() and again when the dialog hides.
void DestinationEditor::wipe()
{
    m_draft.key.clear();
    m_draft.youtubeAPIKey.clear();
    m_key->clear();
    m_apiKey->clear();
}

// accept, reject and the window's close button all end up here.
void DestinationEditor::done(int result)
{
    wipe();
    QDialog::done(result);
}

// Also catches a plain hide() that bypasses done(). If the same dialog is shown again, both keys
// start empty while the name, address and chat target keep their text.
void DestinationEditor::hideEvent(QHideEvent* event)
{
    wipe();
    QDialog::hideEvent(event);
}

} // namespace ostrel
