#include "Pages/Live/LiveChatPanel.hpp"

#include "Kit/FittingLine.hpp"
#include "Kit/GrowingField.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/KitSymbols.hpp"
#include "Kit/KitToggle.hpp"
#include "Kit/LayoutClearing.hpp"
#include "Kit/PageFrame.hpp"
#include "Kit/Paper.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Live/Chat/AnswerBook.hpp"
#include "Live/Chat/ChatAssistant.hpp"
#include "Live/Chat/ChatAssistantWorkspace.hpp"
#include "Live/Chat/ChatSession.hpp"
#include "Live/StreamPlatform.hpp"
#include "Live/StreamPresetEdit.hpp"
#include "Pages/Live/ChatAssistantDraftRow.hpp"
#include "Pages/Live/ChatMessageList.hpp"
#include "Pages/Live/ChatMessageModel.hpp"
#include "Pages/Live/ChatMessageRow.hpp"
#include "Pages/Live/ChatText.hpp"
#include "Support/Text.hpp"
#include "Support/UUID.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace ostrel {

namespace {

QString stateWord(ChatProviderStatus::Kind kind)
{
    switch (kind) {
    case ChatProviderStatus::Kind::needsCredentials: return "Sign in to read";
    case ChatProviderStatus::Kind::unavailable: return "Not available";
    case ChatProviderStatus::Kind::failed: return "Stopped";
    case ChatProviderStatus::Kind::idle: return "Not live";
    case ChatProviderStatus::Kind::connecting: return "Connecting";
    case ChatProviderStatus::Kind::reading: return "Reading";
    }
    return "Not live";
}

// The drafts' scroll area: as tall as its rows at its width, up to 260 points, past which they
// scroll.
class DraftScroll final : public QScrollArea {
public:
    static constexpr int tallest = 260;

    explicit DraftScroll(QWidget* parent)
        : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(true);
        viewport()->setAutoFillBackground(false);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setMaximumHeight(tallest);
    }

    [[nodiscard]] QSize sizeHint() const override
    {
        if (!widget())
            return {0, 0};
        const int forWidth = widget()->heightForWidth(viewport()->width());
        const int height = forWidth >= 0 ? forWidth : widget()->sizeHint().height();
        return {widget()->sizeHint().width(), std::min(height, tallest)};
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QScrollArea::resizeEvent(event);
        // The rows' height follows the width: their texts wrap and their buttons stack.
        updateGeometry();
    }
};

} // namespace

