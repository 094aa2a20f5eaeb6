// The live chat panel built offscreen over a chat session of scripted clients: chips and empty
// states, chat text shown as typed (never markup), pin and program strips, a refused delete under
// its row for six seconds, "New messages" while scrolled back, the manual reply's refusal, an
// assistant draft approved with its refusal in the reply box, and the answer-book sheet (saved,
// and a failed save that stays open with the store's sentence).
// The scripted clients first: their emit() must be read before Qt makes the word a macro.
#include "../../OstrelMacCoreTests/Chat/ChatSessionFixtures.hpp"

#include "Live/Chat/AnswerBook.hpp"
#include "Live/Chat/ChatAssistantWorkspace.hpp"
#include "Pages/Live/ChatMessageRow.hpp"
#include "Pages/Live/LiveChatPanel.hpp"
#include "QtTestApplication.hpp"
#include "TestHome.hpp"
#include "Support/FileManager.hpp"
#include "Wait.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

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
    auto* bar = panel.findChild<QScrollArea*>("chatList")->verticalScrollBar();
    // The rows are laid out over a few turns of the event loop.
    ASSERT_TRUE(testing::until([&] {
        QApplication::processEvents();
        return bar->maximum() > 0;
    }, std::chrono::seconds(2)));
    bar->setValue(0);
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
        QStringList {"Destination d1 \u00B7 In reply to Viewer u1: What microphone do you use?"});
    EXPECT_EQ(panel.findChild<QLineEdit*>("chatDraftText")->text(), "Worded reply");

    rig.client("d1").answer = ModerationResult::refused("Replies need a sign-in.");
    panel.approve(rig.session->assistant().drafts()[0].id, "Worded reply");
    rig.work.settle();
    panel.redraw();
    EXPECT_EQ(shown(panel, "chatReplyError"), QStringList {"Replies need a sign-in."});
    EXPECT_EQ(rig.client("d1").sent, std::vector<std::string> {"Worded reply"});

    // The manual reply box: an empty reply is refused by the session word for word.
    panel.findChild<QLineEdit*>("chatReplyText")->setText("  ");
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

} // namespace
} // namespace ostrel
