// The editor page's inspector column, top to bottom: the clean-cut card (once asked for), the
// click-zoom header and fields (Scale, Hold, easing, Apply and Remove), the chip row (length and
// ease, zoom all, clear all, undo zoom), the zoom suggestions card, the "Motion" section, the
// "Clicks" section with its legend, kind chips and list of recorded events, the page's "Cut"
// section and the page notes, in one scrolling column.
//
// A thin view of the EditorPageModel: it redraws from the model's state after every change and
// sends each press to it; the rules (what is enabled, what a header reads) are the model's. Main
// thread.
#pragma once

// The edit headers hold C++20 library parts that moc cannot parse; moc needs none of them.
#ifndef Q_MOC_RUN
#include "Takes/CleanCutSpan.hpp"
#include "Takes/EditorStage.hpp"
#endif

#include <QScrollArea>

#include <string>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace ostrel {

class CleanCutCard;
class EditorPageModel;
class Kicker;
class KitButton;
class MarkerLegendToggles;
class PaperSegment;
class SliderRow;

class EditorInspector final : public QScrollArea {
    Q_OBJECT
public:
    // `cutSection` is the page's "Cut" section, placed after the click list.
    EditorInspector(EditorPageModel& model, QWidget* cutSection, QWidget* parent = nullptr);
    ~EditorInspector() override;

    void refresh();

signals:
    // The Clean Cut card's "Open Settings" (the speech model is missing).
    void openSettings();

private:
    QWidget* buildZoom(QWidget* parent);
    QWidget* buildSuggestions(QWidget* parent);
    QWidget* buildMotion(QWidget* parent);
    QWidget* buildClicks(QWidget* parent);
    void refreshCleanCut();
    void refreshRows();

    EditorPageModel& m_model;
    QVBoxLayout* m_cleanCutSlot = nullptr;
    CleanCutCard* m_cleanCutCard = nullptr;
    std::string m_cleanCutTake;
    int m_cleanCutOpen = 0;
    // What the card last re-read for: the stage picture and the page's clean-cut spans.
    EditorStage::Picture m_cleanCutPicture = EditorStage::Picture::empty();
    std::vector<CleanCutSpan> m_cleanCutSpans;
    QWidget* m_zoomMark = nullptr;
    Kicker* m_kicker = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_hint = nullptr;
    QLabel* m_clicksDamaged = nullptr;
    SliderRow* m_scale = nullptr;
    SliderRow* m_hold = nullptr;
    QWidget* m_easing = nullptr;
    PaperSegment* m_easingSegment = nullptr;
    KitButton* m_apply = nullptr;
    KitButton* m_remove = nullptr;
    KitButton* m_length = nullptr;
    KitButton* m_zoomAll = nullptr;
    KitButton* m_clearAll = nullptr;
    KitButton* m_undoZoom = nullptr;
    QLabel* m_suggestSentence = nullptr;
    std::vector<KitButton*> m_suggestButtons;
    std::vector<KitButton*> m_motionButtons;
    QLabel* m_motionBeats = nullptr;
    MarkerLegendToggles* m_legend = nullptr;
    std::vector<KitButton*> m_kindChips;
    QLabel* m_noClicks = nullptr;
    QVBoxLayout* m_rows = nullptr;
    std::string m_rowsKey;
};

} // namespace ostrel
