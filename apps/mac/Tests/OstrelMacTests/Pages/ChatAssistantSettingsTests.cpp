// The chat assistant settings built offscreen in the test's home: the section follows whether a
// destination has chat, edits land in chat-answers.json through the one store of the home, and a
// damaged answer book stays byte for byte.
#include "Home/LegacyPaths.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/KitField.hpp"
#include "Kit/KitToggle.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Live/Chat/AnswerBook.hpp"
#include "Live/Chat/ChatAssistantWorkspace.hpp"
#include "Live/StreamPresetEdit.hpp"
#include "Pages/Live/ChatAssistantSettings.hpp"
#include "QtTestApplication.hpp"
#include "TestHome.hpp"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using testing::render;
using testing::TestHome;

// The path is built anew at each call, so it follows whatever home TestHome::path() gives at that
// moment.
std::filesystem::path answersFile()
{
    return TestHome::path() / ".ostrel" / "chat-answers.json";
}

// ASSERT_NE returns from this helper alone, so a missing widget is recorded as a failure while the
// calling test goes on. Events run before it returns, so queued updates are applied by the next
// expectation.
void click(QWidget* widget)
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    QApplication::processEvents();
}

// A hidden card is left out of the count, and isVisible also needs every ancestor on show, so the
// widget has to be rendered before this is called. Tests index the result by position.
std::vector<QWidget*> cards(const QWidget& settings)
{
    QApplication::processEvents();
    std::vector<QWidget*> shown;
    for (auto* card : settings.findChildren<QWidget*>("answerCard"))
        if (card->isVisible())
            shown.push_back(card);
    return shown;
}

TEST(ChatAssistantSettingsTests, OneStorePerHomeWhateverItsSpelling)
{
    const auto home = TestHome::path() / "home";
    // The subfolder has to exist on disk so that "sub/.." leads through a real directory back to
    // home.
    std::filesystem::create_directories(home / "sub");
    const auto store = ChatAssistantWorkspace::answers(home);
    EXPECT_EQ(ChatAssistantWorkspace::answers(home / "sub" / ".."), store);
    EXPECT_EQ(ChatAssistantWorkspace::answers(home / "."), store);
    // A real subfolder is a home of its own: evening out spellings must not merge it with its
    // parent.
    EXPECT_NE(ChatAssistantWorkspace::answers(home / "sub"), store);
}

TEST(ChatAssistantSettingsTests, FollowsDestinationsWithChatAndSavesEveryEdit)
{
    ChatAssistantSettings settings(TestHome::path());
    render(settings, QSize(520, 700));
    auto* section = settings.section();
    EXPECT_FALSE(section->available());
    EXPECT_TRUE(settings.findChild<QLabel*>("chatAssistantUnavailable")->isVisible());

    // A Twitch destination without a channel is no chat yet; with one it is.
    StreamPresetEdit::save(LegacyPaths {TestHome::path()}.streamPresetsFile(), "Twitch", "rtmp://live.twitch.tv/app",
        StreamPlatform::twitch, "  ");
    // The preset went straight to the file, so the settings are told to read it again. A channel
    // of two spaces counts as blank.
    settings.reloadDestinations();
    EXPECT_FALSE(section->available());
    StreamPresetEdit::save(LegacyPaths {TestHome::path()}.streamPresetsFile(), "Twitch 2", "rtmp://live.twitch.tv/app",
        StreamPlatform::twitch, "somechannel");
    settings.reloadDestinations();
    EXPECT_TRUE(section->available());
    QApplication::processEvents();
    EXPECT_FALSE(settings.findChild<QLabel*>("chatAssistantUnavailable")->isVisible());

    EXPECT_TRUE(settings.findChild<QLabel*>("answerBookEmpty")->isVisible());
    click(settings.findChild<KitButton*>("addAnswer"));
    EXPECT_FALSE(settings.findChild<QLabel*>("answerBookEmpty")->isVisible());
    click(settings.findChild<KitButton*>("addAnswer"));
    ASSERT_EQ(cards(settings).size(), 2u);
    // The text goes into the second card and the first is removed, which proves that removal hits
    // the right card: the text once at index 1 must turn up at index 0.
    cards(settings)[1]->findChild<QTextEdit*>("answerQuestion")->setPlainText("What microphone do you use?");
    cards(settings)[1]->findChild<QTextEdit*>("answerText")->setPlainText("A dynamic one.");
    click(cards(settings)[0]->findChild<KitButton*>("removeAnswer"));
    ASSERT_EQ(cards(settings).size(), 1u);
    EXPECT_EQ(cards(settings)[0]->findChild<QTextEdit*>("answerQuestion")->toPlainText(), "What microphone do you use?");

    QTest::keyClicks(settings.findChild<KitField*>("operatorHandle"), "@me");
    click(settings.findChild<KitToggle*>("chatAssistantSwitch"));
    // No save step is called before this. The file shows that the edits reached the disk, the
    // store that it holds the same book.
    const auto saved = nlohmann::json::parse(testing::readText(answersFile()));
    const auto book = ChatAssistantWorkspace::answers(TestHome::path())->book();
    ASSERT_EQ(book.entries.size(), 1u);
    EXPECT_EQ(book.entries[0].question, "What microphone do you use?");
    EXPECT_EQ(book.entries[0].answer, "A dynamic one.");
    EXPECT_EQ(book.operatorHandle, "@me");
    EXPECT_TRUE(book.enabled);
    // The whole dump is searched as text, so the test does not depend on the key names in the
    // file.
    EXPECT_NE(saved.dump().find("A dynamic one."), std::string::npos);
    EXPECT_NE(saved.dump().find("@me"), std::string::npos);
    // The failure line is there even when nothing failed; empty text is what says all went well.
    EXPECT_TRUE(settings.findChild<NoteLine*>("answerBookFailure")->text().isEmpty());
}

TEST(ChatAssistantSettingsTests, ADamagedAnswerBookStaysByteForByteAndSaysSo)
{
    const auto home = TestHome::path() / "damaged";
    // The array is never closed and holds bare words, so it cannot be parsed as JSON.
    const std::string damaged = "{\"entries\": [ not json";
    testing::writeText(home / ".ostrel" / "chat-answers.json", damaged);
    ChatAssistantSettingsSection section(ChatAssistantWorkspace::answers(home), /*available=*/true);
    render(section, QSize(520, 600));
    // Adding an answer is an edit that would normally be saved. The card still appears, but the
    // file must keep its old bytes.
    click(section.findChild<KitButton*>("addAnswer"));
    EXPECT_EQ(cards(section).size(), 1u);
    EXPECT_EQ(testing::readText(home / ".ostrel" / "chat-answers.json"), damaged);
    EXPECT_EQ(section.findChild<NoteLine*>("answerBookFailure")->text(),
        "The answer book could not be read. The existing file was left unchanged.");
}

} // namespace
} // namespace ostrel
