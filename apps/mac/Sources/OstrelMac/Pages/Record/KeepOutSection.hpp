// "Keep out of the take": private and file-manager windows dropped from the window list, the
// studio's own windows and whole applications kept out of the capture. The switches edit the
// source board; hiding this application and the hidden-apps menu also tell the preview at once.
// Where the desktop shares the screen whole (a Wayland desktop's portal), a note under the rows
// says that nothing is kept out of it: the choices stay, for the desktops that can.
// The menu is built each time it opens. Main thread.
#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class QMenu;

namespace ostrel {

class DisplayPreview;
class NoteLine;
class RowValue;
class SourceBoard;
class SwitchRow;

class KeepOutSection final : public QWidget {
    Q_OBJECT
public:
    KeepOutSection(std::shared_ptr<SourceBoard> sources, std::shared_ptr<DisplayPreview> preview,
        QWidget* parent = nullptr);
    void refresh();
    // The hidden-apps menu as it opens now.
    [[nodiscard]] QMenu* buildMenu(QWidget* parent);
    // Choosing an application in the menu.
    void toggleApp(const std::string& app);
    // The row value as shown, with its chevron.
    [[nodiscard]] QString hiddenValue() const;
    // The note on what the desktop keeps out; empty where the choices apply.
    [[nodiscard]] QString note() const;

private:
    std::shared_ptr<SourceBoard> m_sources;
    std::shared_ptr<DisplayPreview> m_preview;
    SwitchRow* m_private;
    SwitchRow* m_finder;
    SwitchRow* m_self;
    RowValue* m_hidden;
    NoteLine* m_note = nullptr;
};

} // namespace ostrel
