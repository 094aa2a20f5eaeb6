// The review's "Clips" card under the player: one chip per kept range of the take (selected, or
// removed while two or more are left), the Start and End fields in seconds that store the
// selected range as they are typed, "Add this range", and the card's note. It shows the review
// model and sends its intents. Main thread.
#pragma once

#include <QWidget>

namespace ostrel {

class FlowLayout;
class KitButton;
class KitField;
class NoteLine;
class QuickReviewModel;

class QuickReviewClips final : public QWidget {
    Q_OBJECT
public:
    explicit QuickReviewClips(QuickReviewModel& model, QWidget* parent = nullptr);

    [[nodiscard]] int chipCount() const;
    [[nodiscard]] KitButton* chip(int index) const;
    [[nodiscard]] KitButton* removeButton(int index) const;
    [[nodiscard]] KitField* startField() const { return m_start; }
    [[nodiscard]] KitField* endField() const { return m_end; }
    [[nodiscard]] KitButton* addButton() const { return m_add; }
    [[nodiscard]] QString note() const;

private:
    void present();

    QuickReviewModel& m_model;
    QWidget* m_chips;
    FlowLayout* m_flow;
    KitField* m_start;
    KitField* m_end;
    KitButton* m_add;
    NoteLine* m_note;
};

} // namespace ostrel
