// A layout that puts its items on one line, centred vertically, when their ideal widths fit, and
// otherwise stacks them in a column aligned to the leading edge: the narrow panel's arrangement of
// a control line. On the line, the room left over goes to the items that expand sideways; in the
// column those items take the whole width, and an item whose height follows its width (wrapped
// text) the height it needs there. Main thread; nothing throws.
#pragma once

#include <QLayout>
#include <QList>

#include <vector>

namespace ostrel {

class FittingLine final : public QLayout {
    Q_OBJECT
public:
    explicit FittingLine(int spacing, QWidget* parent = nullptr);
    ~FittingLine() override;

    // Whether the items are stacked at this width.
    [[nodiscard]] bool stacks(int width) const;

    void addItem(QLayoutItem* item) override;
    [[nodiscard]] int count() const override;
    [[nodiscard]] QLayoutItem* itemAt(int index) const override;
    [[nodiscard]] QLayoutItem* takeAt(int index) override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSize() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    [[nodiscard]] Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

private:
    [[nodiscard]] QList<QLayoutItem*> shown() const;
    [[nodiscard]] int lineWidth() const;
    // The width of each item on the line at `width`: its ideal, and a share of the spare room for
    // those that expand sideways.
    [[nodiscard]] std::vector<int> onLine(const QList<QLayoutItem*>& items, int width) const;

    int m_spacing;
    QList<QLayoutItem*> m_items;
};

} // namespace ostrel
