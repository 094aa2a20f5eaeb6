// Wrapped plain text of at most a number of laid-out lines, with extra room between lines: a long
// paragraph counts as the lines it wraps into at the widget's width, and the lines past the limit
// are cut whole, never through the middle. Its height follows its width: its size hints are those
// of its current width, and a new width that wraps into another height asks the layouts above it
// for a new layout, so a layout that does not ask for heights by width (a scroll area's top-aligned
// content) still gives it its lines. Main thread; nothing throws.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

namespace ostrel {

class LimitedText final : public QWidget {
    Q_OBJECT
public:
    // `lineSpacing`: points added between two lines.
    LimitedText(const QFont& font, double lineSpacing, int maximumLines, QWidget* parent = nullptr);

    void setText(const QString& text);
    [[nodiscard]] const QString& text() const { return m_text; }
    void setColor(const QColor& color);
    // The lines the text takes at `width`, up to the limit (at least 1 for text, 0 without).
    [[nodiscard]] int shownLines(int width) const;
    // The first `shownLines` lines' text at `width`, each line ending where it wrapped.
    [[nodiscard]] QStringList shownText(int width) const;

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr int guessedWidth = 200;
    // The width the size hints are worked out for.
    [[nodiscard]] int hintWidth() const;
    // Calls `line(text range start, length, top)` for each shown line at `width`; returns the count.
    template<typename Line>
    int layOut(int width, Line&& line) const;

    QString m_text;
    QColor m_color;
    double m_lineSpacing;
    int m_maximumLines;
};

} // namespace ostrel
