/*
 * Shows the answer book as editable fields and writes each edit back to the shared store. An edit
 * copies the store's book, changes one part, passes the whole to update() and then refreshes the
 * widgets from the store; changes made elsewhere arrive through a listener and end in the same
 * refresh. Cards are tied to entries by id and remade only when the list of ids changes, so typing
 * does not destroy the field being typed in. The outer widget decides whether the section is
 * enabled, by polling the destinations while it is visible.
 */
#include "Pages/Live/ChatAssistantSettings.hpp"

#include "Pages/PageText.hpp"
#include "Home/LegacyPaths.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/KitField.hpp"
#include "Kit/KitToggle.hpp"
#include "Kit/LayoutClearing.hpp"
#include "Kit/Paper.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Live/Chat/AnswerBook.hpp"
#include "Live/Chat/ChatAssistant.hpp"
#include "Live/Chat/ChatAssistantWorkspace.hpp"
#include "Live/StreamPresetEdit.hpp"
#include "Support/UUID.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace ostrel {

namespace {

QLabel* mutedLine(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(ZephylTheme::font(13));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ZephylTheme::muted());
    label->setPalette(palette);
    return label;
}

// A plain-text field that grows with its lines instead of scrolling.
QTextEdit* growingField(const QString& placeholder, const QString& accessibleName, QWidget* parent)
{
    auto* field = new QTextEdit(parent);
    field->setAcceptRichText(false);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(accessibleName);
    field->setFont(ZephylTheme::font(13));
    field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    field->setLineWrapMode(QTextEdit::WidgetWidth);
    auto fit = [field] {
        // The fixed height is the document's height plus both frame edges and 4 pixels of slack,
        // but at least one line of the font plus 12. With a document 34 high and a frame of 1,
        // that is 34 + 2 + 4 = 40.
        const int height = static_cast<int>(field->document()->size().height()) + 2 * field->frameWidth() + 4;
        field->setFixedHeight(std::max(height, field->fontMetrics().height() + 12));
    };
    QObject::connect(field->document(), &QTextDocument::contentsChanged, field, fit);
    // An empty new document has signalled no change yet, so the first height is set by hand.
    fit();
    return field;
}

// Setting the text of a QTextEdit puts the cursor back at the start and drops the undo history, so
// a field that already shows the value is left alone. This is what lets refresh() run after each
// keystroke.
void setIfChanged(QTextEdit* field, const std::string& text)
{
    const QString value = QString::fromStdString(text);
    if (field->toPlainText() != value)
        field->setPlainText(value);
}

// The same guard for a one-line field: setText would move the cursor to the end while someone
// edits in the middle.
void setIfChanged(KitField* field, const std::string& text)
{
    const QString value = QString::fromStdString(text);
    if (field->text() != value)
        field->setText(value);
}

// Returns a pointer into the given book's entries, or null when no entry has the id. It is valid
// only until entries are added or removed, or the book is moved from or destroyed.
ChatAnswer* entry(AnswerBook& book, const std::string& id)
{
    const auto found = std::find_if(book.entries.begin(), book.entries.end(),
        [&](const ChatAnswer& candidate) { return candidate.id == id; });
    return found == book.entries.end() ? nullptr : &*found;
}

} // namespace

// Edits made elsewhere (another window, the chat panel's sheet) reach the section through the
// store's listeners.
class SectionListener final : public AnswerBookListener {
public:
    explicit SectionListener(ChatAssistantSettingsSection* section) : m_section(section) {}
    void configurationChanged() override
    {
        // The refresh waits for the next turn of the event loop, so it runs after the store's
        // notification has returned. The section is the timer's context object, so a section
        // destroyed in the meantime gets no call.
        if (m_section)
            QTimer::singleShot(0, m_section.data(), [section = m_section] {
                if (section)
                    section->refresh();
            });
    }

private:
    QPointer<ChatAssistantSettingsSection> m_section;
};

