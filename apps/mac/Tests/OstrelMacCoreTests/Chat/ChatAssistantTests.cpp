/*
 * Drives the assistant that turns viewers' questions into draft replies taken from the answer
 * book. A suggested message is filtered and queued, worded by a generator at a limited pace, and
 * then becomes a draft that can be taken, discarded or restored. Pausing, book changes and removed
 * messages can interrupt this at any step. Time, pauses and background work come from ChatWork, so
 * tests can hold a wording midway and never really sleep.
 */
#include "Live/Chat/ChatAssistant.hpp"

#include "Support/FileManager.hpp"

#include "ChatFixtures.hpp"
#include "ChatWorkFixtures.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace ostrel {
namespace {

using ostrel::testing::ChatWork;
using ostrel::testing::chatMessage;
using State = ChatAssistant::State;

// Also the fallback: a draft with exactly this text means the generator's wording was not used.
const std::string storedAnswer = "A Sony A7 on a small tripod.";

AnswerBook cameraBook(bool enabled)
{
    AnswerBook book;
    book.entries = {{"E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "What camera do you use", storedAnswer}};
    book.enabled = enabled;
    return book;
}

// The id also makes the author, so different ids come from different viewers. The message's own id
// gains a platform prefix: m1 becomes twitch:m1.
ChatMessage question(const std::string& id, const std::string& text = "What camera do you use?")
{
    return chatMessage(id, 0, "d1", StreamPlatform::twitch, "u" + id, text);
}

// An assistant over the camera book with live chat available; the wording step answers with
// `wording` and records what it was asked.
struct AssistantRig {
    // Declared before the assistant, so it is destroyed after it. The assistant's setup holds
    // callbacks taken from this object.
    ChatWork work;
    std::shared_ptr<AnswerBookStore> store = std::make_shared<AnswerBookStore>(cameraBook(true), std::nullopt, FileManager::standard());
    // By default there is no wording, so drafts carry the stored answer.
    std::function<std::optional<std::string>()> wording = [] { return std::nullopt; };
    std::vector<std::string> asked;
    std::vector<std::string> notes;
    std::shared_ptr<ChatAssistant> assistant;

    AssistantRig()
    {
        ChatAssistantSetup setup;
        // Captures the rig itself, so the rig must stay where it was built. The wording member is
        // looked up on each call, which lets a test replace it after construction.
        setup.generator = [this](const std::string& question, const std::string&) {
            asked.push_back(question);
            return wording();
        };
        setup.sleep = work.sleep();
        setup.now = work.clock();
        setup.diagnostic = [this](const std::string& note) { notes.push_back(note); };
        setup.background = work.background();
        assistant = ChatAssistant::make(store, work.main, setup);
        assistant->setAvailable(true);
    }
    // Suggesting only starts the work; settling runs it through, so the outcome can be checked as
    // soon as this returns.
    void offer(const ChatMessage& message)
    {
        assistant->suggest(message);
        work.settle();
    }
    std::vector<std::string> draftTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& draft : assistant->drafts())
            texts.push_back(draft.text);
        return texts;
    }
};

TEST(ChatAssistant, TurnsOnWithLiveChatAndAnEnabledBookOnly)
{
    AssistantRig rig;
    EXPECT_EQ(rig.assistant->state(), State::on);
    EXPECT_EQ(rig.assistant->disabledReason(), std::nullopt);
    rig.assistant->setAvailable(false);
    EXPECT_EQ(rig.assistant->state(), State::off);
    EXPECT_EQ(rig.assistant->disabledReason(), std::string(ChatAssistant::unavailableReason));
    // Two conditions must both hold. With the book disabled, making chat available again leaves
    // the assistant off until the book is enabled too.
    rig.store->update(cameraBook(false));
    rig.assistant->setAvailable(true);
    EXPECT_EQ(rig.assistant->state(), State::off);
    rig.store->update(cameraBook(true));
    EXPECT_EQ(rig.assistant->state(), State::on);
}

TEST(ChatAssistant, KeepsTheWordedReplyOnlyWhenItFitsAfterTrimming)
{
    std::string accented;
    for (int i = 0; i < 199; ++i)
        accented += "e\xCC\x81"; // e and a combining acute: one character, two scalars
    struct Case {
        const char* label;
        std::function<std::optional<std::string>()> wording;
        std::string draft;
    };
    // A wording is kept if it has 1 to 199 characters once trimmed; otherwise the stored answer is
    // used. Characters are counted as a reader sees them: the accented text is 398 scalars and 597
    // bytes but still 199 characters. No wording and a thrown error both end in the stored answer.
    const std::vector<Case> cases = {
        {"199 characters", [] { return std::string(199, 'x'); }, std::string(199, 'x')},
        {"200 characters", [] { return std::string(200, 'x'); }, storedAnswer},
        {"199 combined characters", [&] { return accented; }, accented},
        {"trimmed to 199", [] { return " \n" + std::string(199, 'x') + "\n "; }, std::string(199, 'x')},
        {"only blanks", [] { return std::string(" \n\t "); }, storedAnswer},
        {"none", [] { return std::nullopt; }, storedAnswer},
        {"throws", []() -> std::optional<std::string> { throw std::runtime_error("model failed"); }, storedAnswer},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        AssistantRig rig;
        rig.wording = item.wording;
        rig.offer(question("m1"));
        ASSERT_EQ(rig.assistant->drafts().size(), 1U);
        const ChatDraft& draft = rig.assistant->drafts()[0];
        EXPECT_EQ(draft.text, item.draft);
        EXPECT_EQ(draft.originalAnswer, storedAnswer);
        EXPECT_EQ(draft.message.id, "twitch:m1");
        // The note is the same in every case and contains none of the chat text.
        EXPECT_EQ(rig.notes, std::vector<std::string>{"Chat assistant draft prepared."});
        EXPECT_FALSE(rig.assistant->generating());
    }
}

TEST(ChatAssistant, OffersOnlyMatchedLiveQuestions)
{
    AssistantRig rig;
    ChatMessage deleted = question("deleted");
    deleted.isDeleted = true;
    ChatMessage flagged = question("flagged", "camera do you use");
    // The text is the same as in the refused statement below, so the question flag alone makes the
    // difference.
    flagged.flags = {ChatFlag::of(ChatFlag::Kind::question)};
    rig.offer(question("statement", "camera do you use"));
    rig.offer(deleted);
    rig.offer(question("elsewhere", "What time is it?"));
    EXPECT_TRUE(rig.assistant->drafts().empty());
    rig.offer(flagged);
    ASSERT_EQ(rig.assistant->drafts().size(), 1U);
    EXPECT_EQ(rig.assistant->drafts()[0].message.id, "twitch:flagged");
}

TEST(ChatAssistant, WordsAtLeastThreeSecondsApart)
{
    AssistantRig rig;
    rig.offer(question("m1"));
    EXPECT_TRUE(rig.work.pauses.empty());
    // m1 is worded at second 0 and m2 arrives at second 1, so 3 - 1 = 2 seconds of pause remain.
    // By the time m3 arrives the gap has long passed and no pause is added.
    rig.work.advance(1);
    rig.offer(question("m2"));
    EXPECT_EQ(rig.work.pauses, std::vector<double>{2.0});
    rig.work.advance(10);
    rig.offer(question("m3"));
    EXPECT_EQ(rig.work.pauses, std::vector<double>{2.0});
    EXPECT_EQ(rig.assistant->drafts().size(), 3U);
}

TEST(ChatAssistant, OffersEachMessageOnceAndNeverMoreThanTwentyWaiting)
{
    AssistantRig rig;
    rig.work.holdSteps = true;
    rig.assistant->suggest(question("m0"));
    rig.work.main.drain(); // m0 is being worded; its wording is held
    EXPECT_TRUE(rig.assistant->generating());
    // A message already being worded is not queued again.
    rig.assistant->suggest(question("m0"));
    // Adds m1 to m18. The count is then 19 because m0, still being worded, is included. The
    // repeated m1 adds nothing, m19 makes 20, and m20 is turned away.
    for (int i = 1; i < 19; ++i)
        rig.assistant->suggest(question("m" + std::to_string(i)));
    rig.assistant->suggest(question("m1"));
    EXPECT_EQ(rig.assistant->waitingCount(), 19);
    rig.assistant->suggest(question("m19"));
    EXPECT_EQ(rig.assistant->waitingCount(), 20);
    rig.assistant->suggest(question("m20"));
    EXPECT_EQ(rig.assistant->waitingCount(), 20);

    rig.work.holdSteps = false;
    rig.work.settle();
    EXPECT_EQ(rig.assistant->drafts().size(), 20U);
    EXPECT_EQ(rig.asked.size(), 20U);
    // m5 already has its draft, so offering it again changes nothing. The last draft is m19, which
    // shows m20 was dropped and not kept for later.
    rig.offer(question("m5"));
    EXPECT_EQ(rig.assistant->drafts().size(), 20U);
    EXPECT_EQ(rig.assistant->drafts().back().message.id, "twitch:m19");
}

TEST(ChatAssistant, PausingDropsTheWordingInProgressAndResumingBringsNothingBack)
{
    AssistantRig rig;
    rig.work.holdSteps = true;
    rig.wording = [] { return std::string("late reply"); };
    rig.assistant->suggest(question("m1"));
    rig.assistant->suggest(question("m2"));
    rig.work.main.drain();
    ASSERT_TRUE(rig.assistant->generating());

    // m1 is being worded and m2 is waiting. The pause gives up both at once, so the count is 0 and
    // resuming has nothing to continue.
    rig.assistant->pause();
    EXPECT_EQ(rig.assistant->state(), State::paused);
    EXPECT_FALSE(rig.assistant->generating());
    EXPECT_EQ(rig.assistant->waitingCount(), 0);
    rig.assistant->resume();
    rig.work.settle();
    EXPECT_EQ(rig.assistant->state(), State::on);
    EXPECT_TRUE(rig.assistant->drafts().empty());
    EXPECT_TRUE(rig.notes.empty());
}

TEST(ChatAssistant, BookChangesClearDraftsAndOnlyANewlyEnabledBookEndsAPause)
{
    AssistantRig rig;
    rig.offer(question("m1"));
    rig.assistant->pause();
    AnswerBook edited = cameraBook(true);
    edited.entries[0].answer = "A newer camera.";
    // Editing a book that stays enabled doesn't end the pause. Disabling it turns the assistant
    // off, and enabling it again starts it without a call to resume.
    rig.store->update(edited);
    EXPECT_EQ(rig.assistant->state(), State::paused);
    rig.store->update(cameraBook(false));
    EXPECT_EQ(rig.assistant->state(), State::off);
    rig.store->update(cameraBook(true));
    EXPECT_EQ(rig.assistant->state(), State::on);

    rig.offer(question("m2"));
    ASSERT_EQ(rig.assistant->drafts().size(), 1U);
    // The state stays on, but the draft made from the earlier answer goes, so a reply can't
    // outlive the book it came from.
    rig.store->update(edited);
    EXPECT_EQ(rig.assistant->state(), State::on);
    EXPECT_TRUE(rig.assistant->drafts().empty());
}

TEST(ChatAssistant, RemovingTheMessageBeingWordedKeepsTheOthersAndThePacing)
{
    AssistantRig rig;
    rig.work.holdSteps = true;
    rig.assistant->suggest(question("m1"));
    rig.assistant->suggest(question("m2"));
    rig.work.main.drain();
    ASSERT_EQ(rig.asked.size(), 0U); // m1's wording is held
    const auto before = rig.assistant->epoch();

    // The argument lists the messages to keep. m1 isn't among them, so its wording is abandoned
    // and the epoch changes, while m2 keeps its place.
    rig.assistant->retainMessages({"twitch:m2"});
    EXPECT_NE(rig.assistant->epoch(), before);
    rig.work.holdSteps = false;
    rig.wording = [] { return std::string("worded"); };
    rig.work.settle();

    ASSERT_EQ(rig.assistant->drafts().size(), 1U);
    EXPECT_EQ(rig.assistant->drafts()[0].message.id, "twitch:m2");
    // m1 produced no draft but still counts for the pacing. The clock hasn't moved since it
    // started, so m2 waits the full 3 seconds.
    EXPECT_EQ(rig.work.pauses, std::vector<double>{3.0});
}

TEST(ChatAssistant, FlagsInEveryStateAndTakesDraftsOnlyWhileOn)
{
    AssistantRig rig;
    rig.assistant->setAvailable(false);
    // The leading colons are needed: inside this namespace, plain testing would find
    // ostrel::testing and not the Google Test one.
    EXPECT_THAT(rig.assistant->flag(question("m1")).flags, ::testing::Contains(ChatFlag::of(ChatFlag::Kind::question)));

    rig.assistant->setAvailable(true);
    rig.offer(question("m2"));
    rig.offer(question("m3"));
    const ChatDraft first = rig.assistant->drafts()[0];
    // Taking a draft removes it, so a second take with the same id finds nothing.
    const auto taken = rig.assistant->take(first.id);
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(rig.assistant->take(first.id), std::nullopt);
    rig.assistant->discard("no such draft");
    EXPECT_EQ(rig.assistant->drafts().size(), 1U);

    // The draft returns to the first position under its old id, now with the edited text.
    rig.assistant->restore(*taken, "My edit");
    ASSERT_EQ(rig.assistant->drafts().size(), 2U);
    EXPECT_EQ(rig.assistant->drafts()[0].id, first.id);
    EXPECT_EQ(rig.assistant->drafts()[0].text, "My edit");

    const std::string kept = rig.assistant->drafts()[1].id;
    // Pausing clears the drafts. While paused, take returns nothing and restore is ignored, so a
    // reply in hand can't bring a draft back.
    rig.assistant->pause();
    EXPECT_EQ(rig.assistant->take(kept), std::nullopt);
    rig.assistant->restore(*taken, "again");
    EXPECT_TRUE(rig.assistant->drafts().empty());
}

} // namespace
} // namespace ostrel