LiveChatPanel::LiveChatPanel(std::shared_ptr<ChatSession> session, std::filesystem::path home, QWidget* parent)
    : QWidget(parent)
    , m_session(std::move(session))
    , m_home(std::move(home))
{
    setObjectName("liveChatPanel");
    auto* card = new QVBoxLayout(this);
    card->setContentsMargins(Space::large, Space::large, Space::large, Space::large);
    card->setSpacing(Space::medium);

    card->addLayout(buildHeader());


    card->addWidget(buildChipRow());
    m_reasons = chatLabel(QString(), 12, ZephylTheme::muted(), this);
    m_reasons->setObjectName("chatReasons");
    m_reasons->setWordWrap(true);
    card->addWidget(m_reasons);
    m_strips = new QVBoxLayout;
    m_strips->setSpacing(Space::regular);
    card->addLayout(m_strips);
    m_disabled = chatLabel(QString(), 12, ZephylTheme::muted(), this);
    m_disabled->setObjectName("chatAssistantDisabled");
    m_disabled->setWordWrap(true);
    card->addWidget(m_disabled);
    card->addLayout(buildDrafts());

    m_noFlagged = chatLabel("No flagged messages.", 12, ZephylTheme::muted(), this);
    card->addWidget(m_noFlagged);
    m_empty = chatLabel(QString(), 13, ZephylTheme::muted(), this);
    m_empty->setObjectName("chatEmpty");
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setMinimumHeight(100);
    card->addWidget(m_empty);
    m_list = new ChatMessageList([this](const ChatMessageRow::Fields& fields, QWidget* parent) {
        return makeItem(fields, parent);
    }, this);
    m_list->setObjectName("chatList");
    m_list->setMinimumHeight(140);
    m_list->setMaximumHeight(320);
    card->addWidget(m_list);
    // Only the user's own scrolling (wheel, keys, the bar) leaves or rejoins the newest: the list's
    // layout moves the bar too, and under a flood it may do so before the range has grown.
    connect(m_list->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { followScroll(); });
    connect(m_list->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        if (m_atBottom)
            scrollToEnd();
    });
    m_newMessages = chatButton("New messages", this);
    m_newMessages->setObjectName("chatNewMessages");
    connect(m_newMessages, &KitButton::clicked, this, &LiveChatPanel::scrollToEnd);
    card->addWidget(m_newMessages, 0, Qt::AlignHCenter);

    card->addLayout(buildReply());
    m_replyErrorLine = chatLabel(QString(), 12, Paper::danger(), this);
    m_replyErrorLine->setObjectName("chatReplyError");
    m_replyErrorLine->setWordWrap(true);
    m_replyErrorLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    card->addWidget(m_replyErrorLine);
    m_snapshot = new NoteLine(QString(), Paper::danger(), this);
    m_snapshot->setTextFormat(Qt::PlainText);
    card->addWidget(m_snapshot);

    const QPointer<LiveChatPanel> self(this);
    m_session->assistant().setObserver([self] {
        if (self)
            self->redraw();
    });
    redraw();
}

// The kicker, the flagged-only switch and the assistant's pause.
QHBoxLayout* LiveChatPanel::buildHeader()
{
    auto* header = new QHBoxLayout;
    header->addWidget(new Kicker("Chat", ZephylTheme::muted(), this));
    header->addStretch(1);
    m_flagged = new KitToggle(KitToggle::Kind::checkBox, "Flagged", this);
    m_flagged->setObjectName("chatFlagged");
    connect(m_flagged, &KitToggle::toggleRequested, this, &LiveChatPanel::setFlaggedOnly);
    header->addWidget(m_flagged);
    m_pause = chatButton(QString(), this);
    m_pause->setObjectName("chatAssistantPause");
    connect(m_pause, &KitButton::clicked, this, [this] {
        ChatAssistant& assistant = m_session->assistant();
        if (assistant.state() == ChatAssistant::State::paused)
            assistant.resume();
        else
            assistant.pause();
        redraw();
    });
    header->addWidget(m_pause);
    return header;
}

// One chip per destination, in a line that scrolls sideways once they outgrow the card.
QScrollArea* LiveChatPanel::buildChipRow()
{
    auto* chips = new QWidget;
    chips->setAutoFillBackground(false);
    m_chips = new QHBoxLayout(chips);
    m_chips->setContentsMargins(0, 0, 0, 0);
    m_chips->setSpacing(Space::regular);
    m_chips->addStretch(1);
    m_chipRow = new QScrollArea(this);
    m_chipRow->setObjectName("chatChips");
    m_chipRow->setFrameShape(QFrame::NoFrame);
    m_chipRow->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipRow->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipRow->setWidgetResizable(true);
    m_chipRow->viewport()->setAutoFillBackground(false);
    m_chipRow->setWidget(chips);
    return m_chipRow;
}

