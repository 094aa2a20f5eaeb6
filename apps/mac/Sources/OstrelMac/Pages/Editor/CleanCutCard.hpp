// The editor's Clean Cut panel: toggles for silences, filler words and retakes with the shortest
// silence, the search button, the message of the last search or change, the proposed cuts (each a
// preview button and a tick box) with Apply selected, Apply all and Dismiss, and the applied cuts
// with Restore and Restore all. It shows its CleanCutModel and sends it what the user does; the
// page gives it the take and hears onChange, onSeek and onSettings through the model. The whole
// card is disabled while a search runs. Main thread.
#pragma once

#include "Pages/Editor/CleanCutModel.hpp"

#include <QFrame>

class QVBoxLayout;

namespace ostrel {

class CleanCutCard final : public QFrame {
    Q_OBJECT
public:
    explicit CleanCutCard(CleanCutModel& model, QWidget* parent = nullptr);

    [[nodiscard]] CleanCutModel& model() const { return m_model; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    // The card's parts, top to bottom, added to its rows.
    void addTitle();
    void addOptions();
    void addSearch();
    void addProposals();
    void addApplied();
    [[nodiscard]] QWidget* spanButton(const CleanCutSpan& span);

    CleanCutModel& m_model;
    QVBoxLayout* m_rows;
};

} // namespace ostrel
