/*
 * Draws a column of cards, one per stream destination, and passes the user's clicks to the
 * callbacks given at construction. Each call to show stores a full snapshot in m_input; fill then
 * writes that snapshot into the cards, so the snapshot must be in place before a card is filled.
 * Cards are kept while the list of ids stays the same and rebuilt when it changes. Handlers hold a
 * destination's id rather than its record; all but retry look the record up in the latest snapshot
 * when they fire. Removal goes through a confirmation dialog first.
 */
#include "Pages/Live/LiveDestinations.hpp"

#include "Kit/KitButton.hpp"
#include "Kit/KitSymbols.hpp"
#include "Kit/KitToggle.hpp"
#include "Kit/LayoutClearing.hpp"
#include "Kit/PageFrame.hpp"
#include "Kit/Paper.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Kit/StatusDisplays.hpp"
#include "Live/ForwarderProgress.hpp"
#include "Live/StreamPlatform.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace ostrel {

namespace {

// The label belongs to parent through Qt's object tree, so callers keep a plain pointer and do not
// delete it.
QLabel* line(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Names, addresses and server sentences come from outside: never rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    // QLabel paints its text with the WindowText role. The palette is copied, changed and set back
    // because palette() returns a const reference.
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QColor healthColor(DestinationHealth::State state)
{
    switch (state) {
    case DestinationHealth::State::idle: return ZephylTheme::faint();
    case DestinationHealth::State::connecting: return ZephylTheme::amber();
    case DestinationHealth::State::live: return ZephylTheme::signal();
    case DestinationHealth::State::reconnecting: return ZephylTheme::amber();
    case DestinationHealth::State::down: return ZephylTheme::tally();
    }
    // Reached only for a value outside the enumerators above; it then looks the same as idle.
    return ZephylTheme::faint();
}

} // namespace

// m_cards starts without a parent and is taken over by the column when it is added at the end. No
// cards exist until the first call to show.
LiveDestinations::LiveDestinations(Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
    , m_cards(new QVBoxLayout)
{
    setObjectName("liveDestinations");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::medium);
    auto* header = new QHBoxLayout;
    header->addWidget(new Kicker("Destinations", ZephylTheme::muted(), this));
    header->addStretch(1);
    m_add = new KitButton("+", OutlineButtonStyle {30, 6, 12, ZephylTheme::Weight::medium, 9}, this);
    m_add->setObjectName("addDestination");
    m_add->setAccessibleName("Add destination");
    connect(m_add, &KitButton::clicked, this, [this] {
        if (m_actions.onAdd)
            m_actions.onAdd();
    });
    header->addWidget(m_add);
    column->addLayout(header);
    m_empty = line("Add a destination, then turn it on to go live.", ZephylTheme::font(12), ZephylTheme::muted(), this);
    m_empty->setObjectName("destinationsEmpty");
    m_empty->setWordWrap(true);
    column->addWidget(m_empty);
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(Space::medium);
    column->addLayout(m_cards);
}

// Everything that does not begin with "http" counts as RTMP, an empty URL included; an https URL
// matches as well. A running test hides the last result: with lastTest "OK" the line ends in
// "Testing…" while testing is true and in "OK" afterwards.
std::string LiveDestinations::protocolLine(const StreamPresetRecord& record, bool testing)
{
    const std::string protocol = record.url.starts_with("http") ? "WHIP" : "RTMP";
    const std::string test = testing ? "Testing\u2026" : record.lastTest.empty() ? "Not tested" : record.lastTest;
    return protocol + " \u00B7 " + test;
}

std::string LiveDestinations::statsLine(const DestinationStats& stats)
{
    // The dash stands for a bitrate not measured yet, which differs from a measured zero, shown as
    // "0 kb/s". A bitrate of 4499.6 with 3 dropped and 1 retries gives "4500 kb/s · 3 dropped · 1
    // retries".
    std::string bitrate = "\u2014";
    if (stats.bitrateKbps) {
        char text[48];
        // snprintf cuts the text at the buffer's size, so a huge value is shortened instead of
        // running past the array.
        std::snprintf(text, sizeof text, "%.0f kb/s", *stats.bitrateKbps);
        bitrate = text;
    }
    return bitrate + " \u00B7 " + std::to_string(stats.dropped) + " dropped \u00B7 " + std::to_string(stats.retries)
        + " retries";
}

// What a card shows that a redraw may change.
struct LiveDestinations::Card {
    // Set once when the card is made. show compares these ids with the incoming presets to decide
    // whether the cards can stay.
    std::string id;
    // This pointer and those below are not owning: the widgets belong to their Qt parents, so
    // destroying a Card deletes no widget.
    PaperCard* widget = nullptr;
    SymbolView* glyph = nullptr;
    QLabel* title = nullptr;
    QLabel* protocol = nullptr;
    QLabel* address = nullptr;
    StatusDot* dot = nullptr;
    QLabel* health = nullptr;
    QLabel* figures = nullptr;
    KitButton* retry = nullptr;
    KitToggle* toggle = nullptr;
    QToolButton* actions = nullptr;
    QAction* chat = nullptr;
    QAction* test = nullptr;
    NoteLine* refusal = nullptr;
};

// Defined here, after Card is complete, because destroying the std::unique_ptr<Card> elements
// needs the full type.
LiveDestinations::~LiveDestinations() = default;

// Takes the complete state, not a change to it: whatever is absent from input, such as a refusal,
// disappears from the cards.
void LiveDestinations::show(Input input)
{
    // m_shown lets the first call through even if its input equals the default m_input.
    if (m_shown && input == m_input)
        return;
    // The sizes are compared first because this form of std::equal reads as many cards as there
    // are presets. Order counts too: ids a, b followed by b, a rebuild the cards, while a new name
    // for a keeps them and only refills their texts.
    const bool sameCards = m_shown && input.presets.size() == m_shownCards.size()
        && std::equal(input.presets.begin(), input.presets.end(), m_shownCards.begin(),
            [](const StreamPresetRecord& record, const auto& card) { return record.id == card->id; });
    m_shown = true;
    // Must come before any call to fill, which reads health, stats, tests and refusals from
    // m_input.
    m_input = std::move(input);
    m_add->setEnabled(!m_input.starting);
    m_empty->setVisible(m_input.presets.empty());
    if (sameCards) {
        for (std::size_t index = 0; index < m_shownCards.size(); ++index)
            fill(*m_shownCards[index], m_input.presets[index]);
        return;
    }
    // A card's own control may be what asked for this redraw: old cards leave once it is done.
    m_shownCards.clear();
    clearLayout(*m_cards);
    for (const auto& record : m_input.presets) {
        auto card = makeCard(record);
        fill(*card, record);
        m_cards->addWidget(card->widget);
        m_shownCards.push_back(std::move(card));
    }
}

// Returns a copy, so a callback that leads to another show, and so replaces m_input, does not
// invalidate the record it was handed. An id no longer in the list gives nullopt, and the handlers
// then do nothing.
std::optional<StreamPresetRecord> LiveDestinations::record(const std::string& id) const
{
    for (const auto& record : m_input.presets)
        if (record.id == id)
            return record;
    return std::nullopt;
}

// Builds the widgets and connections only; the texts, visibility and enabled states that depend on
// the record come from fill, which show calls straight after.
std::unique_ptr<LiveDestinations::Card> LiveDestinations::makeCard(const StreamPresetRecord& record)
{
    auto made = std::make_unique<Card>();
    Card& parts = *made;
    // Set before the helpers below run, because makeCardTexts and makeCardActions copy this id
    // into their handlers.
    parts.id = record.id;
    auto* card = new PaperCard(ZephylTheme::raised(), 10, Qt::transparent, this);
    parts.widget = card;
    card->setObjectName("destinationCard");
    card->setProperty("destinationID", QString::fromStdString(record.id));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(Space::mediumWide, Space::mediumWide, Space::mediumWide, Space::mediumWide);
    row->setSpacing(Space::regular);
    card->content()->addLayout(row);

    parts.glyph = new SymbolView(KitSymbol::radioWaves, 14, ZephylTheme::text(), ZephylTheme::Weight::regular, card);
    parts.glyph->setFixedSize(30, 32);
    row->addWidget(parts.glyph, 0, Qt::AlignTop);
    row->addLayout(makeCardTexts(parts, card), 1);

    parts.toggle = new KitToggle(KitToggle::Kind::switchTrack, QString(), card);
    parts.toggle->setObjectName("destinationSwitch");
    // Only forwards the request. The stored state comes back through show, where fill sets the
    // switch from record.enabled.
    connect(parts.toggle, &KitToggle::toggleRequested, this, [this, id = record.id](bool on) {
        if (const auto current = this->record(id); current && m_actions.onToggle)
            m_actions.onToggle(*current, on);
    });
    row->addWidget(parts.toggle, 0, Qt::AlignTop);
    row->addWidget(makeCardActions(parts, card), 0, Qt::AlignTop);

    parts.refusal = new NoteLine(QString(), Paper::danger(), card);
    parts.refusal->setObjectName("destinationRefusal");
    parts.refusal->setTextFormat(Qt::PlainText);
    parts.refusal->setWordWrap(true);
    parts.refusal->setContentsMargins(Space::mediumWide, 0, Space::mediumWide, Space::medium);
    card->content()->addWidget(parts.refusal);
    return made;
}

QVBoxLayout* LiveDestinations::makeCardTexts(Card& parts, QWidget* card)
{
    // A long name, address or test result wraps or clips inside its card; it never widens the
    // column past the window's edge.
    const auto wrapping = [card](const QFont& font, const QColor& color, const char* name) {
        auto* label = line(QString(), font, color, card);
        label->setObjectName(name);
        label->setWordWrap(true);
        // Ignored makes the layout disregard the text's own preferred width, so the label takes
        // whatever width the card leaves it.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        return label;
    };
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::lines);
    parts.title = wrapping(ZephylTheme::font(13, ZephylTheme::Weight::medium), ZephylTheme::text(), "destinationName");
    texts->addWidget(parts.title);
    parts.protocol = wrapping(ZephylTheme::font(11), ZephylTheme::muted(), "destinationProtocol");
    texts->addWidget(parts.protocol);
    parts.address = wrapping(ZephylTheme::monoFont(11), ZephylTheme::muted(), "destinationAddress");
    parts.address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(parts.address);
    auto* status = new QHBoxLayout;
    status->setSpacing(Space::small);
    parts.dot = new StatusDot(ZephylTheme::faint(), 6, card);
    status->addWidget(parts.dot);
    parts.health = wrapping(ZephylTheme::font(11), ZephylTheme::text2(), "destinationHealth");
    status->addWidget(parts.health, 1);
    texts->addLayout(status);
    parts.figures = wrapping(ZephylTheme::monoFont(11), ZephylTheme::muted(), "destinationStats");
    texts->addWidget(parts.figures);
    parts.retry = new KitButton("Retry", OutlineButtonStyle {}, card);
    parts.retry->setObjectName("destinationRetry");
    // Passes the id alone, without the lookup in the snapshot that the switch and the menu items
    // do.
    connect(parts.retry, &KitButton::clicked, this, [this, id = parts.id] {
        if (m_actions.onRetry)
            m_actions.onRetry(id);
    });
    texts->addWidget(parts.retry, 0, Qt::AlignLeft);
    return texts;
}

