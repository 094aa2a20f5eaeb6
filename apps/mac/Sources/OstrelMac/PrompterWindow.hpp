// The prompter window's content: the current project's script in the prompter's size, colour and
// alignment. When shown it loads the script and hands its X window id to the controller, which
// keeps it out of every window's capture; when it closes it withdraws the id and tells the
// controller it is closed. Main thread.
#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;

namespace ostrel {

class StudioMenu;

class PrompterWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* identifier = "prompter";

    explicit PrompterWindow(StudioMenu& menu, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    QPointer<StudioMenu> m_menu;
    QLabel* m_script;
};

} // namespace ostrel
