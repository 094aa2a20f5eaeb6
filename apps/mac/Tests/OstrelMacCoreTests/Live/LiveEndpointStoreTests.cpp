/*
 * Pins down how an address that carries a stream key is split, so that the address goes to a JSON
 * file and the key to a secret store, and how one legacy key becomes an item of a single
 * destination. The tests use files in the test home and fakes for the keychain and the network.
 * Within a test the order of steps matters: later expectations build on what earlier saves, file
 * writes and failure switches left behind.
 */
#include "Live/DestinationSecrets.hpp"
#include "Live/LiveEndpointStore.hpp"
#include "Live/StreamPresetEdit.hpp"
#include "Platform/Keychain/FakeKeychain.hpp"
#include "Platform/Network/FakeNetworkProbe.hpp"
#include "Support/FileManager.hpp"

#include "ErrorMatchers.hpp"
#include "TestHome.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Endpoint = LiveEndpointStore::Endpoint;
using ostrel::testing::readText;
using ostrel::testing::TestHome;
using ostrel::testing::ThrowsError;
using ostrel::testing::writeText;

const std::string stillSecret = "The server address still has a secret in it. Put that secret in the stream key field.";

TEST(LiveEndpointStore, SeparateMovesTheSecretIntoTheKeyField)
{
    struct Case {
        const char* label;
        std::string url, key;
        // The address that is left over, then the key.
        Endpoint expected;
    };
    // The key comes from the path segment after the rtmp application, or from a bearer query item,
    // and other query items stay in the address. A key that was given wins over the bearer item,
    // which is removed all the same. In the last case the key is cut out of the middle of the
    // path, so both slashes around it remain.
    const std::vector<Case> cases = {
        {"rtmp key segment", "rtmp://h/app/abc123?x=1", "", {"rtmp://h/app?x=1", "abc123"}},
        {"same key already given", "rtmp://h/app/abc123", "abc123", {"rtmp://h/app", "abc123"}},
        {"application only", "rtmp://h/app", "anykey", {"rtmp://h/app", "anykey"}},
        {"bearer item, empty key", "https://w/ep?bearer=tok&a=1", "", {"https://w/ep?a=1", "tok"}},
        {"bearer item, key kept", "https://w/ep?bearer=tok", "mine", {"https://w/ep", "mine"}},
        {"long key inside a web address removed", " https://h/longkey99/ep ", "longkey99", {"https://h//ep", "longkey99"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(LiveEndpointStore::separate(c.url, c.key), c.expected);
    }
    // The segment abc123 and the given key differ, so the split throws instead of choosing between
    // them.
    EXPECT_THAT([] { (void)LiveEndpointStore::separate("rtmp://h/app/abc123", "other"); }, ThrowsError<LiveEndpointError>(stillSecret));
    // A user name and password in front of the host are refused even though a key was given.
    EXPECT_THAT([] { (void)LiveEndpointStore::separate("rtmp://me:pw@h/app", "k"); }, ThrowsError<LiveEndpointError>(stillSecret));
    // On its own this call leaves a six-character key in the path and removes an eight-character
    // one with its slash. The full split above removes the six-character abc123 too.
    EXPECT_EQ(LiveEndpointStore::urlWithoutKey("rtmp://h/app/short7", "short7"), "rtmp://h/app/short7");
    EXPECT_EQ(LiveEndpointStore::urlWithoutKey("rtmp://h/app/eightch8", "eightch8"), "rtmp://h/app");
}

TEST(LiveEndpointStore, SaveWritesOnlyTheAddressAndLoadNeverFails)
{
    const auto file = TestHome::path() / ".ostrel" / "live-endpoint.json";
    MemoryLiveSecret secret;
    // With an empty key field, mykey1234 is taken from the address, so the file must hold only the
    // part before it.
    LiveEndpointStore::save("rtmp://h/app/mykey1234", "", file, secret, FileManager::standard());
    EXPECT_EQ(readText(file).find("mykey1234"), std::string::npos);
    EXPECT_EQ(secret.load(), "mykey1234");
    EXPECT_EQ(LiveEndpointStore::load(file, secret, FileManager::standard()), (Endpoint{"rtmp://h/app", "mykey1234"}));
    // Broken JSON costs only the address. The key is read from its own store and still comes back.
    writeText(file, "[1,2");
    EXPECT_EQ(LiveEndpointStore::load(file, secret, FileManager::standard()), (Endpoint{"", "mykey1234"}));
    writeText(file, "old");
    // Removing the key from the address joins its two halves into the key again.
    EXPECT_THAT([&] { LiveEndpointStore::save("https://h/p?q=abcdabcdefghefgh", "abcdefgh", file, secret, FileManager::standard()); },
        ThrowsError<LiveEndpointError>("The stream key could not be saved."));
    // The refused save must leave the earlier contents of the file in place.
    EXPECT_EQ(readText(file), "old");
}

TEST(DestinationSecrets, KeychainItemsPerDestinationAndTheAPIKey)
{
    FakeKeychain keychain;
    const auto secrets = DestinationSecrets::keychain(keychain);
    EXPECT_EQ(secrets.load("a"), "");
    secrets.save("a", "  key  ");
    keychain.write("live-oauth.a", "oauth"); // as a platform sign-in would leave it
    // The stream key was trimmed before it was stored. The two kinds of item differ by prefix, so
    // one destination can have both.
    EXPECT_EQ(keychain.items(), (std::map<std::string, std::string>{{"live-oauth.a", "oauth"}, {"live-stream-key.a", "key"}}));
    // A key made only of blanks counts as empty and replaces the saved key with none.
    secrets.save("a", " \n");
    EXPECT_EQ(secrets.load("a"), "");
    EXPECT_TRUE(secrets.saveYouTubeAPIKey("api"));
    // Saving the same text again returns false. The padded text returns true although the same key
    // is read back, so the result depends on the text before trimming.
    EXPECT_FALSE(secrets.saveYouTubeAPIKey("api"));
    EXPECT_TRUE(secrets.saveYouTubeAPIKey(" api "));
    EXPECT_EQ(secrets.loadYouTubeAPIKey(), "api");
    EXPECT_TRUE(secrets.saveYouTubeAPIKey(""));
    EXPECT_EQ(secrets.loadYouTubeAPIKey(), "");
    // A failing read gives an empty string, the same as a missing item, while a failing save or
    // clear throws.
    keychain.setFailing(true);
    EXPECT_EQ(secrets.loadOAuth("a"), "");
    EXPECT_THAT([&] { secrets.save("a", "k"); }, ThrowsError<LiveEndpointError>("The stream key could not be saved."));
    EXPECT_THAT([&] { secrets.clear("a"); }, ThrowsError<LiveEndpointError>("The stream key could not be removed."));
    keychain.setFailing(false);
    // The clear that threw has left the OAuth item in place.
    EXPECT_EQ(secrets.loadOAuth("a"), "oauth");
}

struct Migration {
    std::filesystem::path presets = TestHome::path() / ".ostrel" / "stream-presets.json";
    std::filesystem::path endpoint = TestHome::path() / ".ostrel" / "live-endpoint.json";
    // Must stay declared before the two members below: members are initialized in declaration
    // order, and both are built from this keychain.
    FakeKeychain keychain;
    DestinationSecrets secrets = DestinationSecrets::keychain(keychain);
    KeychainLiveSecret legacy{keychain, "live-stream-key"};
};

TEST(DestinationSecretsMigration, MovesTheLegacyKeyIntoADestinationOnce)
{
    Migration m;
    // With neither an endpoint file nor a legacy key there is nothing to move, and the presets
    // file is not even created.
    EXPECT_EQ(DestinationSecrets::migrateLegacy(m.presets, m.endpoint, m.legacy, m.secrets), DestinationSecrets::MigrationResult{});
    EXPECT_FALSE(std::filesystem::exists(m.presets));

    // This preset has a different address but the host's name in other letter case. The migrated
    // destination therefore can't be called plain live.example.com and gets a suffix.
    StreamPresetEdit::save(m.presets, "Live.Example.com", "rtmp://other/app");
    writeText(m.endpoint, R"({"url":"rtmp://live.example.com/app"})");
    m.keychain.write("live-stream-key", "legacykey1");
    const auto result = DestinationSecrets::migrateLegacy(m.presets, m.endpoint, m.legacy, m.secrets);
    ASSERT_TRUE(result.migratedID);
    const auto list = StreamPresetEdit::load(m.presets);
    ASSERT_EQ(list.size(), 2U);
    EXPECT_EQ(list[1].name, "live.example.com (migrated)");
    EXPECT_TRUE(list[1].enabled);
    EXPECT_EQ(m.secrets.load(*result.migratedID), "legacykey1");
    EXPECT_EQ(m.keychain.read("live-stream-key"), std::nullopt);
    // The legacy item is gone after the first run, so a second run reports nothing and adds no
    // second destination.
    EXPECT_EQ(DestinationSecrets::migrateLegacy(m.presets, m.endpoint, m.legacy, m.secrets), DestinationSecrets::MigrationResult{});
}

TEST(DestinationSecretsMigration, ExistingAddressKeepsItsNameAndAPaddedKeyStillMigrates)
{
    Migration m;
    const auto id = StreamPresetEdit::save(m.presets, "Studio", "rtmp://live.example.com/app")[0].id;
    writeText(m.endpoint, R"({"url":"rtmp://live.example.com/app"})");
    m.keychain.write("live-stream-key", "  legacykey1\n");
    const auto result = DestinationSecrets::migrateLegacy(m.presets, m.endpoint, m.legacy, m.secrets);
    // The address matches a saved preset, so the result carries that preset's id and an empty
    // message, and the trimmed key is filed under that id.
    EXPECT_EQ(result, (DestinationSecrets::MigrationResult{id, ""}));
    EXPECT_EQ(StreamPresetEdit::load(m.presets)[0].name, "Studio");
    EXPECT_EQ(m.secrets.load(id), "legacykey1");
}

TEST(DestinationSecretsMigration, FailureKeepsTheLegacyKey)
{
    Migration m;
    // No destination can be made from this text, so the legacy item must survive for a later
    // attempt.
    writeText(m.endpoint, R"({"url":"not an address"})");
    m.keychain.write("live-stream-key", "legacykey1");
    EXPECT_EQ(DestinationSecrets::migrateLegacy(m.presets, m.endpoint, m.legacy, m.secrets).message,
        "The stream key migration could not finish. The legacy key was kept.");
    EXPECT_EQ(m.keychain.read("live-stream-key"), "legacykey1");
}

TEST(LiveEndpointTest, ChecksTheAddressAndNeverSendsTheKey)
{
    FakeNetworkProbe probe;
    EXPECT_EQ(LiveEndpointStore::test("rtmp://h/app/secretkey", probe), "Server reachable. Nothing was published.");
    EXPECT_EQ(LiveEndpointStore::test("rtmps://h/app", probe), "Server reachable. Nothing was published.");
    // Without a port in the address, rtmp uses 1935 and rtmps uses 443 with the last flag set.
    // Only host, port and flag reach the probe, not the path with the key.
    EXPECT_EQ(probe.connections(), (std::vector<FakeNetworkProbe::Connection>{{"h", 1935, false}, {"h", 443, true}}));
    // Port 0 is turned down before any connection, so the count stays at two.
    EXPECT_EQ(LiveEndpointStore::test("rtmp://h:0/app", probe), "Invalid server port. Nothing was published.");
    EXPECT_EQ(probe.connections().size(), 2U);
    probe.connectResult = false;
    EXPECT_EQ(LiveEndpointStore::test("rtmp://h/app", probe), "Server unreachable. Nothing was published.");
    probe.headResult = 405;
    // Even a 405 proves that the endpoint answers. The authorization item is dropped from the
    // requested address, while x=1 is kept.
    EXPECT_EQ(LiveEndpointStore::test("https://w/ep?authorization=tok&x=1", probe), "WHIP endpoint answered 405. Nothing was published.");
    EXPECT_EQ(probe.requests(), std::vector<std::string>{"https://w/ep?x=1"});
    probe.headResult = std::nullopt;
    EXPECT_EQ(LiveEndpointStore::test("https://w/ep", probe), "Endpoint unreachable. Nothing was published.");
    // An unsupported scheme and text that is no address get the same message, distinct from the
    // unreachable ones.
    for (const char* bad : {"ftp://h/a", "no address"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(LiveEndpointStore::test(bad, probe), "Invalid server address. Nothing was published.");
    }
}

} // namespace
} // namespace ostrel