QToolButton* LiveDestinations::makeCardActions(Card& parts, QWidget* card)
{
    parts.actions = new QToolButton(card);
    parts.actions->setObjectName("destinationActions");
    parts.actions->setText("\u2026");
    parts.actions->setAutoRaise(true);
    parts.actions->setFixedWidth(24);
    // One press opens the menu at once; the button has no action of its own.
    parts.actions->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(parts.actions);
    menu->setObjectName("destinationMenu");
    // QMenu hides the tooltips of its actions by default, and fill uses one to say why chat cannot
    // be opened.
    menu->setToolTipsVisible(true);
    // Each item acts on the record as it is now: the card outlives edits of its destination.
    const auto item = [this, menu, id = parts.id](const QString& title, const char* name,
                          std::function<void(const StreamPresetRecord&)> action) {
        QAction* added = menu->addAction(title);
        added->setObjectName(name);
        connect(added, &QAction::triggered, this, [this, id, action = std::move(action)] {
            if (const auto current = this->record(id); current && action)
                action(*current);
        });
        return added;
    };
    item("Edit", "edit", [this](const StreamPresetRecord& current) {
        if (m_actions.onEdit)
            m_actions.onEdit(current);
    });
    // Kept in the card, like the test item, because fill enables and disables it; the other two
    // items need no later change.
    parts.chat = item("Open chat", "openChat", [this](const StreamPresetRecord& current) {
        if (m_actions.onOpenChat)
            m_actions.onOpenChat(current);
    });
    parts.test = item("Test", "test", [this](const StreamPresetRecord& current) {
        if (m_actions.onTest)
            m_actions.onTest(current);
    });
    item("Remove", "remove", [this](const StreamPresetRecord& current) { askToRemove(current); });
    // setMenu does not take ownership; the menu is freed with the button because the button is its
    // parent.
    parts.actions->setMenu(menu);
    return parts.actions;
}

