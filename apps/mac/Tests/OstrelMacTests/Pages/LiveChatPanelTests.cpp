// The live chat panel built offscreen over a chat session of scripted clients: chips and empty
// states, chat text shown as typed (never markup), pin and program strips, a refused delete under
// its row for six seconds, "New messages" while scrolled back, the manual reply's refusal, an
// assistant draft approved with its refusal in the reply box, and the answer-book sheet (saved,
// and a failed save that stays open with the store's sentence); a busy chat of 2,000 messages kept
// to the inbox's 500 with widgets only for the rows in view, changed in place; a message's text
// shown bounded and copied whole; the reply box (a field that grows to four lines, a destination
// list that keeps its items, one line or a column by the width) and the draft strip (rows changed
// in place under an edit, capped at 260 points, buttons stacked when narrow).
// The scripted clients first: their emit() must be read before Qt makes the word a macro.
#include "../../OstrelMacCoreTests/Chat/ChatSessionFixtures.hpp"

#include "Live/Chat/AnswerBook.hpp"
#include "Live/Chat/ChatAssistantWorkspace.hpp"
#include "Pages/Live/ChatMessageList.hpp"
#include "Pages/Live/ChatMessageModel.hpp"
#include "Pages/Live/ChatMessageRow.hpp"
#include "Pages/Live/ChatMessageText.hpp"
#include "Pages/Live/ChatText.hpp"
#include "Pages/Live/LiveChatPanel.hpp"
#include "QtTestApplication.hpp"
#include "TestHome.hpp"
#include "Support/FileManager.hpp"
#include "Wait.hpp"
#include "Kit/GrowingField.hpp"
#include "Kit/KitSymbols.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QAbstractItemView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