// The widgets come first, and observing the store and the first refresh last, because refresh()
// touches nearly all the widgets made here. The listener is kept in m_listener for as long as the
// section lives.
ChatAssistantSettingsSection::ChatAssistantSettingsSection(std::shared_ptr<AnswerBookStore> answers, bool available,
    QWidget* parent)
    : QWidget(parent)
    , m_answers(std::move(answers))
    , m_listener(std::make_shared<SectionListener>(this))
    , m_available(available)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* group = new SettingsGroup("Chat assistant", this);
    outer->addWidget(group);
    m_column = new QWidget(group);
    group->addRow(m_column);
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(Space::largeWide, Space::largeWide, Space::largeWide, Space::largeWide);
    column->setSpacing(Space::large);

    m_enabled = new KitToggle(KitToggle::Kind::switchTrack, "Chat assistant", m_column);
    m_enabled->setObjectName("chatAssistantSwitch");
    column->addWidget(m_enabled, 0, Qt::AlignLeft);
    connect(m_enabled, &KitToggle::toggleRequested, this, [this](bool on) {
        // Each handler starts from a fresh copy of the store's book rather than from the widgets,
        // so saving one field keeps what another window has changed in the others.
        AnswerBook book = m_answers->book();
        book.enabled = on;
        update(std::move(book));
    });
    // The reason is passed with its length, so it need not end in a null character.
    m_unavailable = mutedLine(QString::fromUtf8(ChatAssistant::unavailableReason.data(),
                                  static_cast<int>(ChatAssistant::unavailableReason.size())),
        m_column);
    m_unavailable->setObjectName("chatAssistantUnavailable");
    column->addWidget(m_unavailable);
    column->addWidget(mutedLine(saidText("Drafts are written on this Mac. Nothing is sent until you approve it."), m_column));

    auto* fields = new QVBoxLayout;
    fields->setSpacing(Space::medium);
    column->addLayout(fields);
    m_handle = new KitField(KitField::Kind::theme, "Operator handle (for example, @yourhandle)", false, m_column);
    m_handle->setObjectName("operatorHandle");
    m_handle->setAccessibleName("Operator handle");
    fields->addWidget(m_handle);
    // QLineEdit emits textEdited for the user's edits but not for setText, so a refresh that fills
    // this field does not write it back to the store.
    connect(m_handle, &QLineEdit::textEdited, this, [this](const QString& text) {
        AnswerBook book = m_answers->book();
        book.operatorHandle = text.toStdString();
        update(std::move(book));
    });
    m_name = new KitField(KitField::Kind::theme, "Operator display name", false, m_column);
    m_name->setObjectName("operatorName");
    m_name->setAccessibleName("Operator display name");
    fields->addWidget(m_name);
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        AnswerBook book = m_answers->book();
        book.operatorName = text.toStdString();
        update(std::move(book));
    });
    auto* heading = new QLabel("Answer book", m_column);
    heading->setFont(ZephylTheme::font(13, ZephylTheme::Weight::semibold));
    fields->addWidget(heading);
    fields->addWidget(mutedLine("Write the facts viewers should receive. When on-device wording is unavailable, "
                                "drafts use your answer verbatim.",
        m_column));
    m_empty = mutedLine("No answers yet. Example questions: What microphone do you use? Where can I find your "
                        "schedule?",
        m_column);
    m_empty->setObjectName("answerBookEmpty");
    fields->addWidget(m_empty);
    m_cards = new QVBoxLayout;
    m_cards->setSpacing(Space::medium);
    fields->addLayout(m_cards);
    auto* add = new KitButton("Add question and answer", OutlineButtonStyle {}, m_column);
    add->setObjectName("addAnswer");
    fields->addWidget(add, 0, Qt::AlignLeft);
    connect(add, &KitButton::clicked, this, [this] {
        AnswerBook book = m_answers->book();
        // The entry begins with a new id and two empty texts. The new id makes the refresh in
        // update() see a changed list and build its card.
        book.entries.push_back({makeUUID(), "", ""});
        update(std::move(book));
    });

    m_failure = new NoteLine(QString(), Paper::danger(), m_column);
    m_failure->setObjectName("answerBookFailure");
    m_failure->setTextFormat(Qt::PlainText);
    column->addWidget(m_failure);

    // The store is observed before the first read, so a change that follows the read is still
    // announced.
    m_answers->observe(m_listener);
    refresh();
}

ChatAssistantSettingsSection::~ChatAssistantSettingsSection() = default;

void ChatAssistantSettingsSection::setAvailable(bool available)
{
    m_available = available;
    refresh();
}

// The section refreshes at once instead of waiting for the listener's queued turn, so the cards
// and the store's failure text are current when this returns.
void ChatAssistantSettingsSection::update(AnswerBook book)
{
    m_answers->update(std::move(book));
    refresh();
}

void ChatAssistantSettingsSection::refresh()
{
    const AnswerBook& book = m_answers->book();
    // Disabling the column disables everything in it, but the fields are still filled below, so
    // the book remains readable.
    m_column->setEnabled(m_available);
    m_unavailable->setVisible(!m_available);
    m_enabled->setOn(book.enabled);
    setIfChanged(m_handle, book.operatorHandle);
    setIfChanged(m_name, book.operatorName);
    m_empty->setVisible(book.entries.empty());
    std::vector<std::string> ids;
    for (const auto& answer : book.entries)
        ids.push_back(answer.id);
    // Ids are compared in order. Editing the answer of b in {a, b} leaves the list equal and the
    // cards in place; adding c gives {a, b, c}, and all three cards are made anew.
    if (ids != m_cardIDs)
        rebuildCards();
    // The ids now match the entries one for one, so the card at position 0 belongs to entry 0 and
    // so on. Filling by position relies on the check above.
    for (int index = 0; index < m_cards->count(); ++index) {
        QWidget* card = m_cards->itemAt(index)->widget();
        setIfChanged(card->findChild<QTextEdit*>("answerQuestion"), book.entries[static_cast<std::size_t>(index)].question);
        setIfChanged(card->findChild<QTextEdit*>("answerText"), book.entries[static_cast<std::size_t>(index)].answer);
    }
    m_failure->setNote(QString::fromStdString(m_answers->failure()));
}