// Runs for new and kept cards alike, so every property that can vary is set in both directions,
// not only switched on.
void LiveDestinations::fill(Card& card, const StreamPresetRecord& record)
{
    // Leaves an unchanged label alone, so a mouse selection in the address lasts through redraws
    // that only change the figures.
    const auto setText = [](QLabel* label, const QString& text) {
        if (label->text() != text)
            label->setText(text);
    };
    const QString name = QString::fromStdString(record.name);
    // A glyph name that matches no known symbol falls back to the radio waves.
    card.glyph->setSymbol(KitSymbols::named(StreamPlatforms::glyph(record.platform)).value_or(KitSymbol::radioWaves));
    setText(card.title, name);
    setText(card.protocol, QString::fromStdString(protocolLine(record, m_input.testing.contains(record.id))));
    setText(card.address, QString::fromStdString(record.url));

    const auto found = m_input.health.find(record.id);
    // A destination without a health entry is treated as idle and its figures are hidden. One with
    // health but no stats yet shows default figures instead.
    const DestinationHealth health = found == m_input.health.end() ? DestinationHealth::idle() : found->second;
    card.dot->setColor(healthColor(health.state));
    setText(card.health, QString::fromStdString(watchdogLabel(health, m_input.programHealth)));
    card.figures->setVisible(found != m_input.health.end());
    if (found != m_input.health.end()) {
        const auto stats = m_input.stats.find(record.id);
        setText(card.figures,
            QString::fromStdString(statsLine(stats == m_input.stats.end() ? DestinationStats {} : stats->second)));
    }
    card.retry->setVisible(health.state == DestinationHealth::State::down);
    card.retry->setAccessibleName("Retry " + name);

    card.toggle->setAccessibleName("Use " + name);
    card.toggle->setOn(record.enabled);
    card.toggle->setEnabled(!m_input.starting);
    card.actions->setAccessibleName("Actions for " + name);
    card.actions->setEnabled(!m_input.starting);
    if (record.chatTarget.empty()) {
        card.chat->setToolTip("Add a chat target in Edit first.");
        card.chat->setEnabled(false);
    } else {
        card.chat->setToolTip("Open this inbox while off air.");
        // Three conditions must hold: a chat target, a platform with chat support, and a
        // destination that is not live. Connecting, reconnecting and down still allow it.
        card.chat->setEnabled(StreamPlatforms::supportsChat(record.platform) && health.state != DestinationHealth::State::live);
    }
    // Blocks a second test of the same destination while one is running; other cards are
    // unaffected.
    card.test->setEnabled(!m_input.testing.contains(record.id));

    const auto refusal = m_input.refusals.find(record.id);
    const QString note = refusal == m_input.refusals.end() ? QString() : QString::fromStdString(refusal->second);
    setText(card.refusal, note);
    card.refusal->setVisible(!note.isEmpty());
}

