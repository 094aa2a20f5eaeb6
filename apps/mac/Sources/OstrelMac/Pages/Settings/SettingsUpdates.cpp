/*
 * Builds a status row with two buttons and a column of text lines, then rewrites them in refresh,
 * which runs at construction, on new preferences and on each change the session signals. The
 * buttons only call the session, whose change signal brings the result back here. The session is
 * held by a guarded pointer, so the section can outlast it: clicks then do nothing and the last
 * text stays.
 */
#include "Pages/Settings/SettingsUpdates.hpp"

#include "Pages/PageText.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/Paper.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Update/UpdateDesk.hpp"
#include "UpdateSession.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr const char* buttonsExplained = "Check now reads the feed. Install update downloads the signed archive, checks "
                                         "the signature and the hash, replaces the app in Applications, and relaunches.";

QLabel* line(const QColor& color, QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFont(ZephylTheme::font(12));
    label->setWordWrap(true);
    // Release notes and error text arrive from outside, so they are shown as written; Qt's
    // automatic format would render text that looks like HTML.
    label->setTextFormat(Qt::PlainText);
    QPalette ink = label->palette();
    ink.setColor(QPalette::WindowText, color);
    label->setPalette(ink);
    return label;
}

} // namespace

SettingsUpdates::SettingsUpdates(UpdateSession& updates, QWidget* parent)
    : QWidget(parent)
    , m_updates(&updates)
    , m_install(new KitButton("Install update",
          FillButtonStyle {ZephylTheme::signal(), ZephylTheme::onSignal(), 28, 7, 12, ZephylTheme::Weight::semibold, 12}))
    , m_check(new KitButton("Check now", OutlineButtonStyle {28, 7, 12, ZephylTheme::Weight::medium, 12}))
{
    setObjectName("settingsUpdates");
    auto* buttons = new QWidget;
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(Space::regular);
    m_install->setObjectName("settingsUpdates-install");
    m_install->setAccessibleName("Install update");
    m_install->setToolTip(saidText(UpdateDesk::installHelp));
    m_check->setObjectName("settingsUpdates-check");
    m_check->setAccessibleName("Check for updates");
    // Both buttons were made without a parent; adding them to this layout makes `buttons` own
    // them.
    buttonRow->addWidget(m_install, 0, Qt::AlignVCenter);
    buttonRow->addWidget(m_check, 0, Qt::AlignVCenter);
    const QString installed = QString::fromStdString(updates.settings().installedVersion);
    // The blank title is filled by refresh. The installed version passed with it is read once and
    // stays for the section's life, whereas the status line reads it again on each refresh.
    m_row = new SettingsRow(" ", QString("Installed ").append(installed), 64, true, buttons, this);
    m_row->setObjectName("settingsUpdates-status");
    m_row->setAccessibleName("Update status");
    // Found by object name inside the row, so it is null if the row has no such label; refresh
    // checks for that.
    m_status = m_row->findChild<QLabel*>("settingsRowTitle");

    auto* lines = new QWidget(this);
    auto* column = new QVBoxLayout(lines);
    column->setContentsMargins(Space::largeWide, Space::largeWide, Space::largeWide, Space::largeWide);
    column->setSpacing(Space::small);
    m_installLine = line(ZephylTheme::text(), lines, "settingsUpdates-progress");
    m_installLine->setFont(ZephylTheme::monoFont(12));
    m_installLine->setAccessibleName("Update progress");
    m_notes = line(ZephylTheme::muted(), lines, "settingsUpdates-notes");
    m_prefsLine = line(ZephylTheme::faint(), lines, "settingsUpdates-prefs");
    QLabel* fixed = line(ZephylTheme::faint(), lines, "settingsUpdates-explained");
    fixed->setText(saidText(buttonsExplained));
    for (QLabel* label : {m_installLine, m_notes, m_prefsLine, fixed})
        column->addWidget(label);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(m_row);
    stack->addWidget(lines);

    connect(m_install, &KitButton::clicked, this, [this] {
        if (m_updates)
            m_updates->install();
    });
    connect(m_check, &KitButton::clicked, this, [this] {
        if (m_updates)
            m_updates->check();
    });
    connect(&updates, &UpdateSession::changed, this, &SettingsUpdates::refresh);
    refresh();
}

// Keeps a copy because refresh rewrites the preferences line each time, also when only the session
// changed.
void SettingsUpdates::setPrefs(const UpdatePrefs& prefs)
{
    m_prefs = prefs;
    refresh();
}

void SettingsUpdates::refresh()
{
    if (!m_updates)
        return;
    const UpdateSession& session = *m_updates;
    const std::optional<UpdateReport>& report = session.report();
    const QString status = QString::fromStdString(UpdateDesk::statusLine(report, session.settings().installedVersion,
        session.checking() ? "checking" : ""));
    if (m_status)
        m_status->setText(status);
    m_row->setToolTip(status);
    const bool busy = session.busy();
    // Being available is not enough: a report with an empty artifactURL leaves nothing to
    // download, so its status shows without the button.
    m_install->setVisible(report && report->status == "available" && !report->artifactURL.empty());
    m_install->setEnabled(!busy);
    // checking() alone disables this button but not Install; busy() disables both.
    m_check->setEnabled(!session.checking() && !busy);
    m_check->setToolTip(saidText(session.checking() ? UpdateDesk::busyHelp : UpdateDesk::checkHelp));

    // An empty result means there is nothing to tell about an install, and the label is then
    // hidden.
    const std::string install =
        UpdateDesk::installLine(session.phase(), session.received(), session.total(), session.installError());
    m_installLine->setText(saidText(install));
    m_installLine->setVisible(!install.empty());
    // The colour is set on each pass, not just on failure, so a line that took the danger colour
    // goes back to the normal one once the phase is no longer "failed".
    QPalette ink = m_installLine->palette();
    ink.setColor(QPalette::WindowText, session.phase() == "failed" ? Paper::danger() : ZephylTheme::text());
    m_installLine->setPalette(ink);
    const bool notes = report && !report->notes.empty();
    m_notes->setText(notes ? QString::fromStdString(report->notes) : QString());
    m_notes->setVisible(notes);
    m_prefsLine->setText(QString::fromStdString(UpdateDesk::prefsLine(m_prefs)));
}

} // namespace ostrel
