// A layout that places its items left to right at their ideal sizes and wraps onto further
// lines when the width runs out; lines align left, items on a line to its top; hidden items
// are left out. An item wider than the width sits alone and overflows. Main thread; nothing throws.
#pragma once

#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>

#include <optional>
#include <vector>

namespace ostrel {

class FlowLayout final : public QLayout {
    Q_OBJECT
public:
    explicit FlowLayout(double spacing, QWidget* parent = nullptr);
    ~FlowLayout() override;

    // The size the items want for an available width (none: unlimited, one line): the width
    // itself when given, else the widest line; the height of all lines.
    [[nodiscard]] static QSizeF measure(const std::vector<QSizeF>& items, double spacing, std::optional<double> width);
    // Where each item goes inside `area`.
    [[nodiscard]] static std::vector<QRectF> place(const std::vector<QSizeF>& items, double spacing, const QRectF& area);

    void addItem(QLayoutItem* item) override;
    [[nodiscard]] int count() const override;
    [[nodiscard]] QLayoutItem* itemAt(int index) const override;
    [[nodiscard]] QLayoutItem* takeAt(int index) override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSize() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    [[nodiscard]] Qt::Orientations expandingDirections() const override { return {}; }

private:
    // The items that show: a hidden one takes neither room nor a gap.
    [[nodiscard]] QList<QLayoutItem*> shown() const;
    [[nodiscard]] std::vector<QSizeF> ideals() const;

    double m_spacing;
    QList<QLayoutItem*> m_items;
};

} // namespace ostrel
