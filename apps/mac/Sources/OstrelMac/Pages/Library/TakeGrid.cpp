/*
 * Feeds a run of takes to a LazyItems container, which calls back here to make a card, renew a
 * kept one or learn its height. Those callbacks index m_takes, so setTakes swaps the run and
 * measures the card height before it hands over the new keys.
 */
#include "Pages/Library/TakeGrid.hpp"

#include "Kit/LazyItems.hpp"
#include "Pages/Library/LibraryPageModel.hpp"
#include "Pages/Library/TakeCard.hpp"

#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr LazyItems::Spacing cardSpacing {220, 16, 22};

} // namespace

TakeGrid::TakeGrid(LibraryPageModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(&model)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_items = new LazyItems(cardSpacing,
        {[this](std::size_t index, QWidget* parent) -> QWidget* { return new TakeCard(*m_model, (*m_takes)[index], parent); },
            [this](std::size_t index, QWidget* widget) {
                // The cast holds because the maker above returns nothing but TakeCards.
                static_cast<TakeCard*>(widget)->renew((*m_takes)[index]);
                return true;
            },
            [this](std::size_t, int) { return m_cardHeight; }},
        this);
    layout->addWidget(m_items);
}

// Every card is as tall as any other: its parts are fixed or one line high.
int TakeGrid::cardHeight()
{
    if (m_cardHeight > 0 || m_takes->empty() || !m_model)
        return m_cardHeight;
    // The probe has no parent, is not shown and dies on return. The first height above 0 is kept
    // for good; an empty run leaves it 0, so the next run tries again.
    TakeCard probe(*m_model, m_takes->front());
    m_cardHeight = probe.sizeHint().height();
    return m_cardHeight;
}

void TakeGrid::setTakes(std::shared_ptr<const ShownTakes> takes)
{
    // A null run becomes an empty one, so takes() can always dereference m_takes.
    m_takes = takes ? std::move(takes) : std::make_shared<ShownTakes>();
    (void)cardHeight();
    m_items->setKeys(m_takes->size(),
        [takes = m_takes](std::size_t index) -> const std::string& { return takes->takes[index]->path; });
}

std::vector<TakeCard*> TakeGrid::cards() const
{
    std::vector<TakeCard*> cards;
    for (QWidget* widget : m_items->made())
        cards.push_back(static_cast<TakeCard*>(widget));
    return cards;
}

void TakeGrid::showPicture(const std::string& path)
{
    if (auto* card = static_cast<TakeCard*>(m_items->widgetFor(path)))
        card->showPicture();
}

} // namespace ostrel
