// The items the timeline's lanes are made of, each a small child widget that the lane stack builds
// only while it reaches into view: the take chips with their take menu, the clip bars (a filled bar
// titled "Clip N", or an audio bar with its waveform) with the hatched amber of proposed clean
// cuts over them, the placed bars with their "Remove" menu, and the painted boxes of the camera,
// zoom and caption lanes and the input markers. They only draw and report; the timeline's page
// carries the choices out. Main thread.
#pragma once

// The edit's headers hold C++20 library parts that moc cannot parse; moc needs none of them.
#ifndef Q_MOC_RUN
#include "Playback/TimelineLaneKit.hpp"
#include "Takes/EditorStage.hpp"
#endif

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QMenu;

namespace ostrel {

class KitButton;

// The take menu as a menu of `parent`, each item calling `chosen` with its word.
[[nodiscard]] QMenu* takeMenuOf(const std::vector<TimelineLaneKit::MenuItem>& items,
    const std::function<void(const std::string& word)>& chosen, QWidget* parent);

class TakeChip final : public QAbstractButton {
    Q_OBJECT
public:
    TakeChip(const EditorStage::TakeMark& mark, bool focused, std::vector<TimelineLaneKit::MenuItem> menu,
        QWidget* parent = nullptr);

    [[nodiscard]] const std::vector<TimelineLaneKit::MenuItem>& menuItems() const { return m_menu; }
    [[nodiscard]] KitButton* menuButton() const { return m_more; }
    [[nodiscard]] bool isFocusedTake() const { return m_focused; }
    [[nodiscard]] QString shownTitle() const;

signals:
    // "focus" for a click on the chip, else the chosen menu item's word.
    void action(const std::string& word);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void popUp(QPoint global);

    EditorStage::TakeMark m_mark;
    bool m_focused;
    std::vector<TimelineLaneKit::MenuItem> m_menu;
    KitButton* m_more;
};

class ClipBar final : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        bool audio = false;
        bool focused = false;
        int number = 1;
        std::vector<double> peaks;
        std::vector<TimelineLaneKit::CutBlock> cuts; // placed on the bar's width
    };
    ClipBar(const EditorStage::Span& span, Look look, QWidget* parent = nullptr);

    [[nodiscard]] const Look& look() const { return m_look; }
    [[nodiscard]] const EditorStage::Span& span() const { return m_span; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    EditorStage::Span m_span;
    Look m_look;
};

class PlacedBar final : public QWidget {
    Q_OBJECT
public:
    PlacedBar(const EditorStage::Span& span, const QString& title, QWidget* parent = nullptr);
    [[nodiscard]] KitButton* menuButton() const { return m_more; }
    [[nodiscard]] QMenu* menu() const { return m_menu; }

signals:
    void removeRequested(const std::string& id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    EditorStage::Span m_span;
    QString m_title;
    KitButton* m_more;
    QMenu* m_menu;
};

// A painted box of the span, zoom and caption lanes, or an input marker's glyph.
class LaneBox final : public QWidget {
    Q_OBJECT
public:
    enum class Kind { span, zoom, chosenZoom, caption, click, drag, key };
    LaneBox(Kind kind, const QString& text, QWidget* parent = nullptr);
    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] const QString& text() const { return m_text; }
    // The box's size on a lane for a drawn width.
    [[nodiscard]] static QSizeF size(Kind kind, double width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind m_kind;
    QString m_text;
};

} // namespace ostrel
