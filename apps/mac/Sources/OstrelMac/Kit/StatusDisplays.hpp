// Small display pieces of inspector rows, lists and filter bars: the status dot, the dot with its
// text, the muted value at a row's end (shortened in the middle, optionally monospaced and with a
// chevron) and the inspector row (a title and any trailing control, at least `height` tall).
// They keep no state. Main thread; nothing throws.
#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

namespace ostrel {

class StatusDot final : public QWidget {
    Q_OBJECT
public:
    StatusDot(const QColor& color, double size, QWidget* parent = nullptr);
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

// A 7 pt dot and a 13 pt one-line text, both in `color`.
class StatusLabel final : public QWidget {
    Q_OBJECT
public:
    StatusLabel(const QString& text, const QColor& color, QWidget* parent = nullptr);
    void setStatus(const QString& text, const QColor& color);
    [[nodiscard]] QString text() const;

private:
    StatusDot* m_dot;
    QLabel* m_text;
};

// The muted trailing value; " ›" follows it when `chevron` is set, even after an empty text.
class RowValue final : public QWidget {
    Q_OBJECT
public:
    RowValue(const QString& text, bool mono, bool chevron, QWidget* parent = nullptr);
    void setValue(const QString& text);
    [[nodiscard]] QString shownText() const;
    // What fits in the current width: the middle gives way to an ellipsis.
    [[nodiscard]] QString visibleText() const;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    bool m_chevron;
};

// A 14 pt title, a flexible space of at least 8 pt and the caller's trailing control, centred
// vertically in a row at least `height` tall. No padding, background or divider of its own.
class InspectorRow final : public QWidget {
    Q_OBJECT
public:
    InspectorRow(const QString& title, double height, QWidget* trailing, QWidget* parent = nullptr);
    [[nodiscard]] QWidget* trailing() const { return m_trailing; }

private:
    QWidget* m_trailing;
};

} // namespace ostrel