// The assistant's drafts under their heading, scrolled.
QVBoxLayout* LiveChatPanel::buildDrafts()
{
    auto* drafts = new QVBoxLayout;
    drafts->setSpacing(Space::regular);
    m_drafting = chatLabel("Writing assistant draft\u2026", 12, ZephylTheme::muted(), this);
    m_drafting->setObjectName("chatDrafting");
    drafts->addWidget(m_drafting);
    m_draftsHeading = chatLabel("Drafts", 12, ZephylTheme::text(), this, ZephylTheme::Weight::semibold);
    drafts->addWidget(m_draftsHeading);
    auto* column = new QWidget;
    column->setAutoFillBackground(false);
    m_draftColumn = new QVBoxLayout(column);
    m_draftColumn->setContentsMargins(0, 0, 0, 0);
    m_draftColumn->setSpacing(Space::regular);
    m_draftColumn->addStretch(1);
    m_draftList = new DraftScroll(this);
    m_draftList->setObjectName("chatDraftList");
    m_draftList->setWidget(column);
    drafts->addWidget(m_draftList);
    return drafts;
}

// The manual reply: its destination, the text and Send.
FittingLine* LiveChatPanel::buildReply()
{
    auto* reply = new FittingLine(8);
    m_replyTo = new QComboBox(this);
    m_replyTo->setObjectName("chatReplyDestination");
    m_replyTo->setAccessibleName("Reply destination");
    m_replyTo->setMaximumWidth(180);
    connect(m_replyTo, &QComboBox::activated, this,
        [this](int index) { m_replyDestination = m_replyTo->itemData(index).toString().toStdString(); });
    reply->addWidget(m_replyTo);
    m_replyText = new GrowingField("Write a reply", 4, GrowingField::Return::sends, this);
    m_replyText->setObjectName("chatReplyText");
    m_replyText->setAccessibleName("Manual chat reply");
    connect(m_replyText, &GrowingField::textChanged, this, [this] { redraw(); });
    connect(m_replyText, &GrowingField::submitted, this, &LiveChatPanel::sendReply);
    reply->addWidget(m_replyText);
    m_send = chatButton("Send", this);
    m_send->setObjectName("chatReplySend");
    m_send->setAccessibleName("Send manual reply");
    connect(m_send, &KitButton::clicked, this, &LiveChatPanel::sendReply);
    reply->addWidget(m_send);
    return reply;
}

LiveChatPanel::~LiveChatPanel()
{
    m_session->assistant().setObserver({});
    delete m_sheet;
}

std::string LiveChatPanel::chipLabel(const StreamPresetRecord& destination, const ChatProviderStatus& status, bool ended)
{
    if (StreamPlatforms::supportsChat(destination.platform) && trimmed(destination.chatTarget).empty())
        return destination.platform == StreamPlatform::twitch ? "Add the channel name" : "Add the live video link";
    if (ended)
        return "Ended";
    return stateWord(status.kind).toStdString();
}

void LiveChatPanel::redraw()
{
    m_lastRedraw = std::chrono::steady_clock::now();
    const ChatSession& session = *m_session;
    const ChatAssistant& assistant = session.assistant();
    m_pause->setVisible(assistant.state() != ChatAssistant::State::off);
    const bool paused = assistant.state() == ChatAssistant::State::paused;
    m_pause->setText(paused ? "Resume" : "Pause");
    m_pause->setAccessibleName(paused ? "Resume chat assistant" : "Pause chat assistant");
    m_flagged->setOn(m_flaggedOnly);

    redrawChips();

    rebuildStrips();
    m_disabled->setText(chatText(assistant.disabledReason().value_or("")));
    m_disabled->setVisible(!assistant.available());
    updateDrafts();

    const auto& messages = session.inbox().messages();
    m_noFlagged->setVisible(!messages.empty() && m_flaggedOnly
        && std::none_of(messages.begin(), messages.end(), [](const ChatMessage& m) { return !m.flags.empty(); }));
    m_list->setVisible(!messages.empty());
    m_empty->setVisible(messages.empty());
    if (messages.empty()) {
        const bool waiting = std::any_of(session.destinations().begin(), session.destinations().end(), [](const auto& d) {
            return d.enabled && StreamPlatforms::supportsChat(d.platform) && !d.chatTarget.empty();
        });
        m_empty->setText(!session.publishing() ? "Chat appears here while you're live."
                : waiting                      ? "Waiting for messages\u2026"
                                               : "No chat from these destinations.");
    }
    rebuildMessages();
    m_newMessages->setVisible(m_unseen);

    chooseReplyDestination();
    const bool hasDestination = !m_replyDestination.empty();
    m_replyTo->setEnabled(hasDestination && !m_sending);
    m_replyText->setEnabled(hasDestination && !m_sending);
    m_send->setText(m_sending ? "Sending\u2026" : "Send");
    m_send->setEnabled(hasDestination && !m_sending && !trimmed(m_replyText->toPlainText().toStdString()).empty());
    m_replyErrorLine->setText(chatText(m_replyError));
    m_replyErrorLine->setVisible(!m_replyError.empty());
    m_snapshot->setNote(chatText(session.snapshotFailure()));
}

