/*
 * Lays the pane out once, then redraws its permission rows from what the newest background read
 * returned. currentPermissions starts a read, whose result is posted to the main executor and
 * lands in setRows; that stores it and rebuilds the rows, the restart notice and the footer from
 * it. Clicks work on the stored rows: they show help text under the group or start another read,
 * and never write a state themselves. A timer starts further reads while the desktop has not
 * answered or once the hot-key limit differs from the one drawn.
 */
#include "Pages/Settings/SettingsGeneralPane.hpp"

#include "App/GlobalShortcuts.hpp"
#include "App/PermissionGrant.hpp"
#include "App/PermissionProbe.hpp"
#include "App/SettingsDesk.hpp"
#include "Capture/SourceBoard.hpp"
#include "Kit/AmberNotice.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/LayoutClearing.hpp"
#include "Kit/Paper.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Kit/StatusDisplays.hpp"
#include "Pages/ActiveWindowTimer.hpp"
#include "Pages/Live/ChatAssistantSettings.hpp"
#include "Pages/PageText.hpp"
#include "Pages/Settings/VirtualCameraSettingsSection.hpp"
#include "Pages/Settings/SettingsUpdates.hpp"
#include "Controllers/CatalogController.hpp"
#include "Controllers/VirtualCameraController.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/MainExecutor.hpp"
#include "VirtualCamera/VirtualCameraFeed.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace ostrel {

namespace {

OutlineButtonStyle outline()
{
    return OutlineButtonStyle {28, 7, 12, ZephylTheme::Weight::medium, 12};
}

// There is no default label, so a compiler that checks enum switches can point at a mark added
// later. The return after the switch covers a value outside the listed marks.
QColor markColor(ConsentMark mark)
{
    switch (mark) {
    case ConsentMark::granted:
        return ZephylTheme::signal();
    case ConsentMark::denied:
    case ConsentMark::restricted:
        return Paper::danger();
    case ConsentMark::notDetermined:
        return ZephylTheme::amber();
    case ConsentMark::unsupported:
        return ZephylTheme::muted();
    }
    return ZephylTheme::muted();
}

// Unsupported is left out along with granted, so grantFirst passes over such a row instead of
// stopping at one for which grant could only read again.
bool needsGrant(ConsentMark mark)
{
    return mark == ConsentMark::denied || mark == ConsentMark::restricted || mark == ConsentMark::notDetermined;
}

} // namespace

// The generation counter sits on the heap under a shared_ptr so that a read in flight can hold a
// weak_ptr to it and learn that the pane is gone without touching the pane.
SettingsGeneralPane::SettingsGeneralPane(SettingsPaneContext& context, UpdateSession& updates, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_generation(std::make_shared<std::uint64_t>(0))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::page);

    m_notice = new AmberNotice("exclamationmark.circle", "A restart is needed", pageText(PermissionGrant::relaunchNote),
        pageText(PermissionGrant::grantButton), {}, false, this);
    m_notice->setObjectName("settingsPermissions-restart");
    connect(m_notice, &AmberNotice::actionClicked, this, &SettingsGeneralPane::grantFirst);
    m_notice->hide();
    column->addWidget(m_notice);

    auto* permissions = new QWidget(this);
    auto* permissionStack = new QVBoxLayout(permissions);
    permissionStack->setContentsMargins(0, 0, 0, 0);
    permissionStack->setSpacing(Space::mediumWide);
    m_group = new SettingsGroup("Permissions", permissions);
    // The rows get a holder of their own, so setRows can clear this layout and leave the group
    // itself alone.
    m_rowsHolder = new QWidget(m_group);
    m_rowsLayout = new QVBoxLayout(m_rowsHolder);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    m_group->addRow(m_rowsHolder);
    permissionStack->addWidget(m_group);
    m_help = SettingsPaneKit::text({}, 12, ZephylTheme::muted(), permissions);
    m_help->setObjectName("settingsPermissions-help");
    m_help->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_help->hide();
    permissionStack->addWidget(m_help);
    auto* footer = new QHBoxLayout;
    footer->setSpacing(Space::mediumWide);
    m_footer = new KitButton(pageText(PermissionGrant::checkAgain), outline(), permissions);
    m_footer->setObjectName("settingsPermissions-footer");
    // What the click does is decided when it happens, from the rows then stored, so the connection
    // made here stays right when setRows changes the button's title.
    connect(m_footer, &KitButton::clicked, this, [this] {
        if (PermissionGrant::needsGrant(m_reading.rows))
            grantFirst();
        else
            currentPermissions();
    });
    footer->addWidget(m_footer, 0, Qt::AlignVCenter);
    m_footerNote = SettingsPaneKit::text(saidText(PermissionGrant::unchangedNote), 12, ZephylTheme::faint(), permissions);
    m_footerNote->setObjectName("settingsPermissions-note");
    footer->addWidget(m_footerNote, 1, Qt::AlignVCenter);
    permissionStack->addLayout(footer);
    column->addWidget(permissions);

    auto* updatesGroup = new SettingsGroup("Updates", this);
    m_updates = new SettingsUpdates(updates, updatesGroup);
    updatesGroup->addRow(m_updates);
    column->addWidget(updatesGroup);

    if (VirtualCameraSettings* camera = m_context.studio.virtualCamera.settings()) {
        VirtualCameraController* delivery = &m_context.studio.virtualCamera;
        // The feed is looked up again on each call instead of being kept, since it may be null or
        // replaced between calls; a null feed gives an empty string. The controller is held by
        // plain pointer and must outlive the section.
        column->addWidget(new VirtualCameraSettingsSection(m_context.studio.virtualCamera, *camera, [delivery] {
            const std::shared_ptr<VirtualCameraFeed>& feed = delivery->feed();
            return feed ? feed->failure() : std::string();
        }, this));
    }
    column->addWidget(new ChatAssistantSettings(SourceBoard::defaultHome(), this));
    // An empty reading passes through setRows in full, because its shortcut needs rows already
    // drawn. That sets the footer's texts and hides the group until the first read arrives, so the
    // widgets used there must exist by now.
    setRows({});
    // The desktop answers in its own time, on the portal's thread: the rows follow within a second.
    new ActiveWindowTimer(*this, 500, [this] { followDesktop(); });
}

