// The review's right-hand column: the zoom of the chosen click (Scale over the real punch, 1.0× to
// 2.0×; Hold; the ease; Apply, Remove and the chips with "Undo zoom"), the zoom suggestions, the
// motion presets, the recorded clicks narrowed by the legend and the kind filter, the share
// account with the watch link and the page's note, and the page's notes. It shows the review
// model and sends its intents; nothing is written until a button is pressed. Main thread.
#pragma once

#include "Kit/ShareKitServices.hpp"

#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace ostrel {

class KitButton;
class MarkerLegendToggles;
class NoteLine;
class PaperSegment;
class QuickReviewModel;
class QuickReviewRow;
class ShareAccountControls;
class ShareLinkRow;
class SliderRow;

class QuickReviewInspector final : public QWidget {
    Q_OBJECT
public:
    QuickReviewInspector(QuickReviewModel& model, ShareKitServices share, QWidget* parent = nullptr);

    [[nodiscard]] SliderRow* scale() const { return m_scale; }
    [[nodiscard]] SliderRow* hold() const { return m_hold; }
    [[nodiscard]] QString scaleText() const;
    [[nodiscard]] KitButton* applyButton() const { return m_apply; }
    [[nodiscard]] KitButton* removeButton() const { return m_remove; }
    [[nodiscard]] KitButton* undoButton() const { return m_undo; }
    // The button titled `title` among the chips of the column; none when no chip has that title.
    [[nodiscard]] KitButton* chipTitled(const QString& title) const;
    [[nodiscard]] int clickRowCount() const;
    [[nodiscard]] QuickReviewRow* clickRow(int index) const;
    [[nodiscard]] QString noteText() const;
    [[nodiscard]] ShareAccountControls* account() const { return m_account; }
    [[nodiscard]] ShareLinkRow* linkRow() const { return m_link; }

private:
    // The inspector's sections, top to bottom.
    [[nodiscard]] QWidget* buildZoom();
    [[nodiscard]] QWidget* buildSuggestions();
    [[nodiscard]] QWidget* buildMotion();
    [[nodiscard]] QWidget* buildClicks();
    [[nodiscard]] QWidget* buildShare(ShareKitServices share);
    void present();
    void presentClicks();

    QuickReviewModel& m_model;
    SliderRow* m_scale;
    SliderRow* m_hold;
    PaperSegment* m_ease;
    KitButton* m_apply;
    KitButton* m_remove;
    std::vector<KitButton*> m_chosenChips; // length and ease, zoom all, clear all
    KitButton* m_undo;
    std::vector<KitButton*> m_suggestions;
    std::vector<KitButton*> m_motionChips;
    QWidget* m_beats;
    MarkerLegendToggles* m_legend;
    std::vector<KitButton*> m_filters;
    NoteLine* m_noClicks;
    NoteLine* m_clicksDamaged;
    QWidget* m_clickList;
    QVBoxLayout* m_clickRows;
    ShareAccountControls* m_account;
    ShareLinkRow* m_link;
    NoteLine* m_note;
};

} // namespace ostrel
