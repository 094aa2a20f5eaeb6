// The record page's prompter tab: the current project's script and its settings, read-only, and
// the two prompter actions, open and pause or resume. The script is written in the prompter window.
// Redraws when the controller changes. Main thread.
#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;

namespace ostrel {

class KitButton;
class NoteLine;
class RowValue;
class PrompterController;

class PrompterTab final : public QWidget {
    Q_OBJECT
public:
    explicit PrompterTab(PrompterController& prompter, QWidget* parent = nullptr);
    void refresh();
    [[nodiscard]] KitButton* openButton() const { return m_open; }
    [[nodiscard]] KitButton* pauseButton() const { return m_pause; }
    [[nodiscard]] QString scriptText() const;

private:
    QPointer<PrompterController> m_prompter;
    QLabel* m_script;
    RowValue* m_speed;
    RowValue* m_size;
    RowValue* m_mirror;
    KitButton* m_open;
    KitButton* m_pause;
    // The prompter's last failure (a pause or a save that the catalog refused), under the buttons.
    NoteLine* m_note;
};

} // namespace ostrel
