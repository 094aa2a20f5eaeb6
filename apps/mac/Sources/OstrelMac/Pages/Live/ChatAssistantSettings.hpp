// The chat assistant's settings: the switch, the presenter's chat identity and the answer book
// with its questions and answers, every edit saved at once through the data home's one answer
// book store (so other windows and the chat panel see the same book). ChatAssistantSettings
// rereads the destinations file every 2 s while shown to know whether any destination has live
// chat; without one the section is disabled and says why. Main thread; nothing throws.
#pragma once

#include <QWidget>

#include <filesystem>
#include <memory>

class QLabel;
class QTextEdit;
class QTimer;
class QVBoxLayout;

namespace ostrel {

class AnswerBookStore;
class AnswerBookListener;
class KitField;
class KitToggle;
class NoteLine;
struct AnswerBook;

class ChatAssistantSettingsSection final : public QWidget {
    Q_OBJECT
public:
    ChatAssistantSettingsSection(std::shared_ptr<AnswerBookStore> answers, bool available, QWidget* parent = nullptr);
    ~ChatAssistantSettingsSection() override;
    ChatAssistantSettingsSection(const ChatAssistantSettingsSection&) = delete;
    ChatAssistantSettingsSection& operator=(const ChatAssistantSettingsSection&) = delete;

    void setAvailable(bool available);
    [[nodiscard]] bool available() const { return m_available; }
    // Shows what the store holds now: fields not being typed into, the cards, the failure.
    void refresh();

private:
    void update(AnswerBook book);
    void rebuildCards();
    QWidget* makeCard(const std::string& id);

    std::shared_ptr<AnswerBookStore> m_answers;
    std::shared_ptr<AnswerBookListener> m_listener;
    bool m_available;
    QWidget* m_column;
    KitToggle* m_enabled;
    QLabel* m_unavailable;
    KitField* m_handle;
    KitField* m_name;
    QLabel* m_empty;
    QVBoxLayout* m_cards;
    std::vector<std::string> m_cardIDs;
    NoteLine* m_failure;
};

class ChatAssistantSettings final : public QWidget {
    Q_OBJECT
public:
    static constexpr int reloadMilliseconds = 2000;

    explicit ChatAssistantSettings(std::filesystem::path home, QWidget* parent = nullptr);
    [[nodiscard]] ChatAssistantSettingsSection* section() const { return m_section; }
    // Reads the destinations file now; a missing or damaged one counts as no destinations.
    void reloadDestinations();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::filesystem::path m_home;
    ChatAssistantSettingsSection* m_section;
    QTimer* m_reload;
};

} // namespace ostrel