void LiveChatPanel::redrawSoon()
{
    if (m_redrawing)
        return;
    m_redrawing = true;
    const auto since = std::chrono::steady_clock::now() - m_lastRedraw;
    const auto wait = since < redrawInterval ? std::chrono::ceil<std::chrono::milliseconds>(redrawInterval - since)
                                             : std::chrono::milliseconds(0);
    QTimer::singleShot(wait, this, [this] {
        m_redrawing = false;
        redraw();
    });
}

QWidget* LiveChatPanel::makeStrip(const QString& title, const ChatMessage& message, const QString& button,
    std::function<void()> action)
{
    auto* strip = new PaperCard(ZephylTheme::raised(), 8, Qt::transparent, this);
    strip->setObjectName("chatNotice");
    auto* line = new QHBoxLayout;
    line->setContentsMargins(Space::medium, Space::medium, Space::medium, Space::medium);
    line->setSpacing(Space::medium);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::lines);
    texts->addWidget(chatLabel(title, 11, ZephylTheme::signal(), strip, ZephylTheme::Weight::semibold));
    auto* shown = chatLabel(chatIsolated(chatText(message.author)) + ": " + chatIsolated(chatShownText(message.text)), 12,
        message.isDeleted ? ZephylTheme::muted() : ZephylTheme::text(), strip);
    shown->setObjectName("chatNoticeMessage");
    QFont font = shown->font();
    font.setStrikeOut(message.isDeleted);
    shown->setFont(font);
    texts->addWidget(shown);
    line->addLayout(texts, 1);
    auto* undo = chatButton(button, strip);
    connect(undo, &KitButton::clicked, this, [this, action = std::move(action)] {
        action();
        redraw();
    });
    line->addWidget(undo, 0, Qt::AlignTop);
    strip->content()->addLayout(line);
    return strip;
}

void LiveChatPanel::updateDrafts()
{
    const ChatAssistant& assistant = m_session->assistant();
    const auto& drafts = assistant.drafts();
    m_drafting->setVisible(assistant.generating());
    m_draftsHeading->setVisible(!drafts.empty());
    m_draftList->setVisible(!drafts.empty());

    // Rows are kept by draft: one being edited keeps its text, focus and cursor.
    std::set<std::string> waiting;
    for (const auto& draft : drafts)
        waiting.insert(draft.id);
    for (auto row = m_draftRows.begin(); row != m_draftRows.end();) {
        if (waiting.contains(row->first)) {
            ++row;
            continue;
        }
        // Later: the row's own Discard may be what is running now.
        row->second->hide();
        m_draftColumn->removeWidget(row->second);
        row->second->deleteLater();
        row = m_draftRows.erase(row);
    }
    int index = 0;
    for (const auto& draft : drafts) {
        std::string destination = "Destination";
        for (const auto& record : m_session->destinations())
            if (record.id == draft.message.destinationID) {
                destination = record.name;
                break;
            }
        auto found = m_draftRows.find(draft.id);
        if (found == m_draftRows.end()) {
            ChatAssistantDraftRow::Actions actions;
            actions.approve = [this, id = draft.id](const std::string& text) { approve(id, text); };
            actions.discard = [this, id = draft.id] {
                m_session->assistant().discard(id);
                redraw();
            };
            auto* row = new ChatAssistantDraftRow(draft, destination, std::move(actions), m_draftColumn->parentWidget());
            found = m_draftRows.emplace(draft.id, row).first;
        }
        ChatAssistantDraftRow* row = found->second;
        row->setDestination(destination);
        row->setSubmitted(m_submitted.contains(draft.id));
        if (m_draftColumn->indexOf(row) != index) {
            m_draftColumn->removeWidget(row);
            m_draftColumn->insertWidget(index, row);
        }
        row->show();
        ++index;
    }
    m_draftList->updateGeometry();
}

