// What the settings panes share: the services they reach (the studio controller, the stores'
// file manager and keychain, the background runner and main loop, the folder chooser, the browser
// and the share kit), the recording note that the recording and cloud panes both show, and the
// few row builders they all use (a label, the paper field of a settings row, the field row).
// Paths are built afresh from the data home for every store call. Main thread; nothing throws.
#pragma once

#include "Home/LegacyPaths.hpp"
#include "Kit/ShareKitServices.hpp"
#include "Speech/ParakeetHub.hpp"

#include <QColor>
#include <QString>

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QWidget;

namespace ostrel {

class BackgroundTasks;
class CaptureController;
class CatalogController;
class FileManager;
class KitField;
class Keychain;
class MainExecutor;
class NotificationCenter;
class Permissions;
class SettingsRow;
class SpeechDownloads;
class StudioChanges;
class VirtualCameraController;

// A modal folder chooser: none when the person cancels. `prompt` is the confirm button's title.
using FolderChooser = std::function<std::optional<std::filesystem::path>(const QString& prompt, bool canCreate)>;

// What the panes reach of the studio: the quick count-down switch, the virtual camera, the catalog
// that is read again once a shortcut or the folder is stored, and the cue told of a stored setting.
struct SettingsStudio {
    CaptureController& captures;
    VirtualCameraController& virtualCamera;
    CatalogController& catalog;
    StudioChanges& changes;
};

struct SettingsPaneContext {
    SettingsStudio studio;
    FileManager& fileManager;
    Keychain& keychain;
    Permissions& permissions;
    BackgroundTasks& background;
    MainExecutor& main;
    FolderChooser chooseFolder;
    std::function<void(const std::string& url)> openURL;
    // Shows a folder in the file manager.
    std::function<void(const std::filesystem::path& folder)> reveal;
    ShareKitServices share;
    SpeechDownloads& downloads;
    std::function<ParakeetHub()> hub;

    // The data home as it is now.
    [[nodiscard]] static LegacyPaths paths();
};

// The one note line under the recording and the cloud panes: both show what either last said.
class SettingsSharedNote {
public:
    // `done` tells what was done from a refusal, which is drawn in amber.
    void set(const QString& text, bool done = false);
    [[nodiscard]] const QString& text() const { return m_text; }
    // `show` runs now and on every change.
    void follow(std::function<void(const QString& text, bool done)> show);

private:
    QString m_text;
    bool m_done = false;
    std::vector<std::function<void(const QString&, bool)>> m_shows;
};

namespace SettingsPaneKit {

[[nodiscard]] QLabel* text(const QString& content, double size, const QColor& color, QWidget* parent);
// The paper field of a settings row: `width` x 28 pt, 12 pt (monospaced) or 13 pt text.
[[nodiscard]] KitField* field(const QString& placeholder, bool mono, int width, QWidget* parent);
// A 52 pt row with a divider holding a 320 pt monospaced field; `label` names the field.
[[nodiscard]] SettingsRow* fieldRow(const QString& title, KitField*& field, const QString& label, bool divider,
    QWidget* parent);
// The error's own sentence for a UserError, else the system's description.
[[nodiscard]] QString sentence(const std::exception& error);

} // namespace SettingsPaneKit
} // namespace ostrel
