/*
 * Keeps a small copy of the saved share state (signed in or not, account name, upload setting) and
 * pushes it into the widgets through apply(). refresh() re-reads that state from the files; it
 * runs when the bar is shown, on the two notifications and after a sign-out. Work that asks the
 * service goes to the background runner with copies of what it needs, never with the bar itself,
 * and its result returns as a notification that leads back to refresh(). The address field is the
 * one piece of state kept in a widget, so apply() has to follow any change to it.
 */
#include "Kit/ShareAccountControls.hpp"

#include "Pages/PageText.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/KitField.hpp"
#include "Kit/KitToggle.hpp"
#include "Kit/Paper.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Share/ShareConstants.hpp"
#include "Share/ShareDefaults.hpp"
#include "Share/ShareDeskInput.hpp"
#include "Share/ShareDeskSession.hpp"
#include "Share/ShareTransport.hpp"
#include "Share/UploadDeskBookkeeping.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/MainExecutor.hpp"
#include "Support/NotificationCenter.hpp"
#include "Support/Text.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr const char* signInNotification = "ostrel.sign-in";
constexpr int fieldWidth = 420;
constexpr OutlineButtonStyle barButton {28, 7, 12, ZephylTheme::Weight::medium, 12};

QLabel* mutedLabel(const QString& text, double size, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(ZephylTheme::font(size));
    label->setWordWrap(true);
    QPalette ink = label->palette();
    ink.setColor(QPalette::WindowText, ZephylTheme::muted());
    label->setPalette(ink);
    return label;
}

} // namespace