void ChatAssistantSettingsSection::rebuildCards()
{
    // m_cardIDs is rebuilt together with the layout; if the two fell out of step, refresh() would
    // pair cards with the wrong entries.
    clearLayout(*m_cards);
    m_cardIDs.clear();
    for (const auto& answer : m_answers->book().entries) {
        m_cards->addWidget(makeCard(answer.id));
        m_cardIDs.push_back(answer.id);
    }
}

QWidget* ChatAssistantSettingsSection::makeCard(const std::string& id)
{
    auto* card = new QFrame(m_column);
    card->setObjectName("answerCard");
    card->setAutoFillBackground(true);
    QPalette palette = card->palette();
    palette.setColor(QPalette::Window, ZephylTheme::bg());
    card->setPalette(palette);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(Space::medium, Space::medium, Space::medium, Space::medium);
    column->setSpacing(Space::regular);
    // Both fields start empty, and refresh() fills them once the cards are in the layout. It looks
    // them up by object name, so the names set here must match the ones it searches for.
    auto* question = growingField("Question", "Answer book question", card);
    question->setObjectName("answerQuestion");
    auto* answer = growingField("Your answer", "Answer book answer", card);
    answer->setObjectName("answerText");
    column->addWidget(question);
    column->addWidget(answer);
    auto* remove = new KitButton("Remove answer", OutlineButtonStyle {}, card);
    remove->setObjectName("removeAnswer");
    column->addWidget(remove, 0, Qt::AlignLeft);

    // Setting the text from the store must not write it back.
    auto edited = [this, id](QTextEdit* field, std::string ChatAnswer::*member) {
        // The handler keeps the id rather than a position, as positions shift when an earlier
        // entry is removed.
        connect(field, &QTextEdit::textChanged, this, [this, id, field, member] {
            AnswerBook book = m_answers->book();
            ChatAnswer* found = entry(book, id);
            const std::string text = field->toPlainText().toStdString();
            // QTextEdit emits textChanged for text set by code too. When refresh() puts "Mic?" in
            // the field, the entry already holds "Mic?" and nothing is saved; typing one more
            // letter differs and goes on. An entry that has been removed elsewhere is not brought
            // back.
            if (!found || (*found).*member == text)
                return;
            (*found).*member = text;
            update(std::move(book));
        });
    };
    edited(question, &ChatAnswer::question);
    edited(answer, &ChatAnswer::answer);
    connect(remove, &KitButton::clicked, this, [this, id] {
        AnswerBook book = m_answers->book();
        // Removal goes by id, so an entry already gone from the store leaves the list as it was.
        std::erase_if(book.entries, [&](const ChatAnswer& candidate) { return candidate.id == id; });
        update(std::move(book));
    });
    return card;
}

// The section's initialiser reads m_home, since home has been moved from by then; m_home must
// therefore stay declared before m_section. The section begins as unavailable until the first
// reload.
ChatAssistantSettings::ChatAssistantSettings(std::filesystem::path home, QWidget* parent)
    : QWidget(parent)
    , m_home(std::move(home))
    , m_section(new ChatAssistantSettingsSection(ChatAssistantWorkspace::answers(m_home), false, this))
    , m_reload(new QTimer(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_section);
    m_reload->setInterval(reloadMilliseconds);
    connect(m_reload, &QTimer::timeout, this, &ChatAssistantSettings::reloadDestinations);
}

void ChatAssistantSettings::reloadDestinations()
{
    std::vector<StreamPresetRecord> destinations;
    try {
        destinations = StreamPresetEdit::load(LegacyPaths {m_home}.streamPresetsFile());
    } catch (const std::exception&) {
        // A missing or damaged file: no destination has chat until it is fixed.
        destinations.clear();
    }
    // This runs on each tick even when the answer is the same, and setAvailable() refreshes the
    // whole section each time.
    m_section->setAvailable(ChatAssistantWorkspace::chatAvailable(destinations));
}

void ChatAssistantSettings::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Read at once, because the timer's first tick comes only 2000 ms after it starts.
    reloadDestinations();
    m_reload->start();
}

void ChatAssistantSettings::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // No file is read while the widget is hidden; the next show reads it before restarting the
    // timer, so a change made meanwhile is picked up then.
    m_reload->stop();
}

} // namespace ostrel
