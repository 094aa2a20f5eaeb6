#include "Controllers/StudioMenuCommands.hpp"

#include "Controllers/StudioMenu.hpp"
#include "App/PlatformWords.hpp"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <exception>

namespace ostrel {

namespace {

const AppMenuGroup* group(const std::vector<AppMenuGroup>& groups, std::string_view id)
{
    for (const AppMenuGroup& entry : groups) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

// Menu texts take '&' as the mark of a mnemonic.
QString menuText(const QString& text)
{
    QString escaped = text;
    return escaped.replace('&', "&&");
}

bool canBeShortcut(const MenuKey& key)
{
    return key.command || key.option || key.control;
}

} // namespace

StudioMenuCommands::StudioMenuCommands(StudioMenu& menu, QMenuBar& bar)
    : QObject(&bar)
    , m_menu(&menu)
{
    for (std::size_t index = 0; index < groupIDs.size(); ++index)
        m_menus.push_back(bar.addMenu(QString()));
    // Rebuilt after the change has run its course: the action that caused it may still be emitting.
    connect(&menu, &StudioMenu::changed, this, &StudioMenuCommands::rebuildLater);
    rebuild();
}

QString StudioMenuCommands::title(const std::vector<AppMenuGroup>& groups, std::string_view id)
{
    if (const AppMenuGroup* found = group(groups, id))
        return QString::fromStdString(found->label);
    return QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size()));
}

QString StudioMenuCommands::itemTitle(const AppMenuItem& item)
{
    // Labels can carry a device's status as the studio words it ("… until macOS allows this app.").
    QString text = QString::fromStdString(PlatformWords::said(item.label));
    if (item.current)
        text += QStringLiteral(" \u2713");
    // After a tab the menu draws the key in its shortcut column, as it draws a shortcut's, without
    // making it one: the page's own key handling answers these keys.
    if (item.key && !canBeShortcut(*item.key))
        text += QLatin1Char('\t') + QString::fromStdString(PlatformWords::keys(*item.key));
    return text;
}

QKeySequence StudioMenuCommands::shortcut(const std::optional<MenuKey>& key)
{
    if (!key || !canBeShortcut(*key) || key->character.empty())
        return {};
    // Command is Ctrl, Control is Super (Meta), Option is Alt.
    QString text;
    if (key->command)
        text += "Ctrl+";
    if (key->control)
        text += "Meta+";
    if (key->option)
        text += "Alt+";
    if (key->shift)
        text += "Shift+";
    text += QString::fromStdString(key->character).toUpper();
    return QKeySequence::fromString(text, QKeySequence::PortableText);
}

void StudioMenuCommands::rebuildLater()
{
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    QMetaObject::invokeMethod(this, [this] {
        m_rebuildQueued = false;
        rebuild();
    }, Qt::QueuedConnection);
}

void StudioMenuCommands::rebuild()
{
    if (!m_menu)
        return;
    std::vector<AppMenuGroup> groups = AppMenu::groups(m_menu->snapshot());
    if (groups == m_groups)
        return;
    for (std::size_t index = 0; index < groupIDs.size(); ++index) {
        const std::string_view id = groupIDs[index];
        const AppMenuGroup* now = group(groups, id);
        const AppMenuGroup* before = group(m_groups, id);
        if (now && before && *now == *before)
            continue;
        QMenu* shown = m_menus[index];
        shown->setTitle(menuText(title(groups, id)));
        shown->clear();
        if (!now)
            continue;
        for (const AppMenuItem& item : now->items) {
            QAction* action = shown->addAction(menuText(itemTitle(item)));
            action->setObjectName(QString::fromStdString(item.id));
            action->setEnabled(item.enabled);
            action->setShortcut(shortcut(item.key));
            // A shortcut belongs to its own window, so two open windows never fight over one chord.
            action->setShortcutContext(Qt::WindowShortcut);
            connect(action, &QAction::triggered, this, [this, id = item.id] {
                if (!m_menu)
                    return;
                try {
                    m_menu->perform(id, LiveProgram::ExplicitStop::menu);
                } catch (const std::exception&) {
                    // Commands report through the controller's notes; nothing is left to say.
                }
            });
        }
    }
    m_groups = std::move(groups);
}

} // namespace ostrel
