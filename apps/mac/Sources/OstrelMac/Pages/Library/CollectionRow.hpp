// One selectable row of the library sidebar: an optional folder swatch, the title and the count,
// on a raised rounded fill while selected. Main thread.
#pragma once

#include <QAbstractButton>
#include <QColor>

#include <optional>

namespace ostrel {

class CollectionRow final : public QAbstractButton {
    Q_OBJECT
public:
    CollectionRow(const QString& title, std::optional<QColor> swatch, const QString& count, const QColor& countColor,
        bool selected, QWidget* parent = nullptr);

    [[nodiscard]] bool selected() const { return m_selected; }
    [[nodiscard]] QString countText() const { return m_count; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QColor> m_swatch;
    QString m_count;
    QColor m_countColor;
    bool m_selected;
};

} // namespace ostrel