void LiveChatPanel::redrawChips()
{
    const ChatSession& session = *m_session;
    struct Chip {
        const StreamPresetRecord* destination;
        ChatProviderStatus status;
        std::string label;
    };
    std::vector<Chip> chips;
    std::string key;
    for (const auto& destination : session.destinations()) {
        if (destination.platform == StreamPlatform::custom)
            continue;
        const auto found = session.statuses().find(destination.id);
        Chip chip {&destination, found == session.statuses().end() ? ChatProviderStatus::idle() : found->second, {}};
        chip.label = chipLabel(destination, chip.status, session.ended().contains(destination.id));
        key += destination.id + '\n' + destination.name + '\n' + std::to_string(static_cast<int>(destination.platform))
            + chip.label + '\n' + std::to_string(static_cast<int>(chip.status.kind)) + chip.status.reason + '\n';
        chips.push_back(std::move(chip));
    }
    m_chipRow->setVisible(!chips.empty());
    if (m_chipsKey == key)
        return;
    m_chipsKey = key;
    clearLayout(*m_chips);
    QStringList reasons;
    for (const Chip& chip : chips) {
        const StreamPresetRecord& destination = *chip.destination;
        const bool reading = chip.status.kind == ChatProviderStatus::Kind::reading;
        auto* made = new ChatChip(KitSymbols::named(StreamPlatforms::glyph(destination.platform)),
            chatText(destination.name) + " \u00B7 " + chatText(chip.label), reading ? ZephylTheme::signal() : ZephylTheme::muted(),
            ChatChip::Look {}, m_chips->parentWidget());
        made->setObjectName("chatChip");
        made->setProperty("destinationID", chatText(destination.id));
        made->label()->setObjectName("chatChipText");
        made->setToolTip(chip.status.reason.empty() ? chatText(destination.name) : chatText(chip.status.reason));
        made->setAccessibleName(chatText(destination.name) + ": " + stateWord(chip.status.kind) + ". " + chatText(chip.status.reason));
        // Shown now, so that the line below measures the new chips.
        made->show();
        m_chips->addWidget(made);
        if (!chip.status.reason.empty())
            reasons << chatText(destination.name) + ": " + chatText(chip.status.reason);
    }
    m_chips->addStretch(1);
    m_reasons->setText(reasons.join("\n"));
    m_reasons->setVisible(!reasons.isEmpty());
    m_chipRow->setFixedHeight(m_chips->parentWidget()->sizeHint().height());
}

void LiveChatPanel::rebuildStrips()
{
    const ChatInbox& inbox = m_session->inbox();
    const auto pinned = inbox.pinned();
    const auto shown = inbox.onProgram();
    std::string key;
    for (const auto& message : {pinned, shown})
        key += message ? message->id + (message->isDeleted ? "d" : "-") + message->author + '\n' + message->text + '\n' : "\n";
    if (m_stripsKey == key)
        return;
    m_stripsKey = key;
    clearLayout(*m_strips);
    if (pinned)
        m_strips->addWidget(makeStrip("Pinned", *pinned, "Unpin", [this] { m_session->unpin(); }));
    if (shown)
        m_strips->addWidget(makeStrip("On program", *shown, "Hide", [this] { m_session->hideFromProgram(); }));
}

