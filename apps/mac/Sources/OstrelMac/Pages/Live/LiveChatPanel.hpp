// The go-live page's card over one window's chat session: the reading state of each chat
// destination, the pinned and on-program messages, the assistant's drafts waiting for approval,
// the merged messages with their moderation actions (pin, show on program, delete, a ten-minute
// timeout, a ban after a confirmation, a common question into the answer book), and the manual
// reply box. Refusals show under the message for six seconds or in the reply box, never in an
// alert. Chat text comes from viewers: every label is plain text. Main thread.
#pragma once

#include "Live/Chat/ChatModels.hpp"
#include "Pages/Live/ChatMessageRow.hpp"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace ostrel {

class ChatAssistantDraftRow;
class ChatMessageList;
class ChatSession;
class FittingLine;
class GrowingField;
class KitButton;
class KitToggle;
class NoteLine;
struct StreamPresetRecord;

class LiveChatPanel final : public QWidget {
    Q_OBJECT
public:
    static constexpr int noticeMilliseconds = 6000;

    // `home` holds the data folder whose answer book a common question is added to.
    LiveChatPanel(std::shared_ptr<ChatSession> session, std::filesystem::path home, QWidget* parent = nullptr);
    ~LiveChatPanel() override;

    [[nodiscard]] const std::shared_ptr<ChatSession>& session() const { return m_session; }
    // "Add the channel name", "Ended", "Reading", …
    [[nodiscard]] static std::string chipLabel(const StreamPresetRecord& destination, const ChatProviderStatus& status,
        bool ended);
    void redraw();
    // Redraws once the events waiting now are handled, and not sooner than redrawInterval after
    // the last redraw: a busy chat changes the session hundreds of times a second, and the panel
    // need show only the latest.
    void redrawSoon();
    static constexpr std::chrono::milliseconds redrawInterval {50};

    // The panel's operations, as its rows and boxes call them.
    void moderate(const ModerationAction& action, const ChatMessage& message);
    void select(const ChatMessage& message);
    void showError(const std::string& text, const std::string& messageID);
    void sendReply();
    void approve(const std::string& draftID, const std::string& text);
    void askToBan(const ChatMessage& message);
    void answerBan(bool confirmed);
    void addToAnswerBook(const ChatMessage& message);
    // Saves the typed answer; a failed save keeps the sheet open with the store's sentence.
    bool saveAnswer(const std::string& answer);
    void setFlaggedOnly(bool on);
    void scrollToEnd();

    [[nodiscard]] bool unseen() const { return m_unseen; }
    [[nodiscard]] const std::map<std::string, std::string>& errors() const { return m_errors; }
    [[nodiscard]] const std::string& replyError() const { return m_replyError; }
    [[nodiscard]] const std::optional<ChatMessage>& addingQuestion() const { return m_addingQuestion; }
    [[nodiscard]] QString answerSheetFailure() const;
    [[nodiscard]] ChatMessageList* list() const { return m_list; }

private:
    [[nodiscard]] QHBoxLayout* buildHeader();
    [[nodiscard]] QScrollArea* buildChipRow();
    [[nodiscard]] QVBoxLayout* buildDrafts();
    [[nodiscard]] FittingLine* buildReply();
    void redrawChips();
    void rebuildMessages();
    void updateDrafts();
    void rebuildStrips();
    [[nodiscard]] ChatMessageRow::Fields rowFields(const ChatMessage& message) const;
    QWidget* makeItem(const ChatMessageRow::Fields& fields, QWidget* parent);
    QWidget* makeStrip(const QString& title, const ChatMessage& message, const QString& button, std::function<void()> action);
    void chooseReplyDestination();
    void followScroll();

    std::shared_ptr<ChatSession> m_session;
    std::filesystem::path m_home;
    bool m_redrawing = false;
    std::chrono::steady_clock::time_point m_lastRedraw;
    bool m_atBottom = true;
    bool m_unseen = false;
    bool m_flaggedOnly = false;
    std::optional<ChatMessage> m_banning;
    std::map<std::string, std::string> m_errors;
    std::map<std::string, std::uint64_t> m_errorEpochs;
    std::uint64_t m_nextEpoch = 0;
    std::set<std::string> m_busy;
    std::string m_replyDestination;
    bool m_sending = false;
    std::string m_replyError;
    std::optional<ChatMessage> m_addingQuestion;
    std::vector<std::string> m_shownIDs;
    std::set<std::string> m_submitted;
    // What the strips and choices were last built from: a redraw without a change keeps them (and
    // the focus and selection in them).
    std::optional<std::string> m_stripsKey;
    std::optional<std::string> m_replyChoicesKey;

    KitToggle* m_flagged;
    KitButton* m_pause;
    QScrollArea* m_chipRow;
    QHBoxLayout* m_chips;
    std::optional<std::string> m_chipsKey;
    QLabel* m_reasons;
    QVBoxLayout* m_strips;
    QLabel* m_disabled;
    QLabel* m_drafting;
    QLabel* m_draftsHeading;
    QScrollArea* m_draftList;
    QVBoxLayout* m_draftColumn;
    std::map<std::string, ChatAssistantDraftRow*> m_draftRows;
    QLabel* m_noFlagged;
    QLabel* m_empty;
    ChatMessageList* m_list;
    KitButton* m_newMessages;
    QComboBox* m_replyTo;
    GrowingField* m_replyText;
    KitButton* m_send;
    QLabel* m_replyErrorLine;
    NoteLine* m_snapshot;
    QPointer<QWidget> m_sheet;
};

} // namespace ostrel
