/*
 * Draws the update session's state and turns the user's actions into calls of its check() and
 * install(). Results come back by one path: the session emits changed, and refresh() works out the
 * texts and visibilities again from the session alone, so nothing depends on what was shown
 * before. Showing the window, Check Again and the notification all end in check(), which the
 * session ignores while a check or an install runs. The session is held by reference and must
 * outlive the window.
 */
#include "UpdateCheckWindow.hpp"

#include "App/PlatformWords.hpp"
#include "Kit/BusyIndicator.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/Paper.hpp"
#include "Support/NotificationCenter.hpp"
#include "Update/UpdateDesk.hpp"
#include "UpdateSession.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace ostrel {

namespace {

// Also the width at which refresh() asks the layout how tall the wrapped texts are; if the two
// differed, text would be cut off or leave a gap.
constexpr int windowWidth = 440;
constexpr int margin = 24;

QLabel* textLine(const char* name, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFont(font);
    label->setWordWrap(true);
    // Notes and errors come from the report, so they are shown literally; Qt's default format
    // would render text that looks like HTML as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

void setColor(QLabel& label, const QColor& color)
{
    // Edits a copy of the palette and sets it back, so the label's other colour roles keep their
    // values.
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, color);
    label.setPalette(palette);
}

QString qt(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

UpdateCheckWindow::UpdateCheckWindow(UpdateSession& updates, std::shared_ptr<NotificationCenter> notifications,
    QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_updates(updates)
    , m_notifications(std::move(notifications))
{
    setObjectName(identifier);
    setWindowTitle("Software Update");
    setFixedWidth(windowWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(16);

    auto* statusRow = new QWidget(this);
    statusRow->setObjectName("updateStatusRow");
    statusRow->setAccessibleName("Update status");
    auto* row = new QHBoxLayout(statusRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_spinner = new BusyIndicator(16, statusRow);
    m_spinner->setObjectName("updateSpinner");
    m_status = textLine("updateStatus", ZephylTheme::font(13, ZephylTheme::Weight::semibold), statusRow);
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    row->addWidget(m_status, 1, Qt::AlignVCenter);
    column->addWidget(statusRow);

    m_notes = textLine("updateNotes", ZephylTheme::font(13), this);
    m_notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setColor(*m_notes, ZephylTheme::muted());
    column->addWidget(m_notes);

    m_progress = textLine("updateProgress", ZephylTheme::font(13), this);
    m_progress->setAccessibleName("Update progress");
    column->addWidget(m_progress);

    m_checkError = textLine("updateCheckError", ZephylTheme::font(13), this);
    setColor(*m_checkError, Paper::danger());
    column->addWidget(m_checkError);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(1);
    m_install = new KitButton("Install and Relaunch", FillButtonStyle::signal(), this);
    m_install->setObjectName("installAndRelaunch");
    m_checkAgain = new KitButton("Check Again", OutlineButtonStyle {}, this);
    m_checkAgain->setObjectName("checkAgain");
    buttons->addWidget(m_install);
    buttons->addWidget(m_checkAgain);
    column->addLayout(buttons);

    connect(m_install, &KitButton::clicked, this, [this] { m_updates.install(); });
    connect(m_checkAgain, &KitButton::clicked, this, [this] { m_updates.check(); });
    connect(&m_updates, &UpdateSession::changed, this, &UpdateCheckWindow::refresh);
    if (m_notifications) {
        // The observer captures this window, so its number is kept for the destructor. Without a
        // notification center the window still checks when shown.
        m_observer = m_notifications->addObserver(checkForUpdatesName, [this](const Notification&) { m_updates.check(); });
    }
    refresh();
}

UpdateCheckWindow::~UpdateCheckWindow()
{
    // The center is shared and can outlive the window; an observer left in it would call into a
    // destroyed object.
    if (m_notifications)
        m_notifications->removeObserver(m_observer);
}

void UpdateCheckWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_updates.check();
}

void UpdateCheckWindow::keyPressEvent(QKeyEvent* event)
{
    // Key_Enter is the keypad's key. The press is taken only while the install button is visible
    // and enabled, and goes through click(), so it does exactly what the mouse does.
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (isReturn && m_install->isVisible() && m_install->isEnabled()) {
        m_install->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void UpdateCheckWindow::refresh()
{
    const auto& report = m_updates.report();
    const bool checking = m_updates.checking();
    const bool busy = m_updates.busy();
    const bool available = report && report->status == "available";
    // An available update that names no archive still shows its notes, but gets no install button;
    // install() would refuse it too.
    const bool installable = available && !report->artifactURL.empty();

    m_spinner->setVisible(checking || busy);
    const std::string status = UpdateDesk::statusLine(report, m_updates.settings().installedVersion, checking ? "checking" : "");
    m_status->setText(qt(status));

    m_notes->setVisible(available && !report->notes.empty());
    m_notes->setText(available ? qt(report->notes) : QString());

    const std::string progress
        = UpdateDesk::installLine(m_updates.phase(), m_updates.received(), m_updates.total(), m_updates.installError());
    m_progress->setVisible(!progress.empty());
    m_progress->setText(qt(PlatformWords::said(progress)));
    setColor(*m_progress, m_updates.phase() == "failed" ? Paper::danger() : ZephylTheme::text());

    // The cause under the status, unless the status already says it.
    const bool showError = report && !report->error.empty() && report->error != status && m_updates.installError().empty();
    // An install error was already handed to the progress line above, so the check's error gives
    // way to it.
    m_checkError->setVisible(showError);
    m_checkError->setText(showError ? qt(report->error) : QString());

    m_install->setVisible(installable);
    // The report stays "available" during an install, so the button remains in sight but disabled.
    // After "failed", which is not a busy phase, it can be pressed again to retry.
    m_install->setEnabled(!busy);
    const bool settled = report && (report->status == "up-to-date" || report->status == "newer");
    // Offered before any report has come and after a check that ended without an answer to act on.
    // With "up-to-date" or "newer" both buttons are hidden.
    m_checkAgain->setVisible(!installable && !checking && !busy && !settled);

    // The window's height follows its content; its width stays fixed.
    if (QLayout* column = layout())
        setFixedHeight(column->hasHeightForWidth() ? column->totalHeightForWidth(windowWidth) : column->totalSizeHint().height());
}

} // namespace ostrel