// The initialisers depend on the order in which the header declares the members: the options are
// moved in before urlLabel is read from m_options, and each row container exists before the
// widgets that take it as parent.
ShareAccountControls::ShareAccountControls(Options options, ShareKitServices services, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_services(services.resolved())
    , m_address(new KitField(KitField::Kind::theme, m_options.urlLabel, false, this))
    , m_signedInRows(new QWidget(this))
    , m_accountText(mutedLabel({}, 13, m_signedInRows))
    , m_uploadSwitch(new KitToggle(KitToggle::Kind::switchTrack, "Upload Quick recordings", m_signedInRows))
    , m_uploadError(new NoteLine({}, Paper::danger(), m_signedInRows))
    , m_signOutError(new NoteLine({}, Paper::danger(), m_signedInRows))
    , m_signedOutRows(new QWidget(this))
    , m_signIn(new KitButton("Sign in", barButton, m_signedOutRows))
    , m_email(new KitField(KitField::Kind::theme, "Email (optional)", false, this))
    , m_note(new QLabel(this))
{
    setObjectName("shareAccount");
    m_address->setObjectName("shareAccount-address");
    m_address->setAccessibleName(m_options.urlLabel);
    m_address->setMaximumWidth(fieldWidth);
    m_email->setObjectName("shareAccount-email");
    m_email->setAccessibleName("Email");
    m_email->setMaximumWidth(fieldWidth);

    m_accountText->setObjectName("shareAccount-account");
    m_accountText->setAccessibleName("Account");
    auto* signOutButton = new KitButton("Sign out", barButton, m_signedInRows);
    signOutButton->setObjectName("shareAccount-signOut");
    signOutButton->setAccessibleName("Sign out");
    m_uploadSwitch->setObjectName("shareAccount-upload");
    m_uploadSwitch->setAccessibleName("Upload Quick recordings");
    // Hiding the switch leaves the setting alone: refresh() still reads it, and setAutoUpload()
    // still works when called directly.
    m_uploadSwitch->setVisible(m_options.showsUploadSwitch);
    m_uploadError->setObjectName("shareAccount-uploadError");
    m_signOutError->setObjectName("shareAccount-signOutError");
    auto* signedIn = new QVBoxLayout(m_signedInRows);
    signedIn->setContentsMargins(0, 0, 0, 0);
    signedIn->setSpacing(8);
    signedIn->addWidget(m_accountText);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addWidget(signOutButton, 0, Qt::AlignVCenter);
    actions->addWidget(m_uploadSwitch, 0, Qt::AlignVCenter);
    actions->addStretch(1);
    signedIn->addLayout(actions);
    signedIn->addWidget(m_uploadError);
    signedIn->addWidget(m_signOutError);

    m_signIn->setObjectName("shareAccount-signIn");
    m_signIn->setAccessibleName("Sign in");
    auto* signedOut = new QVBoxLayout(m_signedOutRows);
    signedOut->setContentsMargins(0, 0, 0, 0);
    signedOut->setSpacing(8);
    signedOut->addWidget(mutedLabel(saidText("Sign in opens the browser and comes back to this Mac."), 12, m_signedOutRows));
    signedOut->addWidget(m_signIn, 0, Qt::AlignLeft);

    m_note->setObjectName("shareAccount-note");
    m_note->setFont(ZephylTheme::font(11));
    m_note->setWordWrap(true);
    QPalette dim = m_note->palette();
    dim.setColor(QPalette::WindowText, ZephylTheme::dim());
    m_note->setPalette(dim);
    setNote(m_options.note);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(m_address);
    column->addWidget(m_signedInRows);
    column->addWidget(m_signedOutRows);
    column->addWidget(m_email);
    column->addWidget(m_note);

    // apply() runs first, so the sign-in button already matches the new address when the page
    // hears of the edit.
    connect(m_address, &KitField::textEdited, this, [this](const QString& text) {
        apply();
        emit baseURLEdited(text);
    });
    connect(m_email, &KitField::textEdited, this, &ShareAccountControls::emailEdited);
    connect(signOutButton, &KitButton::clicked, this, &ShareAccountControls::signOut);
    connect(m_uploadSwitch, &KitToggle::toggleRequested, this, &ShareAccountControls::setAutoUpload);
    // A page may leave onSignIn unset, and calling an empty std::function would throw.
    connect(m_signIn, &KitButton::clicked, this, [this] {
        if (m_options.onSignIn)
            m_options.onSignIn();
    });

    // Both notifications share one closure. It holds a QPointer, so a delivery after the bar is
    // destroyed does nothing.
    if (m_services.notifications) {
        auto refreshing = [bar = QPointer<ShareAccountControls>(this)](const Notification&) {
            if (bar)
                bar->refresh();
        };
        m_signInObserver = m_services.notifications->addObserver(signInNotification, refreshing);
        m_accountObserver =
            m_services.notifications->addObserver(std::string(ShareConstants::accountNotification), refreshing);
    }
    // Gives the widgets a first state from the member defaults, signed out with uploads on; the
    // saved state is not read until the bar is shown or refreshed.
    apply();
}

ShareAccountControls::~ShareAccountControls()
{
    // Without a notification centre nothing was registered, so there is nothing to remove.
    if (!m_services.notifications)
        return;
    m_services.notifications->removeObserver(m_signInObserver);
    m_services.notifications->removeObserver(m_accountObserver);
}

void ShareAccountControls::setBaseURL(const QString& text)
{
    // Ends the echo when a page answers baseURLEdited by setting the same text back. A text set
    // here does not emit the signal from this method; apply() is called directly to update the
    // sign-in button.
    if (m_address->text() == text)
        return;
    m_address->setText(text);
    apply();
}

QString ShareAccountControls::baseURL() const
{
    return m_address->text();
}

void ShareAccountControls::setEmail(const QString& text)
{
    if (m_email->text() != text)
        m_email->setText(text);
}

QString ShareAccountControls::email() const
{
    return m_email->text();
}

void ShareAccountControls::setNote(const QString& text)
{
    m_options.note = text;
    m_note->setText(text);
    m_note->setVisible(!text.isEmpty());
}

// The order matters: the session is read first because its address may fill a blank field, and
// apply() comes after that because the sign-in button depends on the field. Text the person has
// typed is left as it is.
void ShareAccountControls::refresh()
{
    FileManager& files = *m_services.fileManager;
    const std::optional<std::string> signedBase = ShareDesk::signedBase(m_options.paths, files);
    m_signedIn = signedBase.has_value();
    m_account = QString::fromStdString(ShareDesk::accountLabel(m_options.paths, files));
    m_autoUpload = UploadDesk::storedAutoUpload(m_options.paths, files).value_or(true);
    if (isBlank(baseURL().toStdString())) {
        // A build may carry no default address; signed in, the address is the one signed in to.
        const QString fallback = QString::fromStdString(signedBase.value_or(ShareDefaults::defaultBase()));
        // A blank address with an equal fallback, as when both are empty, is not written again and
        // sends no signal to the page.
        if (fallback != baseURL()) {
            m_address->setText(fallback);
            emit baseURLEdited(fallback);
        }
    }
    apply();
    // A refresh that finds no session starts no check, so the notification sent for a lost session
    // does not set off another round.
    if (m_signedIn)
        checkSavedLogin();
}

// Success is an empty optional, which becomes an empty note and so clears the message of an
// earlier failed attempt. Whether the bar then shows signed out is decided by re-reading the
// files, not by this result. The direct refresh() also serves a bar that has no notification
// centre.
void ShareAccountControls::signOut()
{
    const std::optional<std::string> failure = ShareDesk::signOut(m_options.paths, *m_services.fileManager);
    m_signOutError->setNote(QString::fromStdString(failure.value_or(std::string())));
    refresh();
    if (m_services.notifications)
        m_services.notifications->post(std::string(ShareConstants::accountNotification));
}

// Shows the new position first and saves it second. Switching from off to on with a refused save
// goes off, on, then off again, with the refusal shown and resumeUploads not called.
void ShareAccountControls::setAutoUpload(bool on)
{
    const bool before = m_autoUpload;
    m_autoUpload = on;
    apply();
    // A refusal (a damaged settings.json is never replaced) must not leave the switch saying
    // what the file does not hold, nor start uploads the person did not get to allow.
    if (const std::optional<std::string> refusal =
            UploadDesk::saveAutoUpload(on, m_options.paths, *m_services.fileManager)) {
        m_autoUpload = before;
        m_uploadError->setNote(QString::fromStdString(*refusal));
        apply();
        return;
    }
    // The save held, so the refusal from an earlier try is cleared. Switching off goes no further
    // than the saved setting here.
    m_uploadError->setNote({});
    if (on)
        m_services.resumeUploads(m_options.paths);
}

void ShareAccountControls::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; those do not re-read the session.
    if (!event->spontaneous())
        refresh();
}

