// The chat message row built offscreen: its icon buttons and its context menu offer the same five
// actions under the same rules (a deleted message cannot go on the program unless it is there, a
// reason or a request in flight blocks delete, timeout and ban and becomes their help), the menu
// runs the row's actions, the action line is dimmed until the pointer is over the row, and flags
// are chips in their colours.
#include "Kit/KitButton.hpp"
#include "Kit/Paper.hpp"
#include "Pages/Live/ChatMessageRow.hpp"
#include "QtTestApplication.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>

namespace ostrel {
namespace {

// Badges and flags stay at their defaults, which the bare row in the last test relies on to show
// neither line.
ChatMessage message(bool deleted = false)
{
    ChatMessage made;
    made.id = "twitch:m1";
    made.destinationID = "d1";
    made.platform = StreamPlatform::twitch;
    made.authorID = "u1";
    made.author = "ann";
    made.text = "hello";
    made.isDeleted = deleted;
    return made;
}

// One action as the user meets it. The defaulted comparison covers all three fields, so whole
// lists can be compared at once, and the braces in the case table depend on this field order.
struct Item {
    QString text;
    bool enabled;
    QString help;
    bool operator==(const Item&) const = default;
};

// The menu is made without a parent, so the unique_ptr here owns it and frees it on return. The
// items are copies and outlive it.
std::vector<Item> menuItems(ChatMessageRow& row)
{
    const std::unique_ptr<QMenu> menu(row.makeMenu(nullptr));
    std::vector<Item> items;
    for (const QAction* action : menu->actions()) {
        // An item without help of its own answers its text as its tooltip.
        const QString help = action->toolTip() == action->text() ? QString() : action->toolTip();
        // A separator is listed as a dash, so its place between showing and deleting is checked
        // along with the actions. It reports itself enabled and has no help, hence {"—", true, ""}
        // in the table.
        items.push_back({action->isSeparator() ? QString("—") : action->text(), action->isEnabled(), help});
    }
    return items;
}

// The order of the names fixes the order of the result. The tooltip is kept as it is, unlike in
// menuItems: a free Pin reads {"Pin", true, "Pin"} here and {"Pin", true, ""} there.
std::vector<Item> buttons(const ChatMessageRow& row)
{
    std::vector<Item> items;
    for (const char* name : {"chatPin", "chatShow", "chatDelete", "chatTimeout", "chatBan"}) {
        const auto* button = row.findChild<KitButton*>(name);
        items.push_back({button->accessibleName(), button->isEnabled(), button->toolTip()});
    }
    return items;
}

// GoogleTest prints items through this when lists differ, for example "Delete off [Sign in to
// moderate.]". It has to stay in the namespace of Item to be found.
std::ostream& operator<<(std::ostream& out, const Item& item)
{
    return out << item.text.toStdString() << (item.enabled ? " on" : " off") << " [" << item.help.toStdString() << "]";
}

TEST(ChatMessageRowTests, ButtonsAndContextMenuOfferTheSameActionsUnderTheSameRules)
{
    const struct {
        const char* label;
        // The values after the message stand in this order: pinned, on the program, the reason
        // that blocks moderation, the refusal, and whether a request is in flight. A block with a
        // reason shows the reason as help; a request in flight leaves the action's own name there.
        ChatMessageRow::Fields fields;
        std::vector<Item> buttons;
        std::vector<Item> menu;
    } cases[] = {
        {"plain", {message(), false, false, "", std::nullopt, false},
            {{"Pin", true, "Pin"}, {"Show on program", true, "Show on program"}, {"Delete", true, "Delete"},
                {"Timeout 10 minutes", true, "Timeout 10 minutes"}, {"Ban", true, "Ban"}},
            {{"Pin", true, ""}, {"Show on program", true, ""}, {"—", true, ""}, {"Delete", true, ""},
                {"Timeout 10 minutes", true, ""}, {"Ban", true, ""}}},
        {"pinned and shown, deleted", {message(true), true, true, "", std::nullopt, false},
            {{"Unpin", true, "Unpin"}, {"Hide from program", true, "Hide from program"}, {"Delete", true, "Delete"},
                {"Timeout 10 minutes", true, "Timeout 10 minutes"}, {"Ban", true, "Ban"}},
            {{"Unpin", true, ""}, {"Hide from program", true, ""}, {"—", true, ""}, {"Delete", true, ""},
                {"Timeout 10 minutes", true, ""}, {"Ban", true, ""}}},
        {"deleted, not shown", {message(true), false, false, "", std::nullopt, false},
            {{"Pin", true, "Pin"}, {"Show on program", false, "Show on program"}, {"Delete", true, "Delete"},
                {"Timeout 10 minutes", true, "Timeout 10 minutes"}, {"Ban", true, "Ban"}},
            {{"Pin", true, ""}, {"Show on program", false, ""}, {"—", true, ""}, {"Delete", true, ""},
                {"Timeout 10 minutes", true, ""}, {"Ban", true, ""}}},
        {"no sign-in", {message(), false, false, "Sign in to moderate.", std::nullopt, false},
            {{"Pin", true, "Pin"}, {"Show on program", true, "Show on program"},
                {"Delete", false, "Sign in to moderate."}, {"Timeout 10 minutes", false, "Sign in to moderate."},
                {"Ban", false, "Sign in to moderate."}},
            {{"Pin", true, ""}, {"Show on program", true, ""}, {"—", true, ""},
                {"Delete", false, "Sign in to moderate."}, {"Timeout 10 minutes", false, "Sign in to moderate."},
                {"Ban", false, "Sign in to moderate."}}},
        {"request in flight", {message(), false, false, "", std::nullopt, true},
            {{"Pin", true, "Pin"}, {"Show on program", true, "Show on program"}, {"Delete", false, "Delete"},
                {"Timeout 10 minutes", false, "Timeout 10 minutes"}, {"Ban", false, "Ban"}},
            {{"Pin", true, ""}, {"Show on program", true, ""}, {"—", true, ""}, {"Delete", false, ""},
                {"Timeout 10 minutes", false, ""}, {"Ban", false, ""}}},
    };
    for (const auto& c : cases) {
        // The label names the failing case, since all cases share the two expectations below.
        SCOPED_TRACE(c.label);
        // The row gets no actions at all, so what is enabled must follow from the fields and not
        // from which callbacks are set.
        ChatMessageRow row(c.fields, {});
        EXPECT_EQ(buttons(row), c.buttons);
        EXPECT_EQ(menuItems(row), c.menu);
    }
}

TEST(ChatMessageRowTests, TheMenuRunsTheRowsActionsAndBanIsMarkedDestructive)
{
    // The callbacks hold this list by reference, so it is declared before the row and outlives it.
    std::vector<std::string> ran;
    ChatMessageRow::Actions actions;
    actions.onPin = [&] { ran.push_back("pin"); };
    actions.onShow = [&] { ran.push_back("show"); };
    actions.onDelete = [&] { ran.push_back("delete"); };
    actions.onTimeout = [&] { ran.push_back("timeout"); };
    actions.onBan = [&] { ran.push_back("ban"); };
    ChatMessageRow row({message(), false, false, "", std::nullopt, false}, actions);
    const std::unique_ptr<QMenu> menu(row.makeMenu(nullptr));
    // Actions are triggered in menu order, so the list that comes out checks both the wiring and
    // the order.
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            action->trigger();
    EXPECT_EQ(ran, (std::vector<std::string> {"pin", "show", "delete", "timeout", "ban"}));
    // Ban has to stay last in the menu, as the mark is looked for on the last action.
    EXPECT_TRUE(menu->actions().back()->property("destructive").toBool());

    // The icon buttons run the same actions.
    ran.clear();
    // Ban is pressed before Pin, against the menu's order, so a button wired to the wrong action
    // would show.
    row.findChild<KitButton*>("chatBan")->click();
    row.findChild<KitButton*>("chatPin")->click();
    EXPECT_EQ(ran, (std::vector<std::string> {"ban", "pin"}));
}

TEST(ChatMessageRowTests, TheActionLineIsDimmedUntilThePointerIsOverTheRow)
{
    int pins = 0;
    ChatMessageRow::Actions actions;
    actions.onPin = [&] { ++pins; };
    ChatMessageRow row({message(), false, false, "", std::nullopt, false}, actions);
    row.show();
    // The resting value is read from the row's own constant, so changing how dim the line is does
    // not break the test.
    EXPECT_DOUBLE_EQ(row.actionOpacity(), ChatMessageRow::restingOpacity);
    // Dimmed buttons still work.
    row.findChild<KitButton*>("chatPin")->click();
    EXPECT_EQ(pins, 1);
    // The enter event is made by hand and sent to the row, so no real pointer is needed; its
    // points are the local, scene and global positions. sendEvent returns after the row has
    // handled it, so the opacity must have changed at once, without a fade to wait for.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&row, &enter);
    EXPECT_TRUE(row.hovering());
    EXPECT_DOUBLE_EQ(row.actionOpacity(), 1.0);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&row, &leave);
    EXPECT_DOUBLE_EQ(row.actionOpacity(), ChatMessageRow::restingOpacity);
}

TEST(ChatMessageRowTests, FlagsAreChipsInTheirColoursAndARefusalIsSpokenAsOne)
{
    // One row carries everything at once: it is deleted, has four flags and was refused. A paid
    // flag without an amount reads "Paid", one with "$5.00" puts the amount after a middle dot,
    // and both are amber.
    ChatMessage flagged = message(true);
    flagged.flags = {ChatFlag::of(ChatFlag::Kind::question), ChatFlag::of(ChatFlag::Kind::report), ChatFlag::paid(""),
        ChatFlag::paid("$5.00")};
    ChatMessageRow row({flagged, false, false, "", std::string("Not allowed."), false}, {});
    QStringList texts;
    std::vector<QColor> inks;
    // Texts and colours are gathered in the same pass, so equal positions in the two lists belong
    // to the same chip, and the order must be that of the flags.
    for (const auto* chip : row.findChildren<ChatChip*>("chatFlagChip")) {
        texts << chip->label()->text();
        inks.push_back(chip->ink());
    }
    EXPECT_EQ(texts, (QStringList {"Question", "Report", "Paid", "Paid \u00B7 $5.00"}));
    EXPECT_EQ(inks, (std::vector<QColor> {ZephylTheme::cyan(), Paper::danger(), ZephylTheme::amber(), ZephylTheme::amber()}));
    // The chip line is as tall as its chips, though the row was never shown.
    EXPECT_GE(row.findChild<QWidget*>("chatFlags")->height(), row.findChild<ChatChip*>("chatFlagChip")->sizeHint().height());
    ASSERT_TRUE(row.findChild<QLabel*>("chatDeleted"));
    // A deleted message keeps its text on the row, struck out, beside the separate deleted label.
    EXPECT_TRUE(row.findChild<QLabel*>("chatText")->font().strikeOut());
    const auto* refusal = row.findChild<QLabel*>("chatRefusal");
    ASSERT_TRUE(refusal);
    // The accessible name puts "Moderation refused: " before the bare reason, so a screen reader
    // says what was refused.
    EXPECT_EQ(refusal->accessibleName(), "Moderation refused: Not allowed.");

    // No badges and no flags: neither line.
    ChatMessageRow bare({message(), false, false, "", std::nullopt, false}, {});
    // Optional parts are not built at all when there is nothing to put in them, so the lookups
    // give null and not a hidden widget.
    EXPECT_FALSE(bare.findChild<QLabel*>("chatBadges"));
    EXPECT_FALSE(bare.findChild<QWidget*>("chatFlags"));
    EXPECT_FALSE(bare.findChild<QLabel*>("chatRefusal"));
}

} // namespace
} // namespace ostrel
