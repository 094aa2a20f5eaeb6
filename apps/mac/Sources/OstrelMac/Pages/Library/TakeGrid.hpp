// The adaptive grid of take cards: as many columns of at least 220 points as fit, 16 points
// apart, rows 22 apart; the cards share the width. Only the cards in view and a row or two ahead
// are made; a new run of takes changes the cards kept in place. Main thread.
#pragma once

#include "Pages/Library/ShownTakes.hpp"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace ostrel {

class LazyItems;
class LibraryPageModel;
class TakeCard;

class TakeGrid final : public QWidget {
    Q_OBJECT
public:
    explicit TakeGrid(LibraryPageModel& model, QWidget* parent = nullptr);

    // None shows no take.
    void setTakes(std::shared_ptr<const ShownTakes> takes);
    [[nodiscard]] const ShownTakes& takes() const { return *m_takes; }
    // The cards made now, in the takes' order.
    [[nodiscard]] std::vector<TakeCard*> cards() const;
    // The card of the take shows what the thumbnail cache holds now, when it is made.
    void showPicture(const std::string& path);

private:
    [[nodiscard]] int cardHeight();

    QPointer<LibraryPageModel> m_model;
    std::shared_ptr<const ShownTakes> m_takes = std::make_shared<ShownTakes>();
    LazyItems* m_items = nullptr;
    int m_cardHeight = 0;
};

} // namespace ostrel
