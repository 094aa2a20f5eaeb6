// A row of the review's lists (transcript cues, recorded clicks): lines of text on a plain button
// whose whole width is clickable, with a rounded raised fill while it is the chosen row. The
// labels let the clicks through to the button. Main thread.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>

#include <vector>

class QLabel;

namespace ostrel {

class QuickReviewRow final : public QAbstractButton {
    Q_OBJECT
public:
    struct Line {
        QString text;
        QFont font;
        QColor color;
        bool wraps = false;
    };

    QuickReviewRow(const std::vector<Line>& lines, double spacing, double inset, double minimumHeight,
        QWidget* parent = nullptr);
    void setChosen(bool chosen);
    void setLineColor(int index, const QColor& color);
    [[nodiscard]] bool chosen() const { return m_chosen; }
    [[nodiscard]] QString lineText(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_chosen = false;
    std::vector<QLabel*> m_labels;
};

} // namespace ostrel
