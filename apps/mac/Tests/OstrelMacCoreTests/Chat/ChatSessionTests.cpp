/*
 * Checks when a chat session starts, keeps, replaces and stops its clients, and how the platform
 * clients are set up. The session tests call sync() with destinations, their health and a
 * publishing flag, then look at the clients made, their stop counts and the statuses. Failures and
 * deadlines are noticed during a sync pass, so a test changes something first and syncs
 * afterwards. Time comes from the rig's clock, so delays take no real time. The ChatClients tests
 * need no session: they capture the setup passed to each platform's factory function.
 */
#include "Live/Chat/ChatSession.hpp"

#include "Live/Chat/ChatClients.hpp"
#include "Platform/Keychain/FakeKeychain.hpp"
#include "Support/FileManager.hpp"

#include "ChatSessionFixtures.hpp"
#include "TestHome.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace ostrel {
namespace {

using ostrel::testing::allLive;
using ostrel::testing::destination;
using ostrel::testing::SessionRig;
using ostrel::testing::TestHome;

TEST(ChatSession, StartsClientsForEnabledLiveDestinationsWithChat)
{
    SessionRig rig;
    // Each destination differs in one condition: empty target, disabled, not yet live, or a
    // platform without a real client. Only the last one meets them all for a fake client.
    const std::vector<StreamPresetRecord> records = {
        destination("twitch-empty", StreamPlatform::twitch, ""),
        destination("x-empty", StreamPlatform::x, ""),
        destination("custom", StreamPlatform::custom, "server"),
        destination("youtube-off", StreamPlatform::youtube, "https://youtube.example/live", /*enabled=*/false),
        destination("twitch-connecting", StreamPlatform::twitch, "channel"),
        destination("youtube", StreamPlatform::youtube, "https://youtube.example/live"),
    };
    ChatHealthMap health = allLive(records);
    // Connecting is not enough to start a client.
    health["twitch-connecting"] = DestinationHealth::connecting();

    // The same live health starts nothing while publishing is off.
    rig.session->sync(records, health, /*publishing=*/false);
    EXPECT_FALSE(rig.session->isRunning());
    rig.session->sync(records, health, /*publishing=*/true);

    // The placeholder clients for X and custom are not counted here, which leaves the one YouTube
    // client.
    ASSERT_EQ(rig.made.size(), 1U);
    EXPECT_EQ(rig.made[0]->record.id, "youtube");
    EXPECT_TRUE(rig.session->isRunning());
    const auto& statuses = rig.session->statuses();
    EXPECT_EQ(statuses.at("youtube"), ChatProviderStatus::reading());
    EXPECT_EQ(statuses.at("x-empty"), ChatProviderStatus::unavailable("X chat is not available in this build"));
    EXPECT_EQ(statuses.at("x-empty").label(), "Not available");
    EXPECT_EQ(statuses.at("custom"), ChatProviderStatus::unavailable("This destination has no chat support."));
    // A Twitch destination without a target has no status entry at all, while X gets one even with
    // an empty target.
    EXPECT_FALSE(statuses.contains("twitch-empty"));
    EXPECT_EQ(rig.session->assistant().available(), true);
    // The X and custom destinations run their placeholder clients.
    rig.session->invalidate("x-empty", false);
    rig.session->invalidate("custom", false);
    EXPECT_EQ(rig.session->ended(), (std::set<std::string>{"x-empty", "custom"}));
}

TEST(ChatSession, IdleChatLastsUntilItsDestinationIsSwitchedOff)
{
    SessionRig rig;
    const auto on = destination("d1");
    auto off = on;
    off.enabled = false;
    // openIdle() takes just an ID, so the session must have seen the destination in a sync first.
    rig.session->sync({on}, {}, false);
    rig.session->openIdle("d1");
    // Opening twice must not make a second client.
    rig.session->openIdle("d1");
    ASSERT_EQ(rig.made.size(), 1U);
    // No health and no publishing would end a live client, but one opened idle is kept.
    rig.session->sync({on}, {}, false);
    EXPECT_EQ(rig.client("d1").stops, 0);
    rig.session->sync({off}, {}, false);
    EXPECT_EQ(rig.client("d1").stops, 1);
    EXPECT_EQ(rig.session->statuses().at("d1"), ChatProviderStatus::idle());
    // Stopping leaves a status of idle and also lists the destination as ended.
    EXPECT_TRUE(rig.session->ended().contains("d1"));

    rig.session->openIdle("d1"); // disabled already: opening still works and the next sync keeps it
    rig.session->sync({off}, {}, false);
    EXPECT_EQ(rig.made.size(), 2U);
    // client() now returns the second client, so this shows that the sync with the disabled record
    // did not stop it.
    EXPECT_EQ(rig.client("d1").stops, 0);
    EXPECT_FALSE(rig.session->ended().contains("d1"));
}

TEST(ChatSession, LiveClientsStopWhenTheirDestinationLeavesOrChanges)
{
    SessionRig rig;
    const auto record = destination("d1");
    rig.goLive({record});
    auto blankAdded = record;
    // Targets are compared as written, so even a trailing space counts as a change and replaces
    // the client.
    blankAdded.chatTarget += " ";

    rig.goLive({blankAdded});
    ASSERT_EQ(rig.made.size(), 2U);
    EXPECT_EQ(rig.made[0]->stops, 1);
    EXPECT_EQ(rig.made[1]->record.chatTarget, "channel ");

    // A running client is kept through a reconnect, although a destination that is still
    // connecting would not get one started.
    ChatHealthMap reconnecting{{"d1", DestinationHealth::reconnecting(2)}};
    rig.session->sync({blankAdded}, reconnecting, true);
    EXPECT_EQ(rig.made[1]->stops, 0);
    rig.session->sync({blankAdded}, {{"d1", DestinationHealth::down("gone")}}, true);
    EXPECT_EQ(rig.made[1]->stops, 1);
    // The only client has stopped, so the session is no longer running.
    EXPECT_FALSE(rig.session->isRunning());
}

TEST(ChatSession, ReplacesAFailedClientThirtySecondsAfterTheFailureWasSeen)
{
    SessionRig rig;
    const auto record = destination("d1");
    rig.goLive({record});
    rig.made[0]->current = ChatProviderStatus::failed("connection lost");

    // This pass is the first to see the failure, and the thirty seconds count from here. The
    // client is not replaced yet, so its failure stays visible in the statuses.
    rig.goLive({record});
    EXPECT_EQ(rig.session->statuses().at("d1"), ChatProviderStatus::failed("connection lost"));
    rig.work.advance(29);
    rig.goLive({record});
    EXPECT_EQ(rig.made.size(), 1U);
    // 29 + 1 = 30 seconds: the deadline counts as reached at exactly thirty, and the next pass
    // replaces the client.
    rig.work.advance(1);
    rig.goLive({record});
    ASSERT_EQ(rig.made.size(), 2U);
    EXPECT_EQ(rig.made[0]->stops, 1);
    EXPECT_EQ(rig.session->statuses().at("d1"), ChatProviderStatus::reading());
    // A replacement is not an end, so the destination must not be listed as ended.
    EXPECT_FALSE(rig.session->ended().contains("d1"));
}

TEST(ChatSession, RecoveredClientLosesItsRestartDeadline)
{
    SessionRig rig;
    const auto record = destination("d1");
    rig.goLive({record});
    rig.made[0]->current = ChatProviderStatus::failed("lost");
    // Sets a restart deadline at 30 seconds.
    rig.goLive({record});
    rig.made[0]->current = ChatProviderStatus::reading();
    rig.work.advance(31);
    // At 31 seconds the client is reading again, so this pass drops the deadline instead of acting
    // on it.
    rig.goLive({record});
    rig.made[0]->current = ChatProviderStatus::failed("lost again");
    // The new failure gets its own deadline, 31 + 30 = 61. Had the old one been kept, the client
    // would be replaced in this very pass.
    rig.goLive({record});
    EXPECT_EQ(rig.made.size(), 1U);
}

TEST(ChatSession, OneMessageFromTwoDestinationsIsFlaggedAndOfferedOnce)
{
    AnswerBook book;
    book.entries = {{"E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "What camera do you use", "A Sony A7."}};
    book.enabled = true;
    SessionRig rig(nullptr, std::make_shared<AnswerBookStore>(book, std::nullopt, FileManager::standard()));
    auto first = destination("d1", StreamPlatform::twitch, "first");
    auto second = destination("d2", StreamPlatform::twitch, "second");
    rig.goLive({first, second});

    rig.client("d1").say("same", "u1", "What camera do you use?");
    // Same platform and native ID, so both copies have the ID "twitch:same" and merge into one
    // row.
    rig.client("d2").say("same", "u1", "What camera do you use?");
    rig.work.settle();

    ASSERT_EQ(rig.session->inbox().messages().size(), 1U);
    EXPECT_THAT(rig.session->inbox().messages()[0].flags, ::testing::Contains(ChatFlag::of(ChatFlag::Kind::question)));
    // The second copy must not be offered to the assistant again, or the viewer's question would
    // get two drafts.
    ASSERT_EQ(rig.session->assistant().drafts().size(), 1U);
    EXPECT_EQ(rig.changes, 2);
    // The first destination's target was recorded: a new target on it makes the message stale.
    const ChatMessage message = rig.session->inbox().messages()[0];
    // An empty reason means the message can be moderated.
    EXPECT_EQ(rig.session->moderationReason(message), "");
    first.chatTarget = "renamed";
    rig.goLive({first, second});
    EXPECT_EQ(rig.session->moderationReason(message), "This message belongs to an earlier chat target.");
    // The draft answers a message of the old target, so it goes as well.
    EXPECT_TRUE(rig.session->assistant().drafts().empty());
}

TEST(ChatSession, EventsOfAStoppedOrReplacedClientChangeNothing)
{
    SessionRig rig;
    const auto record = destination("d1");
    rig.goLive({record});
    // Holding the client keeps it and its stored callback usable after the session has dropped it.
    const auto stale = rig.made[0];
    rig.session->invalidate("d1", false);
    stale->say("late");
    rig.goLive({record});
    // The replacement has the same destination ID, so the ID cannot tell the runs apart. The
    // session has to recognise which client an event came from.
    stale->say("later");
    EXPECT_TRUE(rig.session->inbox().messages().empty());
    // A late event must not even cause a change notification.
    EXPECT_EQ(rig.changes, 0);
    rig.client("d1").say("fresh");
    EXPECT_EQ(rig.session->inbox().messages().size(), 1U);
}

TEST(ChatSession, StopAllKeepsThePinButNotTheProgramMarkAndRemovesTheSnapshot)
{
    const auto snapshot = std::make_shared<ChatSnapshot>(TestHome::path(), ChatRedactor{}, FileManager::standard());
    SessionRig rig(snapshot);
    rig.goLive({destination("d1")});
    rig.client("d1").say("m1");
    rig.client("d1").say("m2");
    rig.session->pin("twitch:m1");
    EXPECT_TRUE(rig.session->showOnProgram("twitch:m2").isOK());
    // The file is there before the stop, so its absence afterwards is the work of stopAll().
    EXPECT_TRUE(std::filesystem::exists(snapshot->file()));

    rig.session->stopAll();
    // Stopping clears the program mark alone. The pin, the messages and the destinations stay, so
    // the chat can still be read afterwards.
    EXPECT_EQ(rig.session->inbox().pinnedID(), "twitch:m1");
    EXPECT_EQ(rig.session->inbox().onProgramID(), std::nullopt);
    EXPECT_EQ(rig.session->inbox().messages().size(), 2U);
    EXPECT_EQ(rig.session->statuses().at("d1").label(), "Not live");
    EXPECT_FALSE(rig.session->publishing());
    EXPECT_FALSE(std::filesystem::exists(snapshot->file()));
    // Removing the file must not leave a failure message behind.
    EXPECT_EQ(rig.session->snapshotFailure(), "");
    EXPECT_EQ(rig.session->destinations().size(), 1U);
}

TEST(ChatSession, FollowsPublishingEverySecondUntilTheHealthIsGone)
{
    SessionRig rig;
    rig.work.holdSteps = true;
    const std::vector<StreamPresetRecord> records = {destination("d1")};
    // Two passes with health and then none, which ends the loop. The supplier indexes this list
    // directly, so a fourth request would read past its end.
    std::vector<std::optional<ChatHealthMap>> healths = {allLive(records), allLive(records), std::nullopt};
    std::size_t passes = 0;
    rig.session->followPublishing([&] { return healths[passes++]; }, [&] { return records; }, rig.work.sleep());

    rig.work.main.drain();
    // With the steps held, draining the main queue runs the first pass and stops at its pause, so
    // the running state can be checked midway.
    EXPECT_EQ(passes, 1U);
    EXPECT_TRUE(rig.session->isRunning());
    EXPECT_TRUE(rig.session->publishing());
    rig.work.settle();
    EXPECT_EQ(passes, 3U);
    // One pause after each of the first two passes and none after the third, which finds no health
    // and ends the following.
    EXPECT_EQ(rig.work.pauses, (std::vector<double>{1.0, 1.0}));
    EXPECT_FALSE(rig.session->isRunning());
    EXPECT_FALSE(rig.session->isFollowingPublishing());
    // Ending the loop also stops the client that the first pass started.
    EXPECT_EQ(rig.client("d1").stops, 1);
}

TEST(ChatSession, FollowingWithoutHealthStopsAtOnceWithoutSyncing)
{
    SessionRig rig;
    rig.session->sync({destination("d1")}, {}, false);
    // An idle client is running, so the test can show that following without health stops that one
    // too.
    rig.session->openIdle("d1");
    int destinationReads = 0;
    rig.session->followPublishing([] { return std::optional<ChatHealthMap>(); },
        [&] {
            ++destinationReads;
            return std::vector<StreamPresetRecord>{};
        },
        rig.work.sleep());
    rig.work.settle();
    // Health is asked for first. Without it the destinations are never read, so the empty list
    // returned here cannot reach the session.
    EXPECT_EQ(destinationReads, 0);
    EXPECT_FALSE(rig.session->isRunning());
    EXPECT_TRUE(rig.work.pauses.empty());
    // The whole stop gives one change notification.
    EXPECT_EQ(rig.changes, 1);
}

TEST(ChatSession, InvalidatingTheYouTubeKeyStopsEveryYouTubeClientOnce)
{
    SessionRig rig;
    const std::vector<StreamPresetRecord> records = {destination("y1", StreamPlatform::youtube, "a"),
        destination("y2", StreamPlatform::youtube, "b"), destination("t1"), destination("t2")};
    rig.goLive(records);
    // Ends t1 by name and, because of the flag, both YouTube clients with it. t2 uses neither and
    // must go on running.
    rig.session->invalidate("t1", /*youtubeAPIKeyChanged=*/true);
    EXPECT_EQ(rig.client("y1").stops, 1);
    EXPECT_EQ(rig.client("y2").stops, 1);
    EXPECT_EQ(rig.client("t1").stops, 1);
    EXPECT_EQ(rig.client("t2").stops, 0);
    rig.goLive(records);
    // Four clients at first plus replacements for y1, y2 and t1 make seven; t2 keeps its own.
    EXPECT_EQ(rig.made.size(), 7U);
}

TEST(ChatClients, GiveTwitchCredentialsOnlyWithTokenAndClientID)
{
    FakeKeychain keychain;
    // Tokens are stored under a prefix plus the destination ID, so t2, which has no entry, counts
    // as not signed in. The YouTube key has one entry that is not tied to a destination.
    keychain.write("live-oauth.t1", "oauth-token");
    keychain.write("live-oauth.y1", "google-token");
    keychain.write("youtube-api-key", "api-key");
    std::vector<TwitchChatSetup> twitch;
    std::vector<YouTubeChatSetup> youtube;
    ChatPlatformClients clients;
    // Keeps the setup and returns a placeholder, so nothing connects.
    clients.twitch = [&](const TwitchChatSetup& setup) -> std::shared_ptr<ChatProvider> {
        twitch.push_back(setup);
        return std::make_shared<NoChatProvider>();
    };
    clients.youtube = [&](const YouTubeChatSetup& setup) -> std::shared_ptr<ChatProvider> {
        youtube.push_back(setup);
        return std::make_shared<NoChatProvider>();
    };
    const ChatSetting noClientID = [](const std::string&) { return std::optional<std::string>(); };
    const ChatSetting clientID = [](const std::string& key) {
        return key == "OSTREL_TWITCH_CLIENT_ID" ? std::optional<std::string>("client") : std::nullopt;
    };

    (void)ChatClients::make(destination("t1", StreamPlatform::twitch, " Channel "), keychain, noClientID, clients);
    (void)ChatClients::make(destination("t1"), keychain, clientID, clients);
    (void)ChatClients::make(destination("t2"), keychain, clientID, clients);
    (void)ChatClients::make(destination("y1", StreamPlatform::youtube, "link"), keychain, clientID, clients);

    // In call order: a token without a client ID, both together, and a client ID without a token.
    ASSERT_EQ(twitch.size(), 3U);
    EXPECT_FALSE(twitch[0].hasCredentials);
    // The keychain does hold a token for t1, but without a client ID it is not passed on.
    EXPECT_EQ(twitch[0].token, "");
    // The channel is handed over with its spaces; nothing is trimmed at this step.
    EXPECT_EQ(twitch[0].channel, " Channel ");
    ASSERT_NE(twitch[0].http, nullptr);
    EXPECT_TRUE(twitch[1].hasCredentials);
    EXPECT_EQ(twitch[1].token, "oauth-token");
    EXPECT_EQ(twitch[1].clientID, "client");
    EXPECT_EQ(twitch[1].scopes,
        (std::set<std::string>{"moderator:manage:chat_messages", "moderator:manage:banned_users", "user:write:chat"}));
    // Each client gets an HTTP object of its own, even for the same destination.
    EXPECT_NE(twitch[1].http, twitch[0].http);
    EXPECT_FALSE(twitch[2].hasCredentials);
    ASSERT_EQ(youtube.size(), 1U);
    // YouTube receives both the account token and the API key; the setup does not choose between
    // them.
    EXPECT_EQ(youtube[0].oauth, "google-token");
    EXPECT_EQ(youtube[0].apiKey, "api-key");
    EXPECT_EQ(youtube[0].target, "link");
    EXPECT_EQ(youtube[0].replyScopes, std::set<std::string>{"youtube.force-ssl"});

    // X and custom need no factory function, and the reason text shows which placeholder was made.
    EXPECT_EQ(ChatClients::make(destination("x", StreamPlatform::x), keychain, clientID, clients)->moderationReason(),
        "X chat is not available in this build");
    EXPECT_EQ(ChatClients::make(destination("c", StreamPlatform::custom), keychain, clientID, clients)->moderationReason(),
        "This destination has no chat support.");
}

TEST(ChatClients, ReadTwitchChatFromTheTestAddressOnlyOnLoopback)
{
    // Pairs a setting with the address the client must get. Blank counts as unset, and outer
    // spaces are removed from an accepted address. The look-alike begins with the loopback address
    // but names another host, so the whole host has to be compared, not a prefix.
    const struct {
        const char* label;
        std::optional<std::string> setting;
        std::string address;
    } cases[] = {
        {"unset", std::nullopt, "wss://irc-ws.chat.twitch.tv:443"},
        {"empty", "  ", "wss://irc-ws.chat.twitch.tv:443"},
        {"loopback", " ws://127.0.0.1:4711/ ", "ws://127.0.0.1:4711/"},
        {"localhost", "ws://localhost:80", "ws://localhost:80"},
        {"another host", "ws://example.com:80/", "wss://irc-ws.chat.twitch.tv:443"},
        {"a look-alike host", "ws://127.0.0.1.example.com/", "wss://irc-ws.chat.twitch.tv:443"},
        {"tls elsewhere", "wss://chat.example.com/", "wss://irc-ws.chat.twitch.tv:443"},
    };
    FakeKeychain keychain;
    for (const auto& c : cases) {
        // Adds the case's label to a failure message, since the checks below are the same lines
        // for each case.
        SCOPED_TRACE(c.label);
        std::vector<TwitchChatSetup> made;
        ChatPlatformClients clients;
        clients.twitch = [&](const TwitchChatSetup& setup) -> std::shared_ptr<ChatProvider> {
            made.push_back(setup);
            return std::make_shared<NoChatProvider>();
        };
        const ChatSetting setting = [&](const std::string& key) {
            // Other keys, the client ID among them, read as unset, so the address is the one
            // setting that varies.
            return key == "OSTREL_TEST_TWITCH_CHAT_URL" ? c.setting : std::nullopt;
        };
        (void)ChatClients::make(destination("t1"), keychain, setting, clients);
        ASSERT_EQ(made.size(), 1U);
        // A rejected address falls back to the public one without an error, so a wrong test
        // setting shows up only here.
        EXPECT_EQ(made[0].chatAddress, c.address);
    }
}

} // namespace
} // namespace ostrel
