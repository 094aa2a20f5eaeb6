// The strip under the studio stage: the screen, camera, microphone and system-sound cards with
// their level meters, and the record control at its end. A card's click opens its picker in a
// popover built when it opens (the page supplies the picker); the system-sound card runs the
// page's action. The strip chooses and stores nothing. Its timeline redraws the meters and the
// record clock up to 30 times a second, only while the window is the key window. Main thread.
#pragma once

#include "Kit/KitSymbols.hpp"
#include "Pages/Record/RecordControl.hpp"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QGridLayout;
class QLabel;

namespace ostrel {

class ActiveWindowTimer;
class CameraMicFeed;
class DisplayPreview;
class CaptureController;
class StudioChanges;

// The five bars of a level in percent; they light from the left whatever their height.
class LevelBars final : public QWidget {
    Q_OBJECT
public:
    explicit LevelBars(QWidget* parent = nullptr);
    void setLevel(double level);
    [[nodiscard]] int litBars() const { return m_lit; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_lit = 0;
};

// The card's icon: the symbol lit on a tinted square while its input delivers.
class SourceGlyph final : public QWidget {
    Q_OBJECT
public:
    SourceGlyph(KitSymbol symbol, QWidget* parent = nullptr);
    void setState(KitSymbol symbol, bool on);
    [[nodiscard]] bool isOn() const { return m_on; }
    [[nodiscard]] KitSymbol symbol() const { return m_symbol; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KitSymbol m_symbol;
    bool m_on = false;
};

using PickerFactory = std::function<QWidget*(QWidget* parent)>;

class SourceCard final : public QAbstractButton {
    Q_OBJECT
public:
    SourceCard(KitSymbol symbol, PickerFactory picker, QWidget* parent = nullptr);
    // A name of more than one line (a sentence in place of a name) breaks between words first.
    void setState(const QString& kind, const QString& name, bool on, std::optional<double> level, int nameLines = 1);
    // Lower and without its glyph, for two rows of cards.
    void setCompact(bool compact);
    // The least width it takes in one row of cards, with its glyph, however it is placed now.
    [[nodiscard]] int rowWidth() const;
    [[nodiscard]] QString kind() const;
    [[nodiscard]] QString name() const;
    [[nodiscard]] bool isOn() const { return m_glyph->isOn(); }
    [[nodiscard]] LevelBars* bars() const { return m_bars; }
    // The open popover; none while closed.
    [[nodiscard]] QWidget* popover() const { return m_popover; }
    void togglePopover();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    PickerFactory m_picker;
    SourceGlyph* m_glyph;
    QLabel* m_kind;
    QLabel* m_name;
    LevelBars* m_bars;
    QPointer<QWidget> m_popover;
    bool m_hovering = false;
    // What the card last showed, so the strip's 30 ticks a second leave an unchanged card alone.
    struct Shown {
        QString kind;
        QString name;
        bool on = false;
        std::optional<double> level;
        int nameWidth = 0;
        int nameLines = 1;
        bool operator==(const Shown&) const = default;
    };
    std::optional<Shown> m_shown;
};

class SystemAudioCard final : public QAbstractButton {
    Q_OBJECT
public:
    // Off, on, or on but waiting for the sound that went away with its server or device.
    enum class State { off, on, waiting };

    explicit SystemAudioCard(QWidget* parent = nullptr);
    void setState(State state, std::optional<double> level);
    void setCompact(bool compact);
    [[nodiscard]] bool isOn() const { return m_state == State::on; }
    [[nodiscard]] QString stateText() const;
    [[nodiscard]] LevelBars* bars() const { return m_bars; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The state as last drawn; none before the first.
    std::optional<State> m_state;
    SourceGlyph* m_glyph;
    QLabel* m_kind;
    QLabel* m_stateLine;
    LevelBars* m_bars;
};

class SourceStrip final : public QWidget {
    Q_OBJECT
public:
    struct Pickers {
        PickerFactory screen;
        PickerFactory camera;
        PickerFactory microphone;
    };

    // The record control shows what `captures` says; the strip redraws on `studio`.
    SourceStrip(std::shared_ptr<DisplayPreview> preview, std::shared_ptr<CameraMicFeed> devices,
        const CaptureController& captures, const StudioChanges& studio, Pickers pickers,
        std::function<void()> onSystemAudio, QWidget* parent = nullptr);
    // What the page names the screen and what the record button does; the page sets both again
    // when it rebuilds.
    void setScreenName(const QString& name);
    void setRecordAction(RecordAction action);
    void redraw(std::chrono::steady_clock::time_point now);

    [[nodiscard]] SourceCard* screenCard() const { return m_screen; }
    [[nodiscard]] SourceCard* cameraCard() const { return m_camera; }
    [[nodiscard]] SourceCard* microphoneCard() const { return m_microphone; }
    [[nodiscard]] SystemAudioCard* systemAudioCard() const { return m_systemAudio; }
    [[nodiscard]] RecordControl* recordControl() const { return m_record; }
    [[nodiscard]] bool ticking() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The four cards in one row, or two rows of two compact ones.
    void placeCards(bool compact);
    // One row while the cards' names fit beside each other at the strip's width, else two.
    void fitCards();

    std::shared_ptr<DisplayPreview> m_preview;
    std::shared_ptr<CameraMicFeed> m_devices;
    QPointer<const StudioChanges> m_studio;
    QString m_screenName;
    SourceCard* m_screen;
    SourceCard* m_camera;
    SourceCard* m_microphone;
    SystemAudioCard* m_systemAudio;
    RecordControl* m_record;
    ActiveWindowTimer* m_timeline;
    QGridLayout* m_cards = nullptr;
    bool m_compact = false;
};

} // namespace ostrel
