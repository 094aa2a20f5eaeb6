// The go-live page's list of destinations: a header with the add button, a note while there are
// none, and one card per destination with its glyph, name, protocol and last test, address, live
// health (with the program watch's notes), forwarder figures, Retry while it is down, the on/off
// switch, the actions menu (Edit, Open chat, Test, Remove after a confirmation) and its refusal.
// The page hands in everything on each redraw and carries out every action. While the same
// destinations stay in the same order, a redraw updates the cards in place (health, figures,
// switches, menu items), so an open actions menu stays open through the page's live ticks. Main thread.
#pragma once

#include "Live/ForwarderProgress.hpp"
#include "Live/GoLiveStatus.hpp"
#include "Live/ProgramWatch.hpp"
#include "Live/StreamPresetEdit.hpp"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace ostrel {

class KitButton;

class LiveDestinations final : public QWidget {
    Q_OBJECT
public:
    struct Input {
        std::vector<StreamPresetRecord> presets;
        std::map<std::string, DestinationHealth> health;
        std::map<std::string, DestinationStats> stats;
        ProgramHealth programHealth;
        std::map<std::string, std::string> refusals;
        bool starting = false;
        std::set<std::string> testing;
        bool operator==(const Input&) const = default;
    };
    struct Actions {
        std::function<void(const std::string& id)> onRetry;
        std::function<void()> onAdd;
        std::function<void(const StreamPresetRecord&, bool on)> onToggle;
        std::function<void(const StreamPresetRecord&)> onEdit;
        std::function<void(const StreamPresetRecord&)> onTest;
        std::function<void(const StreamPresetRecord&)> onRemove;
        std::function<void(const StreamPresetRecord&)> onOpenChat;
    };

    explicit LiveDestinations(Actions actions, QWidget* parent = nullptr);
    ~LiveDestinations() override;
    void show(Input input);

    // "RTMP · Not tested", "WHIP · Testing…".
    [[nodiscard]] static std::string protocolLine(const StreamPresetRecord& record, bool testing);
    // "4500 kb/s · 0 dropped · 1 retries".
    [[nodiscard]] static std::string statsLine(const DestinationStats& stats);
    // The removal awaiting confirmation; the dialog's two answers.
    [[nodiscard]] const std::optional<StreamPresetRecord>& removing() const { return m_removing; }
    void askToRemove(const StreamPresetRecord& record);
    void answerRemove(bool confirmed);

private:
    struct Card;
    [[nodiscard]] std::unique_ptr<Card> makeCard(const StreamPresetRecord& record);
    // The card's column of texts with its retry, and its menu of actions.
    QVBoxLayout* makeCardTexts(Card& parts, QWidget* card);
    QToolButton* makeCardActions(Card& parts, QWidget* card);
    void fill(Card& card, const StreamPresetRecord& record);
    // The record of `id` as last shown; none once it left the list.
    [[nodiscard]] std::optional<StreamPresetRecord> record(const std::string& id) const;

    Actions m_actions;
    std::vector<std::unique_ptr<Card>> m_shownCards;
    Input m_input;
    bool m_shown = false;
    std::optional<StreamPresetRecord> m_removing;
    KitButton* m_add;
    QLabel* m_empty;
    QVBoxLayout* m_cards;
};

} // namespace ostrel