// The address that sign-in is judged by: the typed text without surrounding blanks, or the default
// when that leaves nothing. A field holding three spaces therefore counts as the default address.
std::string ShareAccountControls::shownBase() const
{
    const std::string typed = trimmed(baseURL().toStdString());
    return typed.empty() ? ShareDefaults::defaultBase() : typed;
}

void ShareAccountControls::checkSavedLogin()
{
    // Captures copies and not `this`, because the bar may be destroyed while the check runs. The
    // file manager and the executor are held as raw pointers and must outlive the task; the shared
    // pointer keeps the notification centre alive.
    m_services.background->launch([paths = m_options.paths, files = m_services.fileManager,
                                      makeTransport = m_services.makeTransport, executor = m_services.mainExecutor,
                                      notifications = m_services.notifications] {
        // The transport is made inside the task, so it is created, used and released there and not
        // shared with the main thread.
        const std::shared_ptr<ShareTransport> transport = makeTransport();
        if (ShareDesk::reconcileSavedLogin(paths, *transport, *files) || !notifications)
            return;
        // The observers touch widgets, so the post has to hop to the main thread.
        executor->post([notifications] { notifications->post(std::string(ShareConstants::accountNotification)); });
    });
}

// Reads the members and the address field and no files, so it is cheap enough to run on each
// keystroke.
void ShareAccountControls::apply()
{
    // Exactly one of the two row groups is switched on at a time.
    m_signedInRows->setVisible(m_signedIn);
    m_signedOutRows->setVisible(!m_signedIn);
    // A session without a known account name still reads "Signed in" instead of ending in a bare
    // "as".
    m_accountText->setText(m_account.isEmpty() ? QStringLiteral("Signed in") : QString("Signed in as ").append(m_account));
    m_uploadSwitch->setOn(m_autoUpload);
    const std::string base = shownBase();
    m_signIn->setEnabled(ShareDesk::signInReady(base));
    m_signIn->setToolTip(saidText(ShareDesk::signInHelp(base)));
}

} // namespace ostrel
