// The prompter: a window that stays above the others and scrolls the current project's script at
// its reading pace, with the controls to edit the script and its look under the roll. It works on
// its own copy of the script (the draft) and saves it back through the studio controller under
// the anchor it loaded it with: steppers, pickers, the check box and the pause button save on the
// next turn of the event loop, Return in the colour field and the pause button at once, the
// script text with the next save or at close. A refused save shows the studio's sentence in the
// status line, and the drawn colour returns to the stored one while the field keeps what was
// typed.
//
// The roll repaints every 33 ms while it runs and not at all while paused or hidden; a pass runs
// on the monotonic clock from `started`, so a stalled window never slows the script. The capture
// shield hands the window's X id to the controller, which keeps it out of every studio's capture;
// until it could, the status line says so.
//
// Close, Escape, the window manager's close and the studio's dismissal all save first and then
// close: a save that fails leaves the script with the studio (PrompterController::keep), which
// says once that it was not saved and opens it again next time. The window deletes itself once
// closed, so each opening starts afresh.
//
// Main thread; nothing throws.
#pragma once

#include "CaptureShield.hpp"
#include "Library/PrompterScript.hpp"
#include "Studio/PrompterSession.hpp"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <memory>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QSpinBox;
class QTimer;

namespace ostrel {

class Clock;
class KitButton;
class KitField;
class KitToggle;
class MainTimer;
class PrompterRoll;
class PrompterController;

class PrompterWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* identifier = "prompter";
    static constexpr const char* notShielded = "The prompter is not kept out of the capture yet.";
    // While a script the last quit could not save waits in its file; the tab names the file.
    static constexpr const char* leftoverWaits
        = "A script the last quit could not save waits on the record page's Prompter tab.";

    struct Services {
        Clock* clock = nullptr;     // none: the system clock
        MainTimer* timer = nullptr; // none: the Qt main loop's
        // The window the shield works on; none: this window itself.
        ShieldWindow* shieldWindow = nullptr;
    };

    explicit PrompterWindow(PrompterController& prompter, QWidget* parent = nullptr);
    PrompterWindow(PrompterController& prompter, Services services, QWidget* parent = nullptr);
    ~PrompterWindow() override;

    [[nodiscard]] const PrompterScript& draft() const { return m_draft; }
    // The fraction of the current pass shown now, 0 to 1.
    [[nodiscard]] double progress() const;
    // The text block's top below the roll's top now (negative: above it).
    [[nodiscard]] double offset() const;
    [[nodiscard]] double textHeight() const { return m_textHeight; }
    [[nodiscard]] bool rolling() const;
    [[nodiscard]] const CaptureShield& shield() const { return m_shield; }

    // The Close button's and Escape's close: saves (or leaves the script with the studio) and closes.
    void closePrompter();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class PrompterRoll;

    void buildControls(QWidget* panel);
    void load();
    void showDraft();
    void showNote();
    void tick();
    void rollState();
    void menuChanged();

    void setSpeed(int speed);
    void hold(bool paused);
    void togglePause();
    void applyColor();
    void commitSoon();
    void commit();
    // Saves the draft, or hands it to the studio when that fails, and marks the window closed.
    void finishClose();

    [[nodiscard]] std::int64_t passSeconds(std::uint64_t speed) const;
    [[nodiscard]] double elapsed() const;
    void noteTextHeight(double height);

    QPointer<PrompterController> m_prompter;
    Clock& m_clock;
    CaptureShield m_shield;
    std::unique_ptr<ShieldWindow> m_ownWindow;
    ShieldWindow* m_shieldWindow;

    PrompterScript m_draft = PrompterScript::standard;
    QString m_note;
    std::chrono::steady_clock::time_point m_started;
    double m_held = 0;
    double m_textHeight = 0;
    PrompterSession m_session;
    bool m_closed = false;
    bool m_menuPaused = false;

    PrompterRoll* m_roll;
    QTimer* m_frames;
    QPlainTextEdit* m_script = nullptr;
    QSpinBox* m_speed = nullptr;
    QSpinBox* m_size = nullptr;
    QComboBox* m_font = nullptr;
    QComboBox* m_align = nullptr;
    KitField* m_color = nullptr;
    QSpinBox* m_margin = nullptr;
    KitToggle* m_mirror = nullptr;
    KitButton* m_pause = nullptr;
    KitButton* m_close = nullptr;
    QLabel* m_status = nullptr;
};

} // namespace ostrel
