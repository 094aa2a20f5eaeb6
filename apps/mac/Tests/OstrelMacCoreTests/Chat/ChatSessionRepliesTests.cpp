/*
 * Checks what a user can do in a running chat: reply, approve a draft, moderate and set marks.
 * Requests go through the rig, which settles the queued work and hands back the answer, and the
 * tests compare it with the exact refusal text. What the fake client recorded then tells whether
 * the session asked it at all. Two tests hold the queued steps instead, so that a client can be
 * replaced between a request and its answer.
 */
#include "Live/Chat/ChatSession.hpp"

#include "Support/FileManager.hpp"

#include "ChatSessionFixtures.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

using ostrel::testing::destination;
using ostrel::testing::SessionRig;

ModerationResult refused(const std::string& reason) { return ModerationResult::refused(reason); }

std::shared_ptr<AnswerBookStore> cameraAnswers()
{
    AnswerBook book;
    // The stored question has no question mark while the viewer's has one, so the match must not
    // depend on it.
    book.entries = {{"E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "What camera do you use", "A Sony A7."}};
    book.enabled = true;
    return std::make_shared<AnswerBookStore>(book, std::nullopt, FileManager::standard());
}

// A live Twitch destination "d1" whose viewer asked a question that has a draft waiting.
struct DraftRig : SessionRig {
    DraftRig() : SessionRig(nullptr, cameraAnswers())
    {
        goLive({destination("d1")});
        client("d1").say("q1", "u1", "What camera do you use?");
        // The draft is prepared by queued work, so it exists only after settling. Without this,
        // draftID() would find an empty list.
        work.settle();
    }
    std::string draftID() const { return session->assistant().drafts().at(0).id; }
    // The text passed here is what gets sent, and it may differ from the draft's own wording.
    ModerationResult approveNow(const std::string& id, const std::string& text)
    {
        ModerationResult result = ModerationResult::refused("no answer");
        session->approveDraft(id, text, [&](const ModerationResult& answer) { result = answer; });
        work.settle();
        return result;
    }
};

TEST(ChatSessionReplies, RefusesBlankOrUndeliverableRepliesWithoutAsking)
{
    SessionRig rig;
    rig.goLive({destination("d1"), destination("c1", StreamPlatform::custom, "server"), destination("gone")});
    // "gone" had a client that is now ended, while "nowhere" was never a destination. Both must
    // give the same refusal.
    rig.session->invalidate("gone", false);
    std::stop_source cancelled;
    // The stop is requested before the reply is made, so the reply must be refused without
    // reaching the client.
    cancelled.request_stop();

    EXPECT_EQ(rig.replyNow("d1", " \n\t"), refused("Write a reply first."));
    EXPECT_EQ(rig.replyNow("gone", "hi"), refused("This destination's chat has ended."));
    EXPECT_EQ(rig.replyNow("nowhere", "hi"), refused("This destination's chat has ended."));
    EXPECT_EQ(rig.replyNow("c1", "hi"), refused("Replies are not available for this destination."));
    EXPECT_EQ(rig.replyNow("d1", "hi", cancelled.get_token()), refused("Reply canceled."));
    // Shows that d1's blank and cancelled replies were turned down by the session, not by the
    // client.
    EXPECT_TRUE(rig.client("d1").sent.empty());

    EXPECT_EQ(rig.replyNow("d1", "  thanks!  "), ModerationResult::ok());
    // Spaces count only for the blank check; the text itself is sent untrimmed.
    EXPECT_EQ(rig.client("d1").sent, std::vector<std::string>{"  thanks!  "});
    rig.client("d1").answer = refused("Twitch refused the message.");
    // The client's own refusal reaches the caller unchanged.
    EXPECT_EQ(rig.replyNow("d1", "again"), refused("Twitch refused the message."));
}

TEST(ChatSessionReplies, AnApprovedDraftIsSentOnce)
{
    DraftRig rig;
    const std::string id = rig.draftID();
    EXPECT_EQ(rig.approveNow(id, " "), refused("Write a reply first."));
    // A blank approval must leave the draft waiting, or the user would lose it by mistake.
    EXPECT_EQ(rig.session->assistant().drafts().size(), 1U);
    EXPECT_EQ(rig.approveNow(id, "Edited reply"), ModerationResult::ok());
    EXPECT_EQ(rig.client("d1").sent, std::vector<std::string>{"Edited reply"});
    // The first approval took the draft, so a repeated one, such as a double click, finds nothing
    // to send.
    EXPECT_EQ(rig.approveNow(id, "Edited reply"), refused("This draft is no longer waiting for approval."));
    EXPECT_TRUE(rig.session->assistant().drafts().empty());
}

TEST(ChatSessionReplies, ADraftOfADeletedMessageIsDropped)
{
    DraftRig rig;
    // A copy, because the deletion that follows removes the stored draft.
    const ChatDraft draft = rig.session->assistant().drafts().at(0);
    rig.client("d1").emit(ChatEvent::deleted("d1", "twitch:q1"));
    EXPECT_TRUE(rig.session->assistant().drafts().empty()); // deleted messages leave the assistant at once
    EXPECT_EQ(rig.approveNow(draft.id, "Reply"), refused("This draft is no longer waiting for approval."));

    // A draft that still waits for a message the inbox holds deleted is taken and not put back.
    rig.session->assistant().restore(draft, "Reply");
    // The draft is found this time, so the refusal comes from the deleted inbox row and has a
    // different text.
    EXPECT_EQ(rig.approveNow(draft.id, "Reply"), refused("This draft's chat message is no longer available."));
    EXPECT_TRUE(rig.session->assistant().drafts().empty());
    EXPECT_TRUE(rig.client("d1").sent.empty());
}

TEST(ChatSessionReplies, ARefusedSendPutsTheDraftBackUnlessTheClientChanged)
{
    DraftRig rig;
    rig.client("d1").answer = refused("Sending failed.");
    const std::string id = rig.draftID();
    EXPECT_EQ(rig.approveNow(id, "My words"), refused("Sending failed."));
    ASSERT_EQ(rig.session->assistant().drafts().size(), 1U);
    EXPECT_EQ(rig.session->assistant().drafts()[0].id, id);
    // The draft comes back under its old ID but with the user's edited words, not the generated
    // ones.
    EXPECT_EQ(rig.session->assistant().drafts()[0].text, "My words");

    // Keeps the send from finishing, so the client can be replaced while the answer is
    // outstanding.
    rig.work.holdSteps = true;
    // Starts as a success, so the refusal expected below can only have come from the callback.
    ModerationResult result = ModerationResult::ok();
    rig.session->approveDraft(id, "Second try", [&](const ModerationResult& answer) { result = answer; });
    // The destination's client is restarted while the send runs.
    rig.session->invalidate("d1", false);
    rig.goLive({destination("d1")});
    rig.work.holdSteps = false;
    rig.work.settle();
    // This is the first client's answer, since the new one would answer ok. The caller still gets
    // it, but the draft belonged to the old client and is not put back.
    EXPECT_EQ(result, refused("Sending failed."));
    EXPECT_TRUE(rig.session->assistant().drafts().empty());
}

TEST(ChatSessionReplies, ModerationNeedsTheCurrentClientAndTheRightTarget)
{
    SessionRig rig;
    auto record = destination("d1");
    rig.goLive({record});
    rig.client("d1").say("m1", "u1");
    rig.client("d1").say("m2", "u2");
    rig.client("d1").emit(ChatEvent::deleted("d1", "twitch:m2"));

    EXPECT_EQ(rig.moderateNow(ModerationAction::remove("twitch:m2"), "twitch:m2"), refused("This message was deleted."));
    EXPECT_EQ(rig.moderateNow(ModerationAction::remove("twitch:nope"), "twitch:nope"), refused("This destination's chat has ended."));
    // u2 is a real author, but m1 was written by u1. The target has to match the chosen message,
    // not just exist in the inbox.
    EXPECT_EQ(rig.moderateNow(ModerationAction::ban("u2"), "twitch:m1"), refused("Choose this message's author."));
    EXPECT_EQ(rig.moderateNow(ModerationAction::remove("twitch:m2"), "twitch:m1"), refused("Choose this message to delete."));
    rig.client("d1").reason = "Sign in to moderate.";
    // A non-empty moderation reason stops the request before the client is asked.
    EXPECT_EQ(rig.moderateNow(ModerationAction::ban("u1"), "twitch:m1"), refused("Sign in to moderate."));
    rig.client("d1").reason.clear();
    EXPECT_TRUE(rig.client("d1").actions.empty());

    record.chatTarget = "other";
    // The new target gives d1 a fresh client, yet m1 arrived under the old target and must not be
    // moderated through the new one.
    rig.goLive({record});
    EXPECT_EQ(rig.moderateNow(ModerationAction::ban("u1"), "twitch:m1"), refused("This message belongs to an earlier chat target."));
    rig.session->invalidate("d1", false);
    // With no client running, the ended refusal comes before the one about the earlier target.
    EXPECT_EQ(rig.moderateNow(ModerationAction::ban("u1"), "twitch:m1"), refused("This destination's chat has ended."));
}

TEST(ChatSessionReplies, SuccessfulModerationShowsAtOnce)
{
    SessionRig rig;
    rig.goLive({destination("d1")});
    rig.client("d1").say("a1", "u1", "first", 0);
    rig.client("d1").say("b1", "u2", "other", 1);
    rig.client("d1").say("a2", "u1", "second", 2);
    // Moves the clock on, so the timeout comes after the three messages, sent at 0, 1 and 2.
    rig.work.advance(5);

    EXPECT_EQ(rig.moderateNow(ModerationAction::timeout("u1", 600), "twitch:a2"), ModerationResult::ok());
    EXPECT_EQ(rig.client("d1").actions, std::vector<ModerationAction>{ModerationAction::timeout("u1", 600)});
    // The fake client sends no deletion event, so the session itself marks the rows after the ok.
    // A timeout covers the author's other messages too: a1 is marked although a2 was the one
    // chosen.
    EXPECT_TRUE(rig.inboxMessage("twitch:a1").isDeleted);
    EXPECT_TRUE(rig.inboxMessage("twitch:a2").isDeleted);
    EXPECT_FALSE(rig.inboxMessage("twitch:b1").isDeleted);

    EXPECT_EQ(rig.moderateNow(ModerationAction::remove("twitch:b1"), "twitch:b1"), ModerationResult::ok());
    EXPECT_TRUE(rig.inboxMessage("twitch:b1").isDeleted);
}

TEST(ChatSessionReplies, ModerationAnsweredAfterARestartChangesNothingLocally)
{
    SessionRig rig;
    rig.goLive({destination("d1")});
    rig.client("d1").say("m1", "u1");
    // Holds the moderation open while the client is replaced.
    rig.work.holdSteps = true;
    ModerationResult result = refused("no answer");
    rig.session->moderate(ModerationAction::remove("twitch:m1"), "twitch:m1", [&](const ModerationResult& answer) { result = answer; });
    rig.session->invalidate("d1", false);
    rig.goLive({destination("d1")});
    rig.work.holdSteps = false;
    rig.work.settle();
    EXPECT_EQ(result, ModerationResult::ok());
    // The caller gets the old client's ok, but that answer no longer belongs to the current
    // client, so the row is not marked.
    EXPECT_FALSE(rig.inboxMessage("twitch:m1").isDeleted);
}

TEST(ChatSessionReplies, MarksNotifyEvenWhenRefused)
{
    SessionRig rig;
    rig.goLive({destination("d1")});
    rig.client("d1").say("m1");
    rig.client("d1").emit(ChatEvent::deleted("d1", "twitch:m1"));
    // Taken after the setup events, which may have raised the count themselves.
    const int before = rig.changes;
    EXPECT_EQ(rig.session->showOnProgram("twitch:m1"), refused("Deleted or missing messages cannot be shown on program."));
    EXPECT_EQ(rig.changes, before + 1);
    rig.session->pin("twitch:none");
    rig.session->unpin();
    rig.session->hideFromProgram();
    // One call for the refused show and one each for pin, unpin and hide make four, even though
    // none of them had anything to change.
    EXPECT_EQ(rig.changes, before + 4);
}

} // namespace
} // namespace ostrel
