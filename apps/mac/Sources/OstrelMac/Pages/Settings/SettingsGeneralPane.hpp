// The settings page's "General" pane: the five permission rows as the platform reports them
// (with the restart notice, a button per row and the footer), then the updates section, the
// Ostrel Camera section and the chat assistant's settings.
//
// The states are read off the main thread (device nodes, the sound server, the X display); each
// read carries a generation and only the newest one is shown. Linux has no dialogue that asks for
// these rights and no settings page that grants them, so "Allow" only reads them again and "Open
// Settings" shows, under the group, what to change on this system. Where the studio's hot keys
// cannot reach it from other applications, the "Input Monitoring" row reads unsupported and says
// why in place of its detail; where clicks cannot be recorded (a Wayland desktop), the
// "Accessibility" row does the same. Main thread; nothing throws.
#pragma once

#include "App/ConsentMark.hpp"
#include "App/PermissionProbe.hpp"
#include "Pages/Settings/SettingsPaneKit.hpp"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace ostrel {

class AmberNotice;
class KitButton;
class SettingsGroup;
class SettingsUpdates;
class UpdateSession;
struct UpdatePrefs;

class SettingsGeneralPane final : public QWidget {
    Q_OBJECT
public:
    SettingsGeneralPane(SettingsPaneContext& context, UpdateSession& updates, QWidget* parent = nullptr);
    ~SettingsGeneralPane() override;

    // Reads the rows again in the background; a read that a later one overtook is dropped.
    void currentPermissions();
    void grant(const std::string& id);
    void grantFirst();
    void setPrefs(const UpdatePrefs& prefs);

    [[nodiscard]] const std::vector<PermissionRow>& permissions() const { return m_reading.rows; }
    // What "Open Settings" said, empty before.
    [[nodiscard]] QString help() const;

private:
    void setRows(PermissionReading reading);
    void openSettings(const std::string& id);
    [[nodiscard]] std::optional<std::string> hotKeyLimit() const;
    // Reads the rows again while the desktop has not answered, or once its shortcut answer changed.
    void followDesktop();

    SettingsPaneContext& m_context;
    std::shared_ptr<std::uint64_t> m_generation;
    // The rows as shown, and the hot-key limit they were shown with.
    PermissionReading m_reading;
    std::optional<std::string> m_shownLimit;
    AmberNotice* m_notice;
    SettingsGroup* m_group;
    QWidget* m_rowsHolder;
    QVBoxLayout* m_rowsLayout;
    QLabel* m_help;
    QLabel* m_footerNote = nullptr;
    KitButton* m_footer;
    SettingsUpdates* m_updates;
};

} // namespace ostrel
