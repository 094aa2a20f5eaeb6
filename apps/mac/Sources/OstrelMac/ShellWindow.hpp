// A main window: its menu bar (the application menu with New Window, Check for Updates… and Quit,
// then the seven studio menus) and the shell view of its studio. It reports to the view when its
// content first appears, when it becomes the active window and when it closes, and deletes itself
// once closed. The window manager's title bar stays. Main thread.
#pragma once

#include <QMainWindow>

namespace ostrel {

class ShellView;
class StudioMenuCommands;
struct ShellServices;

class ShellWindow final : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize defaultSize {1440, 900};

    explicit ShellWindow(ShellServices& services, QWidget* parent = nullptr);
    // Hides the window first when it is still shown (the quit deletes the windows it has stopped).
    ~ShellWindow() override;

    [[nodiscard]] ShellView& view() const { return *m_view; }
    [[nodiscard]] StudioMenuCommands& commands() const { return *m_commands; }

signals:
    // The window has closed; it is deleted right after.
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    ShellView* m_view;
    StudioMenuCommands* m_commands;
};

} // namespace ostrel
