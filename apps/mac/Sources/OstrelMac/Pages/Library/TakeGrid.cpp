#include "Pages/Library/TakeGrid.hpp"

#include <algorithm>

namespace ostrel {

namespace {

constexpr int minimumColumn = 220;
constexpr int columnGap = 16;
constexpr int rowGap = 22;

} // namespace

TakeGrid::TakeGrid(QWidget* parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int TakeGrid::columns(int width)
{
    return std::max(1, (width + columnGap) / (minimumColumn + columnGap));
}

void TakeGrid::setCards(std::vector<QWidget*> cards)
{
    for (QWidget* card : m_cards)
        card->deleteLater();
    m_cards = std::move(cards);
    for (QWidget* card : m_cards) {
        card->setParent(this);
        card->show();
    }
    place();
    updateGeometry();
}

int TakeGrid::heightForWidth(int width) const
{
    const int perRow = columns(width);
    int height = 0;
    for (std::size_t start = 0; start < m_cards.size(); start += static_cast<std::size_t>(perRow)) {
        int row = 0;
        for (std::size_t at = start; at < std::min(m_cards.size(), start + static_cast<std::size_t>(perRow)); ++at)
            row = std::max(row, m_cards[at]->sizeHint().height());
        height += row + (start == 0 ? 0 : rowGap);
    }
    return height;
}

QSize TakeGrid::sizeHint() const
{
    const int width = std::max(this->width(), minimumColumn);
    return {width, heightForWidth(width)};
}

void TakeGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void TakeGrid::place()
{
    const int perRow = columns(width());
    const int cardWidth = std::max(minimumColumn, (width() - columnGap * (perRow - 1)) / perRow);
    int y = 0;
    for (std::size_t start = 0; start < m_cards.size(); start += static_cast<std::size_t>(perRow)) {
        int row = 0;
        const std::size_t end = std::min(m_cards.size(), start + static_cast<std::size_t>(perRow));
        for (std::size_t at = start; at < end; ++at)
            row = std::max(row, m_cards[at]->sizeHint().height());
        for (std::size_t at = start; at < end; ++at) {
            const int column = static_cast<int>(at - start);
            m_cards[at]->setGeometry(column * (cardWidth + columnGap), y, cardWidth, row);
        }
        y += row + rowGap;
    }
    setMinimumHeight(heightForWidth(width()));
}

} // namespace ostrel