void LiveChatPanel::rebuildMessages()
{
    const auto& messages = m_session->inbox().messages();
    std::vector<std::string> ids;
    ids.reserve(messages.size());
    for (const auto& message : messages)
        ids.push_back(message.id);
    if (ids != m_shownIDs && !m_shownIDs.empty() && !m_atBottom)
        m_unseen = true;
    m_shownIDs = std::move(ids);
    std::vector<ChatMessageRow::Fields> rows;
    rows.reserve(messages.size());
    for (const auto& message : messages)
        if (!m_flaggedOnly || !message.flags.empty())
            rows.push_back(rowFields(message));
    m_list->messages().show(std::move(rows));
    if (m_atBottom)
        scrollToEnd();
}

ChatMessageRow::Fields LiveChatPanel::rowFields(const ChatMessage& message) const
{
    const ChatInbox& inbox = m_session->inbox();
    ChatMessageRow::Fields fields;
    fields.message = message;
    fields.pinned = inbox.pinnedID() == message.id;
    fields.shown = inbox.onProgramID() == message.id;
    fields.reason = m_session->moderationReason(message);
    if (const auto error = m_errors.find(message.id); error != m_errors.end())
        fields.error = error->second;
    fields.busy = m_busy.contains(message.id);
    return fields;
}

QWidget* LiveChatPanel::makeItem(const ChatMessageRow::Fields& fields, QWidget* parent)
{
    const ChatMessage& message = fields.message;
    // Each action redraws the panel after it: the inbox, the busy set or the notices changed.
    const auto then = [this](std::function<void()> action) {
        return [self = QPointer<LiveChatPanel>(this), action = std::move(action)] {
            if (!self)
                return;
            action();
            if (self)
                self->redraw();
        };
    };
    ChatMessageRow::Actions actions;
    actions.onPin = then([this, pinned = fields.pinned, id = message.id] {
        if (pinned)
            m_session->unpin();
        else
            m_session->pin(id);
    });
    actions.onShow = then([this, message] { select(message); });
    actions.onDelete = then([this, message] { moderate(ModerationAction::remove(message.id), message); });
    actions.onTimeout = then([this, message] { moderate(ModerationAction::timeout(message.authorID, 600), message); });
    actions.onBan = then([this, message] { askToBan(message); });

    // The row, and under a common question that is not deleted its "Add to answer book".
    auto* item = new QWidget(parent);
    item->setObjectName("chatListItem");
    auto* column = new QVBoxLayout(item);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new ChatMessageRow(fields, std::move(actions), item));
    const bool common = std::any_of(message.flags.begin(), message.flags.end(),
        [](const ChatFlag& flag) { return flag.kind == ChatFlag::Kind::commonQuestion; });
    if (common && !message.isDeleted) {
        auto* add = chatButton("Add to answer book", item);
        add->setObjectName("chatAddAnswer");
        connect(add, &KitButton::clicked, this, [this, message] { addToAnswerBook(message); });
        column->addWidget(add, 0, Qt::AlignLeft);
    }
    return item;
}

void LiveChatPanel::moderate(const ModerationAction& action, const ChatMessage& message)
{
    if (m_busy.contains(message.id))
        return;
    m_busy.insert(message.id);
    const QPointer<LiveChatPanel> self(this);
    m_session->moderate(action, message.id, [self, id = message.id](const ModerationResult& result) {
        if (!self)
            return;
        self->m_busy.erase(id);
        if (result.refusal)
            self->showError(*result.refusal, id);
        else
            self->redraw();
    });
}

void LiveChatPanel::select(const ChatMessage& message)
{
    if (m_session->inbox().onProgramID() == message.id) {
        m_session->hideFromProgram();
        return;
    }
    const ModerationResult result = m_session->showOnProgram(message.id);
    if (result.refusal)
        showError(*result.refusal, message.id);
}

