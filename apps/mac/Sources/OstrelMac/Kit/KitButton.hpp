// The kit's button looks and the one button class that draws them: outline, fill (with the
// signal and light presets), text, icon and tag chip, the theme's chip and the library's filter
// pill. A page builds a KitButton with a title (or an icon) and a look; the look only draws the
// label and reacts to press, hover and the enabled state, and `clicked` runs the page's action.
// Keyboard focus shows the kit's ring round the button's shape (KitFocus). Main thread; nothing
// throws.
#pragma once

#include "Kit/ZephylTheme.hpp"

#include <QAbstractButton>
#include <QColor>

#include <optional>
#include <variant>

namespace ostrel {

class KitEase;

struct OutlineButtonStyle {
    double height = 28, radius = 7, font = 12;
    ZephylTheme::Weight weight = ZephylTheme::Weight::medium;
    double inset = 12;
};

struct FillButtonStyle {
    QColor fill, ink;
    double height = 32, radius = 8, font = 13;
    ZephylTheme::Weight weight = ZephylTheme::Weight::semibold;
    double inset = 14;
    static FillButtonStyle signal();
    static FillButtonStyle light();
};

struct TextButtonStyle {
    QColor color;
    double font = 13;
    ZephylTheme::Weight weight = ZephylTheme::Weight::regular;
    double height = 32, inset = 12;
};

struct IconButtonStyle {
    double side = 32, radius = 8;
    QColor fill = Qt::transparent;
};

struct TagChipStyle {
    bool on = false;
    double height = 24, inset = 9, radius = 6;
};

// The theme's chip: 12 pt label, 5/10 pt padding, hover fill eased over 0.12 s.
struct ZephylChipStyle {
    bool on = false;
};

// The library's filter pill: a tag chip 28 pt high with a 12 pt inset and 14 pt corners.
[[nodiscard]] TagChipStyle filterPillStyle(bool on);

using ButtonLook =
    std::variant<OutlineButtonStyle, FillButtonStyle, TextButtonStyle, IconButtonStyle, TagChipStyle, ZephylChipStyle>;

class KitButton final : public QAbstractButton {
    Q_OBJECT
public:
    KitButton(const QString& title, ButtonLook look, QWidget* parent = nullptr);

    void setLook(ButtonLook look);
    [[nodiscard]] const ButtonLook& look() const { return m_look; }
    [[nodiscard]] bool hovering() const { return m_hovering; }
    // A label that may give way (a take's name): the button may then be made as narrow as its
    // insets and an ellipsis, and a label wider than the button is shortened with `mode` (the
    // page says the whole label elsewhere, as its tooltip). By default a button is never
    // narrower than its label.
    void setElision(Qt::TextElideMode mode);
    // The label as it is drawn at the button's width.
    [[nodiscard]] QString shownText() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    [[nodiscard]] bool hitButton(const QPoint& pos) const override;

private:
    [[nodiscard]] double radius() const;
    [[nodiscard]] double inset() const;
    [[nodiscard]] QFont labelFont() const;

    ButtonLook m_look;
    std::optional<Qt::TextElideMode> m_elision;
    bool m_hovering = false;
    KitEase* m_hoverEase;
};

} // namespace ostrel