// The limit is compared with the one the rows were drawn with, so a change keeps counting as new
// until setRows has stored it. With neither condition true, a tick costs one lookup and no read.
void SettingsGeneralPane::followDesktop()
{
    if (m_reading.desktopDetail || hotKeyLimit() != m_shownLimit)
        currentPermissions();
}

SettingsGeneralPane::~SettingsGeneralPane() = default;

// isHidden looks at the label's own hide flag, so the text is still returned when the label was
// shown but the pane around it is not on screen.
QString SettingsGeneralPane::help() const
{
    return m_help->isHidden() ? QString() : m_help->text();
}

void SettingsGeneralPane::setPrefs(const UpdatePrefs& prefs)
{
    m_updates->setPrefs(prefs);
}

// Each call takes the next number and thereby outdates earlier reads. If two calls take 1 and 2
// and the first finishes last, its 1 no longer matches the counter's 2 and its rows are dropped.
void SettingsGeneralPane::currentPermissions()
{
    const std::uint64_t generation = ++*m_generation;
    const std::weak_ptr<std::uint64_t> current = m_generation;
    Permissions* permissions = &m_context.permissions;
    MainExecutor* main = &m_context.main;
    // The limit is looked up here, before the launch, so the background task gets a plain bool and
    // does not reach into the studio's controllers.
    const bool hotKeysLimited = hotKeyLimit().has_value();
    // Permissions and the executor are captured as pointers of their own, not through m_context,
    // so the task can finish after the pane is gone. The pane pointer is used only once the token
    // has been locked.
    m_context.background.launch([permissions, main, current, generation, hotKeysLimited, pane = this] {
        PermissionReading reading = PermissionProbe::read(*permissions, hotKeysLimited);
        main->post([current, generation, pane, reading = std::move(reading)]() mutable {
            // The token lives as long as the pane, and this runs on the pane's thread.
            const std::shared_ptr<std::uint64_t> alive = current.lock();
            if (alive && *alive == generation)
                pane->setRows(std::move(reading));
        });
    });
}

