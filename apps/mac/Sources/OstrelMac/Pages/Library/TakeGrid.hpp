// The adaptive grid of take cards: as many columns of at least 220 points as fit, 16 points
// apart, rows 22 apart; the cards share the width. Main thread.
#pragma once

#include <QWidget>

#include <vector>

namespace ostrel {

class TakeGrid final : public QWidget {
    Q_OBJECT
public:
    explicit TakeGrid(QWidget* parent = nullptr);

    // Takes the cards as children, replacing the earlier ones.
    void setCards(std::vector<QWidget*> cards);
    [[nodiscard]] const std::vector<QWidget*>& cards() const { return m_cards; }
    [[nodiscard]] static int columns(int width);

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    std::vector<QWidget*> m_cards;
};

} // namespace ostrel