void LiveChatPanel::showError(const std::string& text, const std::string& messageID)
{
    const std::uint64_t epoch = ++m_nextEpoch;
    m_errors[messageID] = text;
    m_errorEpochs[messageID] = epoch;
    const QPointer<LiveChatPanel> self(this);
    // A coarse timer may fire 5% early; the notice is promised for six seconds.
    QTimer::singleShot(noticeMilliseconds, Qt::PreciseTimer, this, [self, messageID, epoch] {
        if (!self)
            return;
        const auto found = self->m_errorEpochs.find(messageID);
        // A later refusal of the same message keeps its own six seconds.
        if (found == self->m_errorEpochs.end() || found->second != epoch)
            return;
        self->m_errorEpochs.erase(found);
        self->m_errors.erase(messageID);
        self->redraw();
    });
    redraw();
}

void LiveChatPanel::chooseReplyDestination()
{
    std::vector<const StreamPresetRecord*> choices;
    for (const auto& record : m_session->destinations())
        if (StreamPlatforms::supportsChat(record.platform) && !record.chatTarget.empty())
            choices.push_back(&record);
    if (std::none_of(choices.begin(), choices.end(), [this](const auto* d) { return d->id == m_replyDestination; }))
        m_replyDestination = choices.empty() ? std::string() : choices.front()->id;
    // The list is refilled only when the choices change, so an open list stays open while the
    // chat redraws the panel; the selection moves without touching the items.
    std::string key;
    for (const auto* record : choices)
        key += record->id + '\n' + record->name + '\n';
    if (m_replyChoicesKey != key) {
        m_replyChoicesKey = key;
        m_replyTo->clear();
        if (choices.empty())
            m_replyTo->addItem("No chat destination", QString());
        for (const auto* record : choices)
            m_replyTo->addItem(chatText(record->name), chatText(record->id));
    }
    const int current = m_replyTo->findData(chatText(m_replyDestination));
    if (current >= 0 && current != m_replyTo->currentIndex())
        m_replyTo->setCurrentIndex(current);
}

void LiveChatPanel::sendReply()
{
    if (m_sending || m_replyDestination.empty())
        return;
    m_sending = true;
    m_replyError.clear();
    const QPointer<LiveChatPanel> self(this);
    m_session->reply(m_replyDestination, m_replyText->toPlainText().toStdString(), [self](const ModerationResult& result) {
        if (!self)
            return;
        self->m_sending = false;
        if (result.refusal)
            self->m_replyError = *result.refusal;
        else
            self->m_replyText->clear();
        self->redraw();
    });
    redraw();
}

void LiveChatPanel::approve(const std::string& draftID, const std::string& text)
{
    if (m_submitted.contains(draftID))
        return;
    m_submitted.insert(draftID);
    m_replyError.clear();
    const QPointer<LiveChatPanel> self(this);
    m_session->approveDraft(draftID, text, [self, draftID](const ModerationResult& result) {
        if (!self)
            return;
        self->m_submitted.erase(draftID);
        if (result.refusal)
            self->m_replyError = *result.refusal;
        self->redraw();
    });
    redraw();
}

void LiveChatPanel::askToBan(const ChatMessage& message)
{
    m_banning = message;
    auto* dialog = new QMessageBox(QMessageBox::Warning, "Ban",
        "Ban " + (message.author.empty() ? QString("this author") : chatIsolated(chatText(message.author))) + " from this destination?",
        QMessageBox::NoButton, this);
    dialog->setObjectName("chatBanDialog");
    dialog->setTextFormat(Qt::PlainText);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* ban = dialog->addButton("Ban author", QMessageBox::DestructiveRole);
    dialog->addButton(QMessageBox::Cancel);
    const QPointer<LiveChatPanel> self(this);
    connect(dialog, &QMessageBox::finished, this, [self, dialog, ban] {
        if (self)
            self->answerBan(dialog->clickedButton() == ban);
    });
    dialog->open();
}

