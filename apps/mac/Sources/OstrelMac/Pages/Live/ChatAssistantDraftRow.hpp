// One draft of the chat assistant waiting for the presenter: what it answers, its editable text,
// and "Approve & send", "Edit", "Use original" and "Discard". The row lives as long as its draft
// stays in the list: the panel updates it in place, so an edit, the focus and the cursor in it
// survive the assistant wording other drafts. The text is the row's own until approval hands it
// over. Chat text comes from viewers: every label is plain text. Main thread.
#pragma once

#include "Live/Chat/ChatReply.hpp"

#include <QWidget>

#include <functional>
#include <string>

class QLabel;

namespace ostrel {

class GrowingField;
class KitButton;

class ChatAssistantDraftRow final : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        // Sends the final text; the row stays submitted until `settle` is called.
        std::function<void(const std::string& text)> approve;
        std::function<void()> discard;
    };

    ChatAssistantDraftRow(ChatDraft draft, const std::string& destination, Actions actions, QWidget* parent = nullptr);

    [[nodiscard]] const std::string& draftID() const { return m_draft.id; }
    [[nodiscard]] std::string text() const;
    // The destination's name may change while the draft waits.
    void setDestination(const std::string& destination);
    // An approval of this row is in flight (true) or came back (false).
    void setSubmitted(bool submitted);

private:
    void refreshApprove();

    ChatDraft m_draft;
    Actions m_actions;
    bool m_submitted = false;
    std::string m_destination;
    QLabel* m_context;
    GrowingField* m_text;
    KitButton* m_approve;
};

} // namespace ostrel
