/*
 * Builds the row for one assistant draft and ties its buttons to the edited text. Approval marks
 * the row submitted and hands the current text to the approve action; the button stays off until
 * setSubmitted(false) arrives. The submitted flag and the text together decide whether approval is
 * possible, and refreshApprove works that out again whenever either changes.
 */
#include "Pages/Live/ChatAssistantDraftRow.hpp"

#include "Kit/FittingLine.hpp"
#include "Kit/GrowingField.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/KitSymbols.hpp"
#include "Kit/PageFrame.hpp"
#include "Kit/ZephylTheme.hpp"
#include "Pages/Live/ChatText.hpp"
#include "Support/Text.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ostrel {

namespace {

KitButton* namedButton(const QString& title, const char* name, QWidget* parent)
{
    auto* button = chatButton(title, parent);
    button->setObjectName(name);
    return button;
}

} // namespace

ChatAssistantDraftRow::ChatAssistantDraftRow(ChatDraft draft, const std::string& destination, Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_draft(std::move(draft))
    , m_actions(std::move(actions))
{
    setObjectName("chatDraft");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new PaperCard(ZephylTheme::raised(), 8, Qt::transparent, this);
    outer->addWidget(card);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(Space::medium, Space::medium, Space::medium, Space::medium);
    column->setSpacing(Space::regular);

    auto* title = new QHBoxLayout;
    title->setSpacing(Space::snug);
    auto* symbol = new SymbolView(KitSymbol::sparkles, 12, ZephylTheme::text(), ZephylTheme::Weight::semibold, card);
    symbol->setObjectName("chatDraftSymbol");
    title->addWidget(symbol);
    title->addWidget(chatLabel("Assistant draft", 12, ZephylTheme::text(), card, ZephylTheme::Weight::semibold));
    title->addStretch(1);
    column->addLayout(title);

    m_context = chatLabel(QString(), 12, ZephylTheme::muted(), card);
    m_context->setObjectName("chatDraftContext");
    m_context->setWordWrap(true);
    column->addWidget(m_context);
    // Needs m_context, which is made just above, and m_draft, whose message supplies the rest of
    // the line.
    setDestination(destination);

    m_text = new GrowingField("Assistant draft", std::nullopt, GrowingField::Return::breaksLine, card);
    m_text->setObjectName("chatDraftText");
    m_text->setFont(ZephylTheme::font(12));
    m_text->setAccessibleName("Edit assistant draft");
    m_text->setPlainText(chatText(m_draft.text));
    // Connected after the first setPlainText because refreshApprove uses m_approve, which has no
    // value until the buttons are made below. The call that ends the constructor sets the first
    // state instead.
    connect(m_text, &GrowingField::textChanged, this, &ChatAssistantDraftRow::refreshApprove);
    column->addWidget(m_text);

    auto* buttons = new FittingLine(8);
    m_approve = namedButton("Approve & send", "chatDraftApprove", card);
    connect(m_approve, &KitButton::clicked, this, [this] {
        if (m_submitted)
            return;
        // Marked before the action runs: a second click finds the flag set, and an action that
        // calls setSubmitted(false) before it returns is not overruled afterwards.
        setSubmitted(true);
        m_actions.approve(text());
    });
    buttons->addWidget(m_approve);
    auto* edit = namedButton("Edit", "chatDraftEdit", card);
    connect(edit, &KitButton::clicked, m_text, [this] { m_text->setFocus(Qt::OtherFocusReason); });
    buttons->addWidget(edit);
    auto* original = namedButton("Use original", "chatDraftOriginal", card);
    // Replaces whatever was typed with the original answer; the field's change signal then
    // rechecks the approve button.
    connect(original, &KitButton::clicked, this, [this] { m_text->setPlainText(chatText(m_draft.originalAnswer)); });
    buttons->addWidget(original);
    auto* discard = namedButton("Discard", "chatDraftDiscard", card);
    connect(discard, &KitButton::clicked, this, [this] { m_actions.discard(); });
    buttons->addWidget(discard);
    column->addLayout(buttons);
    card->content()->addLayout(column);
    refreshApprove();
}

std::string ChatAssistantDraftRow::text() const
{
    return m_text->toPlainText().toStdString();
}

void ChatAssistantDraftRow::setDestination(const std::string& destination)
{
    // An unchanged name costs nothing. The label check lets the constructor's call through: with
    // an empty destination, "" already equals the initial m_destination, yet the line has not been
    // written.
    if (destination == m_destination && !m_context->text().isEmpty())
        return;
    m_destination = destination;
    // Each name and the message are isolated, so none can reorder its neighbours.
    m_context->setText(chatIsolated(chatText(destination)) + " \u00B7 In reply to " + chatIsolated(chatText(m_draft.message.author))
        + ": " + chatIsolated(chatShownText(m_draft.message.text)));
}

void ChatAssistantDraftRow::setSubmitted(bool submitted)
{
    m_submitted = submitted;
    refreshApprove();
}

void ChatAssistantDraftRow::refreshApprove()
{
    // Text of blanks alone cannot be approved: " " trims to nothing, so the button stays off even
    // when no approval is in flight.
    m_approve->setEnabled(!m_submitted && !trimmed(text()).empty());
}

} // namespace ostrel