void LiveChatPanel::answerBan(bool confirmed)
{
    const auto message = std::exchange(m_banning, std::nullopt);
    if (confirmed && message)
        moderate(ModerationAction::ban(message->authorID), *message);
}

void LiveChatPanel::addToAnswerBook(const ChatMessage& message)
{
    m_addingQuestion = message;
    delete m_sheet;
    auto* sheet = new QDialog(this);
    m_sheet = sheet;
    sheet->setObjectName("answerBookSheet");
    sheet->setMinimumWidth(360);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(Space::sectionWide, Space::sectionWide, Space::sectionWide, Space::sectionWide);
    column->setSpacing(Space::large);
    column->addWidget(chatLabel("Add to answer book", 15, ZephylTheme::text(), sheet, ZephylTheme::Weight::semibold));
    auto* question = chatLabel(chatShownText(message.text), 12, ZephylTheme::text(), sheet);
    question->setWordWrap(true);
    question->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(question);
    auto* answer = new QPlainTextEdit(sheet);
    answer->setObjectName("answerBookAnswer");
    answer->setPlaceholderText("Your answer");
    column->addWidget(answer);
    auto* failure = chatLabel(QString(), 12, Paper::danger(), sheet);
    failure->setObjectName("answerBookFailure");
    failure->setWordWrap(true);
    failure->hide();
    column->addWidget(failure);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = chatButton("Cancel", sheet);
    buttons->addWidget(cancel);
    auto* save = chatButton("Save answer", sheet);
    save->setObjectName("answerBookSave");
    save->setEnabled(false);
    buttons->addWidget(save);
    column->addLayout(buttons);
    connect(answer, &QPlainTextEdit::textChanged, sheet,
        [answer, save] { save->setEnabled(!trimmed(answer->toPlainText().toStdString()).empty()); });
    connect(cancel, &KitButton::clicked, sheet, &QDialog::reject);
    connect(save, &KitButton::clicked, this, [this, answer] { (void)saveAnswer(answer->toPlainText().toStdString()); });
    connect(sheet, &QDialog::finished, this, [this] { m_addingQuestion.reset(); });
    sheet->open();
}

bool LiveChatPanel::saveAnswer(const std::string& answer)
{
    if (!m_addingQuestion || trimmed(answer).empty())
        return false;
    const auto store = ChatAssistantWorkspace::answers(m_home);
    AnswerBook book = store->book();
    book.entries.push_back(ChatAnswer {makeUUID(), m_addingQuestion->text, answer});
    store->update(std::move(book));
    if (!store->failure().empty()) {
        // The typed answer stays, with why it could not be kept.
        if (m_sheet)
            if (auto* failure = m_sheet->findChild<QLabel*>("answerBookFailure")) {
                failure->setText(chatText(store->failure()));
                failure->show();
            }
        return false;
    }
    m_addingQuestion.reset();
    if (m_sheet)
        static_cast<QDialog*>(m_sheet.data())->accept();
    return true;
}

QString LiveChatPanel::answerSheetFailure() const
{
    if (!m_sheet)
        return {};
    const auto* failure = m_sheet->findChild<QLabel*>("answerBookFailure");
    return failure && !failure->isHidden() ? failure->text() : QString();
}

void LiveChatPanel::setFlaggedOnly(bool on)
{
    m_flaggedOnly = on;
    redraw();
}

void LiveChatPanel::followScroll()
{
    // Called as the action is taken: the position is the one the bar moves to.
    const QScrollBar* bar = m_list->verticalScrollBar();
    m_atBottom = bar->maximum() - bar->sliderPosition() <= 28;
    if (m_atBottom && m_unseen) {
        m_unseen = false;
        m_newMessages->setVisible(false);
    }
}

void LiveChatPanel::scrollToEnd()
{
    QScrollBar* bar = m_list->verticalScrollBar();
    bar->setValue(bar->maximum());
    m_atBottom = true;
    m_unseen = false;
    m_newMessages->setVisible(false);
}

} // namespace ostrel
