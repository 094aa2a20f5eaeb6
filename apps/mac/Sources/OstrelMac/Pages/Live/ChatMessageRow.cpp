/*
 * Builds the whole row once, in the constructor, from the Fields it is given: header, text, flags,
 * deletion mark, actions and refusal are stacked in that order. No code here updates the labels
 * later, so a changed message needs a new row. After construction the one thing that changes is
 * the opacity of the action line, driven by enter and leave events through setHovering. The icon
 * buttons and the context menu run the same handed-in Actions and apply the same enabling rules,
 * written out once in buildActions and once in makeMenu, so a change to one belongs in the other
 * too.
 */
#include "Pages/Live/ChatMessageRow.hpp"

#include "Kit/KitButton.hpp"
#include "Kit/KitPainting.hpp"
#include "Kit/PageFrame.hpp"
#include "Kit/Paper.hpp"
#include "Live/StreamPlatform.hpp"
#include "Pages/Live/ChatMessageText.hpp"
#include "Pages/Live/ChatText.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QContextMenuEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

#include <ctime>
#include <map>

namespace ostrel {

namespace {

// Kinds that share a colour share a return. The switch has no default, so a compiler that checks
// enum switches can point out a new kind; until it is given a case, it would fall through to the
// muted colour below.
QColor flagColor(const ChatFlag& flag)
{
    switch (flag.kind) {
    case ChatFlag::Kind::question:
    case ChatFlag::Kind::mention: return ZephylTheme::cyan();
    case ChatFlag::Kind::report: return Paper::danger();
    case ChatFlag::Kind::moderator: return ZephylTheme::signal();
    case ChatFlag::Kind::commonQuestion:
    case ChatFlag::Kind::paid: return ZephylTheme::amber();
    }
    return ZephylTheme::muted();
}

// The viewer's wall clock in 24-hour form, in the Mac's time zone: five past nine in the morning
// gives "09:05".
std::string timeOfDay(ChatTime time)
{
    // to_time_t takes only the system clock's own resolution, so the time is cast to that first.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(time));
    // localtime_r fills this local struct rather than the static buffer that localtime shares
    // between callers.
    std::tm local {};
    localtime_r(&seconds, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M", &local);
    return text;
}

// A line that scrolls sideways when its chips outgrow the row, without scroll bars.
QScrollArea* sideways(QWidget* content, QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content is stretched to the viewport when it is narrower, and keeps its minimum size and
    // scrolls when it is wider.
    area->setWidgetResizable(true);
    area->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    // The area takes ownership of the content here, which is why a caller may create it without a
    // parent.
    area->setWidget(content);
    // The height is read once, so the content must already hold its chips; anything added later
    // would not make the line taller.
    area->setFixedHeight(content->sizeHint().height());
    return area;
}

// Draws a symbol in a given colour, for places that take an icon and not a widget. The pixmap is
// 28 by 28 pixels with a ratio of 2, so the painter works in 14 by 14 points and the icon is sharp
// on a Retina screen.
QIcon tinted(KitSymbol symbol, const QColor& color)
{
    constexpr int side = 14;
    QPixmap pixmap(2 * side, 2 * side);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    KitSymbols::draw(painter, symbol, QRectF(0, 0, side, side), side, color);
    // Painting has to end before the pixmap is handed to the icon.
    painter.end();
    return QIcon(pixmap);
}

// The action icons, drawn once: a busy chat makes rows all the time.
QIcon actionIcon(KitSymbol symbol)
{
    // Keyed by symbol alone, which is enough because each icon here has the same size of 14. The
    // map has no lock and relies on rows being made on the main thread.
    static std::map<KitSymbol, QIcon> drawn;
    const auto found = drawn.find(symbol);
    return found != drawn.end() ? found->second : drawn.emplace(symbol, KitSymbols::icon(symbol, 14)).first->second;
}

} // namespace

// --- The chip ---

ChatChip::ChatChip(std::optional<KitSymbol> glyph, const QString& text, const QColor& ink, Look look, QWidget* parent)
    : QWidget(parent)
    , m_label(chatLabel(text, look.size, ink, this, look.weight))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(look.horizontal, look.vertical, look.horizontal, look.vertical);
    row->setSpacing(Space::snug);
    if (glyph) {
        auto* symbol = new SymbolView(*glyph, look.size, ink, look.weight, this);
        // The label beside it already says what the chip means, so the symbol is given no name of
        // its own.
        symbol->setAccessibleName(QString());
        row->addWidget(symbol);
    }
    row->addWidget(m_label);
    // Fixed both ways, the chip stays at its size hint, and spare width in a line goes to the
    // stretch and not into the capsule.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Read back from the palette, where chatLabel put it, so there is no second copy of the colour to
// keep in step.
QColor ChatChip::ink() const
{
    return m_label->palette().color(QPalette::WindowText);
}

// A parent paints before its children, so the capsule lies behind the symbol and the label.
void ChatChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    KitPainting::capsule(painter, QRectF(rect()), ZephylTheme::raised());
}

// --- The row ---

ChatMessageRow::ChatMessageRow(Fields fields, Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_fields(std::move(fields))
    , m_actions(std::move(actions))
{
    // Refers to the member and not to the parameter, which has been moved from by now.
    const ChatMessage& message = m_fields.message;
    setObjectName("chatMessageRow");
    setProperty("messageID", chatText(message.id));
    const QColor ink = message.isDeleted ? ZephylTheme::muted() : ZephylTheme::text();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Space::tight, Space::cosy, Space::tight, Space::cosy);
    column->setSpacing(Space::snug);

    column->addLayout(buildHeader(ink));

    auto* text = new ChatMessageText(message.text, 12, ink, this);
    text->setObjectName("chatText");
    // The text widget has set its own font while being built, so that font is fetched and altered;
    // a fresh QFont would lose its size and family.
    QFont font = text->font();
    font.setStrikeOut(message.isDeleted);
    text->setFont(font);
    column->addWidget(text);

    if (!message.flags.empty())
        column->addWidget(buildFlags());
    if (message.isDeleted) {
        auto* deleted = chatLabel("Deleted", 10, ZephylTheme::muted(), this);
        deleted->setObjectName("chatDeleted");
        column->addWidget(deleted);
    }

    column->addWidget(buildActions());

    // A refusal stands below the actions that led to it. It wraps, as its length is not bounded
    // here, and its accessible name adds what was refused, which sighted users get from the place
    // and colour.
    if (m_fields.error) {
        auto* refusal = chatLabel(chatText(*m_fields.error), 12, Paper::danger(), this);
        refusal->setObjectName("chatRefusal");
        refusal->setWordWrap(true);
        refusal->setAccessibleName("Moderation refused: " + chatText(*m_fields.error));
        column->addWidget(refusal);
    }
    // Owned by the row but not added to the column, so it takes no space in the layout.
    new EdgeLine(EdgeLine::Edge::bottom, this);
}

// The platform's glyph, the author, any badges and the time.
QHBoxLayout* ChatMessageRow::buildHeader(const QColor& ink)
{
    const ChatMessage& message = m_fields.message;
    auto* header = new QHBoxLayout;
    header->setSpacing(Space::compact);
    // A platform whose glyph name is not a known symbol gets a dot, so the header keeps its shape.
    auto* glyph = new SymbolView(KitSymbols::named(StreamPlatforms::glyph(message.platform)).value_or(KitSymbol::dot), 11,
        ZephylTheme::muted(), ZephylTheme::Weight::regular, this);
    glyph->setObjectName("chatPlatform");
    glyph->setAccessibleName(chatText(std::string(StreamPlatforms::displayName(message.platform))));
    header->addWidget(glyph);
    auto* author = chatLabel(chatText(message.author), 12, ink, this, ZephylTheme::Weight::semibold);
    author->setObjectName("chatAuthor");
    header->addWidget(author);
    // Badges are joined into one label with a middle dot: "a" and "b" become "a · b". With no
    // badges there is no label, and so no extra gap in the header.
    if (!message.badges.empty()) {
        std::string badges;
        for (const auto& badge : message.badges)
            badges += (badges.empty() ? "" : " \u00B7 ") + badge;
        auto* line = chatLabel(chatText(badges), 12, ZephylTheme::muted(), this);
        line->setObjectName("chatBadges");
        header->addWidget(line);
    }
    // The stretch pushes the time to the right edge. It can shrink to nothing in a narrow row, so
    // the fixed spacing after it still parts the time from the author.
    header->addStretch(1);
    header->addSpacing(Space::tight);
    auto* time = chatLabel(chatText(timeOfDay(message.sentAt)), 10, ZephylTheme::muted(), this);
    time->setFont(ZephylTheme::monoFont(10));
    header->addWidget(time);
    return header;
}

// The message's flags as chips, in a line that scrolls sideways.
QWidget* ChatMessageRow::buildFlags()
{
    const ChatMessage& message = m_fields.message;
    // Has no parent yet: sideways() hands it to the scroll area below.
    auto* chips = new QWidget;
    auto* line = new QHBoxLayout(chips);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(Space::snug);
    for (const auto& flag : message.flags) {
        auto* chip = new ChatChip(std::nullopt, chatText(flag.label()), flagColor(flag),
            ChatChip::Look {10, ZephylTheme::Weight::semibold, 7, 4}, chips);
        chip->setObjectName("chatFlagChip");
        chip->label()->setObjectName("chatFlag");
        // Shown now, so that the line measures its chips before the row is on screen.
        chip->show();
        line->addWidget(chip);
    }
    // Keeps the chips packed to the left when they do not fill the row.
    line->addStretch(1);
    auto* scroller = sideways(chips, this);
    scroller->setObjectName("chatFlags");
    return scroller;
}

// Pin, Show on program and the moderation buttons, dimmed until the row is hovered.
QWidget* ChatMessageRow::buildActions()
{
    const ChatMessage& message = m_fields.message;
    auto* line = new QWidget(this);
    line->setObjectName("chatActions");
    auto* buttons = new QHBoxLayout(line);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(Space::regular);
    // Adds one icon button to the line. The button has no title, so the label serves as its
    // accessible name, and an action that was not supplied makes the click do nothing.
    const auto icon = [&](KitSymbol symbol, const QString& label, bool disabled, const QString& help, const char* name,
                          const std::function<void()>& action) {
        auto* button = new KitButton(QString(), IconButtonStyle {24, 6, Qt::transparent}, line);
        button->setObjectName(name);
        button->setIcon(actionIcon(symbol));
        button->setIconSize(QSize(14, 14));
        button->setAccessibleName(label);
        button->setToolTip(help);
        button->setEnabled(!disabled);
        connect(button, &KitButton::clicked, this, [action] {
            if (action)
                action();
        });
        buttons->addWidget(button, 0, Qt::AlignVCenter);
    };
    const bool pinned = m_fields.pinned;
    const bool shown = m_fields.shown;
    const QString reason = chatText(m_fields.reason);
    // Moderation is blocked by a stated reason or by a request in flight. In the second case the
    // reason may be empty, and the tooltip then stays the button's own name.
    const bool cannot = !m_fields.reason.empty() || m_fields.busy;
    const auto help = [&reason](const char* name) { return reason.isEmpty() ? QString(name) : reason; };
    icon(KitSymbol::pin, pinned ? "Unpin" : "Pin", false, pinned ? "Unpin" : "Pin", "chatPin", m_actions.onPin);
    // Disabled only for a deleted message that is not on program. A deleted one that is still
    // shown gives !true && true, which is false, so it can be taken off.
    icon(KitSymbol::rectangleInsetFill, shown ? "Hide from program" : "Show on program", !shown && message.isDeleted,
        shown ? "Hide from program" : "Show on program", "chatShow", m_actions.onShow);
    icon(KitSymbol::trash, "Delete", cannot, help("Delete"), "chatDelete", m_actions.onDelete);
    icon(KitSymbol::clock, "Timeout 10 minutes", cannot, help("Timeout 10 minutes"), "chatTimeout", m_actions.onTimeout);
    icon(KitSymbol::personBadgeXmark, "Ban", cannot, help("Ban"), "chatBan", m_actions.onBan);
    buttons->addStretch(1);
    // One effect on the line dims its five buttons together. The line owns the effect; m_dim only
    // points at it and has no value before this, so hovering and actionOpacity depend on this
    // method having run.
    m_dim = new QGraphicsOpacityEffect(line);
    m_dim->setOpacity(restingOpacity);
    line->setGraphicsEffect(m_dim);
    return line;
}

double ChatMessageRow::actionOpacity() const
{
    return m_dim->opacity();
}

QMenu* ChatMessageRow::makeMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName("chatRowMenu");
    // Qt menus do not show tooltips by default, and the tooltip is where a disabled moderation
    // item explains itself.
    menu->setToolTipsVisible(true);
    const bool pinned = m_fields.pinned;
    const bool shown = m_fields.shown;
    const bool cannot = !m_fields.reason.empty() || m_fields.busy;
    const QString reason = chatText(m_fields.reason);
    // The row may be rebuilt by what an action starts: each item carries its own copy of the action.
    const auto item = [menu](const QString& title, bool enabled, const QString& help, const std::function<void()>& action) {
        QAction* added = menu->addAction(title);
        added->setEnabled(enabled);
        added->setToolTip(help);
        QObject::connect(added, &QAction::triggered, menu, [action] {
            if (action)
                action();
        });
        return added;
    };
    item(pinned ? "Unpin" : "Pin", true, {}, m_actions.onPin);
    // The negation of the button's disabling rule in buildActions: enabled when already shown, or
    // when not deleted.
    item(shown ? "Hide from program" : "Show on program", shown || !m_fields.message.isDeleted, {}, m_actions.onShow);
    menu->addSeparator();
    item("Delete", !cannot, reason, m_actions.onDelete);
    item("Timeout 10 minutes", !cannot, reason, m_actions.onTimeout);
    QAction* ban = item("Ban", !cannot, reason, m_actions.onBan);
    // Menus have no destructive role here: the item carries the mark and the danger colour's symbol.
    ban->setProperty("destructive", true);
    ban->setIcon(tinted(KitSymbol::personBadgeXmark, Paper::danger()));
    QFont font = ban->font();
    font.setWeight(QFont::DemiBold);
    ban->setFont(font);
    return menu;
}

// Moving on to a child, such as a button, sends the row no leave event, so the actions stay bright
// while the pointer reaches for them.
void ChatMessageRow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    setHovering(true);
}

void ChatMessageRow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setHovering(false);
}

// A right click on the message text does not get here: ChatMessageText accepts that event and
// shows its own menu.
void ChatMessageRow::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = makeMenu(this);
    // popup returns at once, so the menu has to delete itself on closing; otherwise each right
    // click would leave one more child on the row.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

void ChatMessageRow::setHovering(bool on)
{
    m_hovering = on;
    m_dim->setOpacity(on ? 1.0 : restingOpacity);
}

} // namespace ostrel
