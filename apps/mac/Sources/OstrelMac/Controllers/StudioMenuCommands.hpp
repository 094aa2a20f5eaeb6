// The seven studio menus of a main window's menu bar (Displays, Screens, Record, Presets, Layout,
// Camera, Prompter), built from the controller's snapshot through the menu model and rebuilt when
// the model's groups change. Choosing an item performs its command as a menu command. An item's key
// with Ctrl (Command), Alt (Option) or Super (Control) becomes its keyboard shortcut; any other key
// is only shown in the menu's shortcut column. Main thread; nothing throws out of an action.
#pragma once

#include "App/AppMenu.hpp"

#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>

#include <string_view>
#include <vector>

class QMenu;
class QMenuBar;

namespace ostrel {

class StudioMenu;

class StudioMenuCommands final : public QObject {
    Q_OBJECT
public:
    // The group ids of the seven menus, in menu-bar order.
    static constexpr std::array<std::string_view, 7> groupIDs {
        "displays", "screens", "record", "presets", "layouts", "camera", "prompter"};

    // Appends the seven menus to `bar`, after the menus it already holds.
    StudioMenuCommands(StudioMenu& menu, QMenuBar& bar);

    // The label of the first group with that id; the id itself when there is none.
    [[nodiscard]] static QString title(const std::vector<AppMenuGroup>& groups, std::string_view id);
    // The label, " ✓" when current, and a tab and the key's title for a key that cannot be a
    // shortcut (one without Command, Option and Control): the menu shows it in the shortcut column.
    [[nodiscard]] static QString itemTitle(const AppMenuItem& item);
    // The shortcut of a key with Command, Option or Control; empty for any other key or none.
    [[nodiscard]] static QKeySequence shortcut(const std::optional<MenuKey>& key);

    [[nodiscard]] const std::vector<QMenu*>& menus() const { return m_menus; }
    // Builds the menus from the controller's state now.
    void rebuild();

private:
    void rebuildLater();

    QPointer<StudioMenu> m_menu;
    std::vector<QMenu*> m_menus;
    std::vector<AppMenuGroup> m_groups;
    bool m_rebuildQueued = false;
};

} // namespace ostrel