void LiveDestinations::askToRemove(const StreamPresetRecord& record)
{
    // Kept as a copy because the answer arrives later, when the list may have been replaced. The
    // removal therefore acts on the record as it was when the question was asked.
    m_removing = record;
    auto* dialog = new QMessageBox(QMessageBox::Warning, "Remove destination",
        "Remove this destination and its saved credentials?", QMessageBox::NoButton, this);
    dialog->setObjectName("removeDestinationDialog");
    dialog->setTextFormat(Qt::PlainText);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* confirm = dialog->addButton("Remove destination", QMessageBox::DestructiveRole);
    dialog->addButton(QMessageBox::Cancel);
    const QPointer<LiveDestinations> self(this);
    // Every way of closing the dialog ends here. Only the destructive button counts as a yes;
    // Cancel and Escape arrive as false and clear the pending record.
    connect(dialog, &QMessageBox::finished, this, [self, dialog, confirm] {
        if (self)
            self->answerRemove(dialog->clickedButton() == confirm);
    });
    // open() returns immediately, so the code after the call to askToRemove runs before the user
    // has answered.
    dialog->open();
}

void LiveDestinations::answerRemove(bool confirmed)
{
    // Empties m_removing before the callback runs, so one question leads to at most one removal
    // and the callback finds no leftover record.
    const auto record = std::exchange(m_removing, std::nullopt);
    if (confirmed && record && m_actions.onRemove)
        m_actions.onRemove(*record);
}

} // namespace ostrel