void SettingsGeneralPane::setRows(PermissionReading reading)
{
    // The limit is taken afresh at drawing time, as it may have changed since the read began. It
    // takes part in the comparison below because a new limit alters the input row's detail even
    // when the reading is equal.
    const std::optional<std::string> limit = hotKeyLimit();
    // A read again while the desktop keeps silent finds the same rows: they stay as drawn.
    if (reading == m_reading && limit == m_shownLimit && !m_reading.rows.empty())
        return;
    // This is stored before anything is drawn: the code below reads m_reading, and the loop's row
    // references point into it.
    m_reading = std::move(reading);
    m_shownLimit = limit;
    m_notice->setVisible(PermissionGrant::needsRelaunch(m_reading.rows));
    m_footer->setText(pageText(PermissionGrant::footerTitle(m_reading.rows)));
    m_footerNote->setText(saidText(PermissionGrant::footer(m_reading.rows)));
    m_footer->updateGeometry();
    clearLayout(*m_rowsLayout);
    for (std::size_t index = 0; index < m_reading.rows.size(); ++index) {
        const PermissionRow& row = m_reading.rows[index];
        auto* trailing = new QWidget;
        auto* items = new QHBoxLayout(trailing);
        items->setContentsMargins(0, 0, 0, 0);
        items->setSpacing(Space::regular);
        const QString state = pageText(ConsentMarks::title(row.state));
        auto* status = new StatusLabel(state, markColor(row.state), trailing);
        status->setObjectName(QString("settingsPermission-state-").append(pageText(row.id)));
        status->setAccessibleName(pageText(row.label).append(' ').append(state));
        items->addWidget(status, 0, Qt::AlignVCenter);
        // Nothing can be allowed of a desktop that does not answer: it asks the person itself once
        // it does.
        const bool desktops = row.id == "screen" || row.id == "input";
        const std::optional<std::string> title = desktops && m_reading.desktopDetail
            ? std::nullopt
            : PermissionGrant::buttonTitle(PermissionGrant::action(row.id, row.state));
        if (title) {
            auto* button = new KitButton(pageText(*title), outline(), trailing);
            button->setObjectName(QString("settingsPermission-grant-").append(pageText(row.id)));
            button->setAccessibleName(pageText(*title).append(' ').append(pageText(row.label)));
            // The id is copied into the handler, because row refers into m_reading, which the next
            // setRows replaces.
            connect(button, &KitButton::clicked, this, [this, id = row.id] { grant(id); });
            items->addWidget(button, 0, Qt::AlignVCenter);
        }
        // Where the hot keys cannot reach the studio, clicks cannot be recorded or the desktop that
        // decides a row does not answer, the row says why in place of its detail.
        const std::string detail = row.id == "input" && limit ? *limit
            : row.id == "input" && m_reading.keysDetail            ? *m_reading.keysDetail
            : row.id == "accessibility" && m_reading.clicksDetail ? *m_reading.clicksDetail
            : desktops && m_reading.desktopDetail                 ? *m_reading.desktopDetail
                                                                   : SettingsDesk::permissionDetail(row.id);
        // The flag is true for each row but the last: with five rows, indexes 0 to 3 pass true and
        // index 4 passes false.
        auto* made = new SettingsRow(pageText(row.label), pageText(detail), 56, index + 1 < m_reading.rows.size(),
            trailing, m_rowsHolder);
        made->setObjectName(QString("settingsPermission-").append(pageText(row.id)));
        m_rowsLayout->addWidget(made);
    }
    m_group->setVisible(!m_reading.rows.empty());
}

// No value means either that the catalog has no hot keys object or that the object reports no
// limit; callers treat the two alike.
std::optional<std::string> SettingsGeneralPane::hotKeyLimit() const
{
    const GlobalShortcuts* hotKeys = m_context.studio.catalog.hotKeys();
    return hotKeys ? hotKeys->limit() : std::nullopt;
}

void SettingsGeneralPane::grant(const std::string& id)
{
    const std::vector<PermissionRow>& rows = m_reading.rows;
    // The row is looked up in the reading on show, so the choice below follows the state the
    // person saw. An id with no row does nothing.
    const auto row = std::find_if(rows.begin(), rows.end(), [&id](const PermissionRow& each) { return each.id == id; });
    if (row == rows.end())
        return;
    switch (row->state) {
    case ConsentMark::denied:
    case ConsentMark::restricted:
        openSettings(id);
        return;
    case ConsentMark::notDetermined:
        // Nothing on Linux can ask: the states are read again, and where the system's answer would
        // send the person on, they are told what to change.
        currentPermissions();
        // row and id are used after the call above, so this relies on the new reading arriving
        // through a later posted call and not replacing m_reading within it.
        if (PermissionGrant::action(id, row->state).kind == PermissionGrant::Action::Kind::promptThenSettings)
            openSettings(id);
        return;
    case ConsentMark::granted:
    case ConsentMark::unsupported:
        currentPermissions();
        return;
    }
}

void SettingsGeneralPane::grantFirst()
{
    const std::vector<PermissionRow>& rows = m_reading.rows;
    // Row order decides. With granted, denied and notDetermined in that order, the second row is
    // taken and its help shown. With no such row, or no rows at all, the click becomes a plain
    // read.
    const auto first = std::find_if(rows.begin(), rows.end(), [](const PermissionRow& row) { return needsGrant(row.state); });
    if (first == rows.end()) {
        currentPermissions();
        return;
    }
    grant(first->id);
}

// Once shown, the help stays under the group until a call for another row replaces its text; a new
// reading does not hide it.
void SettingsGeneralPane::openSettings(const std::string& id)
{
    m_help->setText(pageText(SettingsDesk::permissionHelp(id)));
    m_help->show();
}

} // namespace ostrel