namespace ostrel {
namespace {

using testing::SessionRig;
using testing::destination;

QStringList shown(const QWidget& widget, const char* name)
{
    QApplication::processEvents();
    QStringList texts;
    for (const auto* label : widget.findChildren<QLabel*>(name))
        if (label->isVisibleTo(&widget))
            texts << label->text();
    return texts;
}

std::shared_ptr<ChatSession> held(SessionRig& rig)
{
    return {rig.session.get(), [](ChatSession*) {}};
}

std::shared_ptr<AnswerBookStore> microphoneAnswers()
{
    AnswerBook book;
    book.entries = {{"E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "What microphone do you use", "A dynamic one."}};
    book.enabled = true;
    return std::make_shared<AnswerBookStore>(book, std::nullopt, FileManager::standard());
}

TEST(LiveChatPanelTests, ChipsEmptyStatesPlainTextStripsAndARefusalForSixSeconds)
{
    SessionRig rig;
    LiveChatPanel panel(held(rig), testing::TestHome::path());
    panel.resize(640, 900);
    panel.show();
    EXPECT_EQ(shown(panel, "chatEmpty"), QStringList {"Chat appears here while you're live."});

    auto twitch = destination("d1");
    twitch.name = "A";
    auto bare = destination("d2", StreamPlatform::youtube, " ");
    bare.name = "Y";
    auto custom = destination("d3", StreamPlatform::custom, "");
    auto x = destination("d4", StreamPlatform::x, "");
    x.name = "Z";
    rig.goLive({twitch, bare, custom, x});
    panel.redraw();
    // One chip per destination with chat, each with its own colour, tooltip and spoken state; the
    // colour follows the reading state, the label the missing chat target first.
    EXPECT_EQ(shown(panel, "chatChipText"),
        (QStringList {"A \u00B7 Reading", "Y \u00B7 Add the live video link", "Z \u00B7 Not available"}));
    QList<ChatChip*> chips;
    for (auto* chip : panel.findChildren<ChatChip*>("chatChip"))
        if (chip->isVisibleTo(&panel))
            chips << chip;
    ASSERT_EQ(chips.size(), 3);
    EXPECT_EQ(chips[0]->ink(), ZephylTheme::signal());
    EXPECT_EQ(chips[2]->ink(), ZephylTheme::muted());
    EXPECT_EQ(chips[0]->toolTip(), "A");
    EXPECT_EQ(chips[0]->accessibleName(), "A: Reading. ");
    EXPECT_EQ(chips[2]->toolTip(), "X chat is not available in this build");
    EXPECT_EQ(chips[2]->accessibleName(), "Z: Not available. X chat is not available in this build");
    EXPECT_EQ(shown(panel, "chatReasons"), QStringList {"Z: X chat is not available in this build"});
    // The chips are drawn: their line is as tall as they are.
    QApplication::processEvents();
    const auto* chipRow = panel.findChild<QWidget*>("chatChips");
    ASSERT_TRUE(chipRow);
    EXPECT_GE(chipRow->height(), chips[0]->sizeHint().height());
    EXPECT_TRUE(chips[0]->isVisible());
    EXPECT_EQ(shown(panel, "chatEmpty"), QStringList {"Waiting for messages\u2026"});

    rig.client("d1").say("m1", "u1", "<b>x</b>");
    rig.client("d1").say("m2", "u2", "<img src=file:///etc/passwd>");
    rig.work.settle();
    panel.redraw();
    EXPECT_EQ(shown(panel, "chatText"), (QStringList {"<b>x</b>", "<img src=file:///etc/passwd>"}));
    for (const auto* label : panel.findChildren<QLabel*>("chatText"))
        EXPECT_EQ(label->textFormat(), Qt::PlainText);

    const ChatMessage first = rig.inboxMessage("twitch:m1");
    rig.session->pin(first.id);
    EXPECT_EQ(rig.session->showOnProgram(first.id), ModerationResult::ok());
    panel.redraw();
    EXPECT_EQ(shown(panel, "chatNoticeMessage").size(), 2);

    // A refused delete: the sentence under that row, gone by itself after six seconds.
    rig.client("d1").answer = ModerationResult::refused("Sign in to moderate.");
    panel.moderate(ModerationAction::remove(first.id), first);
    rig.work.settle();
    EXPECT_EQ(shown(panel, "chatRefusal"), QStringList {"Sign in to moderate."});
    EXPECT_TRUE(testing::until([&] { return shown(panel, "chatRefusal").isEmpty(); }, std::chrono::seconds(8)));
}

TEST(LiveChatPanelTests, ScrolledBackANewMessageOffersNewMessages)
{
    SessionRig rig;
    LiveChatPanel panel(held(rig), testing::TestHome::path());
    panel.resize(640, 700);
    panel.show();
    rig.goLive({destination("d1")});
    for (int index = 0; index < 30; ++index)
        rig.client("d1").say("m" + std::to_string(index), "u1", "line " + std::to_string(index));
    rig.work.settle();
    panel.redraw();
    QApplication::processEvents();
    auto* bar = panel.findChild<QAbstractScrollArea*>("chatList")->verticalScrollBar();
    // The rows are laid out over a few turns of the event loop.
    ASSERT_TRUE(testing::until([&] {
        QApplication::processEvents();
        return bar->maximum() > 0;
    }, std::chrono::seconds(2)));
    // The list's own layout may move the bar (a flood does, before the range has grown): that is
    // not the user scrolling back, and the newest still comes into view.
    bar->setValue(0);
    rig.client("d1").say("m99", "u1", "newest line");
    rig.work.settle();
    panel.redraw();
    EXPECT_FALSE(panel.unseen());
    EXPECT_TRUE(testing::until([&] {
        QApplication::processEvents();
        return shown(panel, "chatText").contains("newest line");
    }, std::chrono::seconds(2))) << shown(panel, "chatText").join("|").toStdString();

    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    rig.client("d1").say("late", "u1", "late line");
    rig.work.settle();
    panel.redraw();
    EXPECT_TRUE(panel.unseen());
    EXPECT_TRUE(panel.findChild<QWidget*>("chatNewMessages")->isVisible());
    panel.scrollToEnd();
    EXPECT_FALSE(panel.unseen());
}

TEST(LiveChatPanelTests, AnAnswerDraftsAReplyWhoseRefusalShowsInTheReplyBox)
{
    SessionRig rig(nullptr, microphoneAnswers());
    LiveChatPanel panel(held(rig), testing::TestHome::path());
    panel.resize(640, 900);
    panel.show();
    rig.goLive({destination("d1")});
    rig.client("d1").say("q1", "u1", "What microphone do you use?");
    rig.work.settle();
    panel.redraw();
    ASSERT_EQ(rig.session->assistant().drafts().size(), 1u);
    EXPECT_EQ(shown(panel, "chatDraftContext"),
        QStringList {"\u2068Destination d1\u2069 \u00B7 In reply to \u2068Viewer u1\u2069: \u2068What microphone do you use?\u2069"});
    EXPECT_EQ(panel.findChild<GrowingField*>("chatDraftText")->toPlainText(), "Worded reply");

    rig.client("d1").answer = ModerationResult::refused("Replies need a sign-in.");
    panel.approve(rig.session->assistant().drafts()[0].id, "Worded reply");
    rig.work.settle();
    panel.redraw();
    EXPECT_EQ(shown(panel, "chatReplyError"), QStringList {"Replies need a sign-in."});
    EXPECT_EQ(rig.client("d1").sent, std::vector<std::string> {"Worded reply"});

    // The manual reply box: an empty reply is refused by the session word for word.
    panel.findChild<GrowingField*>("chatReplyText")->setPlainText("  ");
    rig.client("d1").answer = ModerationResult::ok();
    panel.sendReply();
    rig.work.settle();
    EXPECT_EQ(panel.replyError(), "Write a reply first.");
}

TEST(LiveChatPanelTests, TheAnswerBookSheetSavesAndStaysOpenOnAFailedSave)
{
    const std::filesystem::path home = testing::TestHome::path() / "answers";
    SessionRig rig;
    LiveChatPanel panel(held(rig), home);
    panel.show();
    rig.goLive({destination("d1")});
    rig.client("d1").say("q1", "u1", "Which lens?");
    rig.work.settle();
    const ChatMessage question = rig.inboxMessage("twitch:q1");

    panel.addToAnswerBook(question);
    EXPECT_FALSE(panel.saveAnswer(" \n "));
    EXPECT_TRUE(panel.saveAnswer(" A 35 mm. "));
    EXPECT_FALSE(panel.addingQuestion());
    const auto store = ChatAssistantWorkspace::answers(home);
    ASSERT_FALSE(store->book().entries.empty());
    EXPECT_EQ(store->book().entries.back().answer, " A 35 mm. ");

    // The data folder cannot take the file: the sheet stays with the typed answer and the reason.
    const std::filesystem::path blocked = testing::TestHome::path() / "blocked";
    std::filesystem::create_directories(blocked);
    testing::writeText(blocked / ".ostrel", "a file where the folder should be");
    LiveChatPanel stuck(held(rig), blocked);
    stuck.addToAnswerBook(question);
    EXPECT_FALSE(stuck.saveAnswer("Mine."));
    EXPECT_TRUE(stuck.addingQuestion());
    EXPECT_FALSE(stuck.answerSheetFailure().isEmpty());
}

// The rows that are widgets now, and their messages' texts.
QStringList madeTexts(const LiveChatPanel& panel)
{
    QStringList texts;
    for (const int row : panel.list()->madeRows())
        texts << chatText(panel.list()->messages().fields(row).message.text);
    return texts;
}

TEST(LiveChatPanelTests, ABusyChatKeepsTheInboxsFiveHundredWithWidgetsOnlyForTheRowsInView)
{
    SessionRig rig;
    LiveChatPanel panel(held(rig), testing::TestHome::path());
    panel.resize(640, 900);
    panel.show();
    rig.goLive({destination("d1")});
    ChatMessageModel& model = panel.list()->messages();
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&resets] { ++resets; });

    // The work is counted in processor time, which a busy machine does not stretch as it stretches
    // the time on the clock.
    const std::clock_t start = std::clock();
    for (int index = 0; index < 2000; ++index) {
        rig.client("d1").say("m" + std::to_string(index), "u" + std::to_string(index % 7), "line " + std::to_string(index),
            index);
        rig.work.settle();
        // As the page asks on every change; the event loop turns every ten messages.
        panel.redrawSoon();
        if (index % 10 == 0)
            QApplication::processEvents();
    }
    QApplication::processEvents();
    const double took = double(std::clock() - start) / CLOCKS_PER_SEC;
    EXPECT_LT(took, 10.0) << "seconds of processor time for 2,000 messages";
    ASSERT_EQ(rig.session->inbox().messages().size(), 500u);
    // The last redraw asked for may still be waiting out the redraw interval.
    ASSERT_TRUE(testing::until([&] {
        QApplication::processEvents();
        return model.rowCount() == 500;
    }, std::chrono::seconds(2))) << model.rowCount() << " rows";
    EXPECT_EQ(resets, 0) << "rows are inserted and removed, the list never starts over";
    // At the end, following the newest: widgets only for the rows in view, ending with the newest.
    ASSERT_TRUE(testing::until([&] {
        QApplication::processEvents();
        return madeTexts(panel).endsWith("line 1999");
    }, std::chrono::seconds(2))) << madeTexts(panel).join("|").toStdString();
    const QStringList made = madeTexts(panel);
    EXPECT_LT(made.size(), 30) << made.join("|").toStdString();
    EXPECT_EQ(shown(panel, "chatText"), made);
    // Rows scrolled away are gone, not only hidden.
    QApplication::processEvents();
    EXPECT_EQ(panel.findChildren<ChatMessageRow*>("chatMessageRow").size(), made.size());

    // A pin changes that row in place; the others keep their widgets.
    const std::string newest = rig.inboxMessage("twitch:m1999").id;
    const std::vector<int> before = panel.list()->madeRows();
    QWidget* kept = panel.list()->indexWidget(model.index(before.front()));
    rig.session->pin(newest);
    panel.redraw();
    EXPECT_TRUE(model.fields(499).pinned);
    EXPECT_EQ(panel.list()->indexWidget(model.index(before.front())), kept);
    ASSERT_TRUE(testing::until([&] {
        QApplication::processEvents();
        auto* row = panel.list()->indexWidget(model.index(499));
        return row && row->findChild<ChatMessageRow*>()->fields().pinned;
    }, std::chrono::seconds(2)));
    EXPECT_EQ(resets, 0);

    // Scrolled to the top, the oldest kept messages are the rows.
    panel.list()->verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    EXPECT_TRUE(madeTexts(panel).startsWith("line 1500")) << madeTexts(panel).join("|").toStdString();
}

// Where a label's text sits on screen: the left edge of the character at `index` in its one line.
qreal shownX(const QLabel& label, int index)
{
    QTextLayout layout(label.text(), label.font());
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return line.cursorToX(index);
}

TEST(LiveChatPanelTests, AViewersOverrideOrRightToLeftNameNeverReordersTheTextBesideIt)
{
    SessionRig rig;
    LiveChatPanel panel(held(rig), testing::TestHome::path());
    panel.resize(640, 900);
    panel.show();
    rig.goLive({destination("d1")});
    rig.client("d1").say("m1", "\u202Eevil", "hello");
    rig.client("d1").say("m2", "\u05E9\u05DC\u05D5\u05DD", "hello");
    rig.work.settle();
    for (const char* id : {"twitch:m1", "twitch:m2"}) {
        SCOPED_TRACE(id);
        const ChatMessage message = rig.inboxMessage(id);
        rig.session->pin(message.id);
        panel.redraw();
        QApplication::processEvents();
        QList<QLabel*> notices;
        for (auto* label : panel.findChildren<QLabel*>("chatNoticeMessage"))
            if (label->isVisibleTo(&panel))
                notices << label;
        ASSERT_EQ(notices.size(), 1);
        const QString text = notices[0]->text();
        const auto colon = static_cast<int>(text.indexOf(": "));
        const auto hello = static_cast<int>(text.indexOf("hello"));
        ASSERT_GE(colon, 0);
        ASSERT_GE(hello, 0);
        // The name comes first, then ": ", then the message read left to right.
        EXPECT_LT(shownX(*notices[0], 0), shownX(*notices[0], colon));
        EXPECT_LT(shownX(*notices[0], colon), shownX(*notices[0], hello));
        EXPECT_LT(shownX(*notices[0], hello), shownX(*notices[0], hello + 4));
    }
}

TEST(LiveChatPanelTests, ALongMessageIsShownCutAndCopiedWhole)
{
    const struct {
        const char* label;
        std::string text;
        QString shown;
    } cases[] = {
        {"short", "hello", "hello"},
        {"at the limit", std::string(500, 'a'), QString(500, 'a')},
        {"one over", std::string(501, 'a'), QString(500, 'a') + QChar(0x2026)},
        {"eleven lines", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10" + QString(QChar(0x2026))},
        {"an emoji across the cut", std::string(499, 'a') + "\U0001F44D\U0001F44D", QString(499, 'a') + QChar(0x2026)},
        {"an accent across the cut", std::string(499, 'a') + "e\u0301z", QString(499, 'a') + QChar(0x2026)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(chatShownText(c.text), c.shown);
    }

    SessionRig rig;
    LiveChatPanel panel(held(rig), testing::TestHome::path());
    panel.resize(640, 900);
    panel.show();
    rig.goLive({destination("d1")});
    std::string words;
    while (words.size() < 64 * 1024)
        words += "word ";
    rig.client("d1").say("long", "u1", words);
    rig.work.settle();
    panel.redraw();
    ChatMessageText* text = nullptr;
    ASSERT_TRUE(testing::until([&] {
        QApplication::processEvents();
        return (text = panel.findChild<ChatMessageText*>("chatText")) != nullptr;
    }, std::chrono::seconds(2)));
    EXPECT_EQ(text->text().size(), 501);
    EXPECT_TRUE(text->text().endsWith(QChar(0x2026)));
    // The row is as tall as the cut text, not as the whole.
    EXPECT_LT(panel.list()->rowHeight(0), 400);
    EXPECT_EQ(panel.list()->messages().data(panel.list()->messages().index(0), ChatMessageModel::fullTextRole).toString(),
        chatText(words));

    // "Copy" copies the whole text with nothing or all of the shown text selected, else the selection.
    const auto copied = [&] {
        QGuiApplication::clipboard()->clear();
        const std::unique_ptr<QMenu> menu(text->makeMenu(nullptr));
        EXPECT_EQ(menu->actions().value(0)->text(), "Copy");
        menu->actions().value(0)->trigger();
        return QGuiApplication::clipboard()->text();
    };
    EXPECT_EQ(copied(), chatText(words));
    text->setSelection(0, static_cast<int>(text->text().size()));
    EXPECT_EQ(copied(), chatText(words));
    text->setSelection(0, 4);
    EXPECT_EQ(copied(), "word");
    // The notice strip of the pinned message is cut too.
    rig.session->pin(rig.inboxMessage("twitch:long").id);
    panel.redraw();
    ASSERT_EQ(shown(panel, "chatNoticeMessage").size(), 1);
    EXPECT_LE(shown(panel, "chatNoticeMessage").value(0).size(), 520);
}

// Where a widget's middle and left edge are in the panel.
QPoint placeIn(const QWidget& panel, const QWidget& widget)
{
    return widget.mapTo(&panel, QPoint(0, widget.height() / 2));
}

// The reply box: a field that grows from one line to four with a long reply and then scrolls; the
// destination list that keeps its items (and an open list stays open) while messages arrive and
// after the presenter picks a destination; one line in a wide panel, a column in a narrow one.
TEST(LiveChatPanelTests, TheReplyBoxGrowsToFourLinesKeepsItsListAndStacksWhenNarrow)
{
    SessionRig rig;
    LiveChatPanel panel(held(rig), testing::TestHome::path());
    panel.resize(640, 900);
    panel.show();
    rig.goLive({destination("d1"), destination("d2")});
    panel.redraw();
    QApplication::processEvents();
    auto* picker = panel.findChild<QComboBox*>("chatReplyDestination");
    auto* field = panel.findChild<QWidget*>("chatReplyText");
    auto* send = panel.findChild<QWidget*>("chatReplySend");
    ASSERT_TRUE(picker && field && send);
    ASSERT_EQ(picker->count(), 2);

    const QPoint pickerAt = placeIn(panel, *picker), fieldAt = placeIn(panel, *field), sendAt = placeIn(panel, *send);
    EXPECT_LE(std::abs(pickerAt.y() - fieldAt.y()), 1);
    EXPECT_LE(std::abs(sendAt.y() - fieldAt.y()), 1);
    EXPECT_LT(pickerAt.x(), fieldAt.x());
    EXPECT_LT(fieldAt.x(), sendAt.x());

    const int oneLine = field->height();
    const double lineStep = QFontMetricsF(field->font()).lineSpacing();
    QTest::keyClicks(field, QString("word ").repeated(40));
    QApplication::processEvents();
    EXPECT_GT(field->height(), oneLine);
    QTest::keyClicks(field, QString("word ").repeated(120));
    QApplication::processEvents();
    const int capped = field->height();
    EXPECT_NEAR(capped, oneLine + 3 * lineStep, 3);
    QTest::keyClicks(field, QString("word ").repeated(40));
    QApplication::processEvents();
    EXPECT_EQ(field->height(), capped);

    int removed = 0;
    QObject::connect(picker->model(), &QAbstractItemModel::rowsRemoved, [&removed] { ++removed; });
    QObject::connect(picker->model(), &QAbstractItemModel::modelReset, [&removed] { ++removed; });
    picker->showPopup();
    QApplication::processEvents();
    for (int index = 0; index < 3; ++index) {
        rig.client("d1").say("m" + std::to_string(index), "u1", "hello");
        rig.work.settle();
        panel.redraw();
        QApplication::processEvents();
    }
    EXPECT_TRUE(picker->view()->isVisible());
    picker->hidePopup();
    picker->setCurrentIndex(1);
    emit picker->activated(1);
    rig.client("d1").say("after", "u1", "hello");
    rig.work.settle();
    panel.redraw();
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(picker->currentText(), "Destination d2");

    panel.resize(260, 900);
    QApplication::processEvents();
    ASSERT_LE(panel.width(), 300);
    const int left = picker->mapTo(&panel, QPoint()).x();
    EXPECT_EQ(field->mapTo(&panel, QPoint()).x(), left);
    EXPECT_EQ(send->mapTo(&panel, QPoint()).x(), left);
    EXPECT_LT(picker->mapTo(&panel, QPoint()).y() + picker->height(), field->mapTo(&panel, QPoint()).y());
    EXPECT_LT(field->mapTo(&panel, QPoint()).y() + field->height(), send->mapTo(&panel, QPoint()).y());
}

// The draft strip: a draft being edited keeps its field, focus, cursor and edit while the
// assistant words another; the row's sparkles; many drafts scroll inside 260 points; the four
// buttons on one line in a wide panel and stacked in a narrow one.
TEST(LiveChatPanelTests, TheDraftStripChangesInPlaceScrollsWithin260AndStacksItsButtons)
{
    SessionRig rig(nullptr, microphoneAnswers());
    LiveChatPanel panel(held(rig), testing::TestHome::path());
    panel.resize(640, 900);
    panel.show();
    rig.goLive({destination("d1")});
    rig.client("d1").say("q0", "u0", "What microphone do you use?");
    rig.work.settle();
    panel.redraw();
    QApplication::processEvents();
    ASSERT_EQ(rig.session->assistant().drafts().size(), 1u);
    QPointer<QWidget> editing = panel.findChild<QWidget*>("chatDraftText");
    ASSERT_TRUE(editing);
    editing->setFocus();
    QTest::keyClick(editing, Qt::Key_Home);
    QTest::keyClicks(editing, "My ");
    ASSERT_EQ(editing->inputMethodQuery(Qt::ImCursorPosition).toInt(), 3);

    for (int index = 1; index < 8; ++index) {
        rig.client("d1").say("q" + std::to_string(index), "u" + std::to_string(index), "What microphone do you use?");
        rig.work.settle();
        panel.redraw();
        QApplication::processEvents();
    }
    ASSERT_GE(rig.session->assistant().drafts().size(), 4u);
    EXPECT_TRUE(editing);
    EXPECT_EQ(QApplication::focusWidget(), editing.data());
    EXPECT_EQ(editing ? editing->inputMethodQuery(Qt::ImCursorPosition).toInt() : -1, 3);
    EXPECT_EQ(editing ? editing->inputMethodQuery(Qt::ImSurroundingText).toString() : QString(), "My Worded reply");

    const auto sparkles = KitSymbols::named("sparkles");
    EXPECT_TRUE(sparkles);
    const auto* symbol = panel.findChild<SymbolView*>("chatDraftSymbol");
    EXPECT_TRUE(symbol && sparkles && symbol->symbol() == *sparkles);

    auto* strip = panel.findChild<QAbstractScrollArea*>("chatDraftList");
    EXPECT_TRUE(strip);
    if (strip) {
        EXPECT_LE(strip->height(), 260);
        EXPECT_GT(strip->verticalScrollBar()->maximum(), 0);
    }

    const auto buttonsAt = [&panel] {
        std::vector<QPoint> places;
        for (const char* name : {"chatDraftApprove", "chatDraftEdit", "chatDraftOriginal", "chatDraftDiscard"}) {
            const auto* button = panel.findChild<QWidget*>(name);
            places.push_back(button ? button->mapTo(&panel, QPoint()) : QPoint(-1, -1));
        }
        return places;
    };
    auto wide = buttonsAt();
    for (std::size_t index = 1; index < wide.size(); ++index) {
        EXPECT_EQ(wide[index].y(), wide[0].y());
        EXPECT_GT(wide[index].x(), wide[index - 1].x());
    }
    panel.resize(260, 900);
    QApplication::processEvents();
    auto narrow = buttonsAt();
    for (std::size_t index = 1; index < narrow.size(); ++index) {
        EXPECT_GT(narrow[index].y(), narrow[index - 1].y());
        EXPECT_EQ(narrow[index].x(), narrow[0].x());
    }
}

} // namespace
} // namespace ostrel
