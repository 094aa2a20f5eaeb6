// The navigation rail at the left edge of every main window: the application's mark, one row per
// page and the settings row at the bottom. It shows which page the window is on, a pulsing red
// dot on the record row while a take is prepared or recorded, a pulsing green dot on the live row
// while the program streams, and switches the window's page through the studio controller when a
// row is clicked. Which row is selected and which owns a recording is the controller's rail reading
// of the window (StudioMenu::railReading), and the record row opens the controller's record page;
// the rail draws the reading afresh whenever the controller changes. The up and down keys walk the
// rows, which show the kit's focus ring and draw their glyphs from KitSymbols. Main thread; nothing
// throws.
#pragma once

#include "App/ShellModel.hpp"
#include "App/StudioChrome.hpp"

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QWidget>

#include <array>
#include <map>
#include <optional>
#include <string>

class QVariantAnimation;

namespace ostrel {

class DisplayPreview;
class KitEase;
class StudioMenu;

namespace NavRailIcon {
// The text under a row's glyph: "Record", "Studio" (the looks page), "Library", "Edit", "Live",
// "Settings"; the quick and project pages read "Record".
[[nodiscard]] QString label(ShellSection section);
// The tooltip and accessibility label: "Studio", "Looks", "Library", "Editor", "Go live",
// "Settings", "Quick", "Project".
[[nodiscard]] QString title(ShellSection section);
} // namespace NavRailIcon

// A dot that fades between full and 45 % opacity every 0.8 s while it is shown.
class PulsingDot final : public QWidget {
    Q_OBJECT
public:
    PulsingDot(const QColor& color, double size, QWidget* parent = nullptr);
    void setColor(const QColor& color);
    [[nodiscard]] QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor m_color;
    double m_opacity = 1;
    QVariantAnimation* m_pulse;
};

class NavRailRow final : public QAbstractButton {
    Q_OBJECT
public:
    NavRailRow(ShellSection section, QWidget* parent = nullptr);
    void setMarks(bool selected, bool recording, bool live);
    [[nodiscard]] ShellSection section() const { return m_section; }
    [[nodiscard]] bool isSelected() const { return m_selected; }
    // The pulsing dot on the glyph, none while the row carries no mark.
    [[nodiscard]] PulsingDot* badge() const;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    [[nodiscard]] bool hitButton(const QPoint& pos) const override;

private:
    [[nodiscard]] QRectF tile() const;

    ShellSection m_section;
    bool m_selected = false;
    bool m_recording = false;
    bool m_live = false;
    KitEase* m_hover;
    PulsingDot* m_dot;
};

class NavRailView final : public QWidget {
    Q_OBJECT
public:
    struct Marks {
        std::optional<ShellSection> selected;
        std::optional<ShellSection> recording; // the row of the section that owns a recording
        bool live = false;
        bool operator==(const Marks&) const = default;
    };

    // The sections of the rows above the flexible space, top to bottom.
    static constexpr std::array<ShellSection, 5> top{ShellSection::studio, ShellSection::looks,
        ShellSection::library, ShellSection::editor, ShellSection::goLive};
    static constexpr double railWidth = 84;

    // The rail of the window `windowID`; `preview` (whose compositor the controller reads) must
    // outlive it.
    NavRailView(const DisplayPreview& preview, StudioMenu& menu, std::string windowID, QWidget* parent = nullptr);
    // The marks of a rail reading: its rows, and the live dot only with the live flag.
    [[nodiscard]] static Marks marks(const NavRailReading& reading);
    [[nodiscard]] Marks currentMarks() const { return m_marks; }
    [[nodiscard]] NavRailRow* row(ShellSection section) const;
    // Where the selection bar is drawn now (it slides between rows).
    [[nodiscard]] std::optional<QRectF> selectionBar() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    [[nodiscard]] std::optional<double> barCentre() const;
    void refresh();
    void setMarks(const Marks& marks);
    // The record row opens the record page last used; every other row its own page.
    void openRow(ShellSection section);

    const DisplayPreview& m_preview;
    QPointer<StudioMenu> m_menu;
    const std::string m_windowID;
    Marks m_marks;
    std::map<ShellSection, NavRailRow*> m_rows;
    QVariantAnimation* m_slide;
    std::optional<double> m_barY;
};

} // namespace ostrel
