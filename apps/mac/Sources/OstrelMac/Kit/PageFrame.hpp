// The frame pieces every page is assembled from: the full-window backdrop, the page title, the
// caption above sections, the one-point hairline, the bar across the top of a page, the rounded
// card, and the fixed-width side columns (the inspector on the right with its line on the leading
// edge, the sidebar on the left with its line on the trailing edge). They hold their parameters
// only. Main thread; nothing throws.
#pragma once

#include <QColor>
#include <QLabel>
#include <QWidget>

class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;

namespace ostrel {

// Fills its whole area with the theme's background.
class ZephylBackdrop final : public QWidget {
    Q_OBJECT
public:
    explicit ZephylBackdrop(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// 11 pt semibold caption in upper case, one line, in the caller's colour.
class Kicker final : public QLabel {
    Q_OBJECT
public:
    Kicker(const QString& text, const QColor& color, QWidget* parent = nullptr);
    void setCaption(const QString& text);
};

// 22 pt bold with -0.44 pt tracking, one line.
class PageTitle final : public QLabel {
    Q_OBJECT
public:
    explicit PageTitle(const QString& text, QWidget* parent = nullptr);
};

// One point of the line colour across (or, vertical, down) the space it is given.
class HairLine final : public QWidget {
    Q_OBJECT
public:
    explicit HairLine(bool vertical, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_vertical;
};

// A hairline laid over one edge of its parent, above the parent's other children, so that it
// covers the edge's point row or column and adds no size.
class EdgeLine final : public QWidget {
    Q_OBJECT
public:
    enum class Edge { bottom, leading, trailing };
    EdgeLine(Edge edge, QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();
    Edge m_edge;
};

// A bar of fixed height: a leading and a trailing group 16 pt apart around a flexible space of at
// least 12 pt, with a hairline over its bottom point row (adding no height).
class PageBar final : public QWidget {
    Q_OBJECT
public:
    PageBar(double height, double leadingPadding, double trailingPadding, QWidget* parent = nullptr);
    void addLeading(QWidget* widget);
    void addTrailing(QWidget* widget);
    // The space between the widgets of each group; 16 and 16 unless a page sets its own.
    void setGroupSpacing(int leading, int trailing);

private:
    QHBoxLayout* m_leading;
    QHBoxLayout* m_trailing;
};

// Puts its content on a rounded card with a one-point border stroked inside; adds no padding.
class PaperCard final : public QWidget {
    Q_OBJECT
public:
    PaperCard(const QColor& fill, double radius, const QColor& edge, QWidget* parent = nullptr);
    [[nodiscard]] QVBoxLayout* content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    double m_radius;
    QColor m_edge;
    QVBoxLayout* m_content;
};

// A fixed-width column on the panel surface, its content at the top, divided from the page by a
// line over its first (leading edge) or last (trailing edge) point column, so the line adds no
// width.
class SideColumn final : public QWidget {
    Q_OBJECT
public:
    enum class Edge { leading, trailing };
    SideColumn(double width, Edge edge, QWidget* parent = nullptr);
    [[nodiscard]] QVBoxLayout* content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_content;
};

// The page inspector's column (line on the leading edge) and the settings sidebar (trailing).
[[nodiscard]] SideColumn* inspectorColumn(double width, QWidget* parent = nullptr);
[[nodiscard]] SideColumn* sidebarColumn(double width, QWidget* parent = nullptr);

} // namespace ostrel
