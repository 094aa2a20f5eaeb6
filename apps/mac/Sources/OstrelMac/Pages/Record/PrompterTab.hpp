// The record page's prompter tab: the current project's script and its settings, read-only, and
// the two prompter actions, open and pause or resume. The script shows as at most 14 wrapped
// lines, so a long paragraph keeps the rows and buttons in view. The script is written in the prompter window.
// Under the buttons, the prompter's last failure, and the file of a script the last quit could not
// save with the choice to save it into the current project or dismiss it.
// Redraws when the controller changes. Main thread.
#pragma once

#include <QPointer>
#include <QWidget>

namespace ostrel {

class KitButton;
class LimitedText;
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
    [[nodiscard]] LimitedText* script() const { return m_script; }
    [[nodiscard]] LimitedText* leftoverNote() const { return m_leftoverNote; }
    [[nodiscard]] KitButton* saveLeftoverButton() const { return m_saveLeftover; }
    [[nodiscard]] KitButton* dismissLeftoverButton() const { return m_dismissLeftover; }

private:
    QPointer<PrompterController> m_prompter;
    LimitedText* m_script;
    RowValue* m_speed;
    RowValue* m_size;
    RowValue* m_mirror;
    KitButton* m_open;
    KitButton* m_pause;
    // The prompter's last failure (a pause or a save that the catalog refused), under the buttons.
    NoteLine* m_note;
    QWidget* m_leftover;
    LimitedText* m_leftoverNote;
    KitButton* m_saveLeftover;
    KitButton* m_dismissLeftover;
};

} // namespace ostrel
