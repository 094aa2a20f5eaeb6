/*
 * Exercises the editing of saved destinations in a JSON file on disk, with each call given the
 * path and its effect checked by reading the file or loading it again. The central rule is that a
 * file which cannot be understood is reported and left as it was, for load and save alike. Other
 * tests cover the merging of records, the removal of keys from addresses, the order in which
 * secrets and records are deleted, and writers that run at the same time.
 */
#include "Live/DestinationSecrets.hpp"
#include "Live/StreamPresetEdit.hpp"
#include "Support/StoredFile.hpp"
#include "Platform/Keychain/FakeKeychain.hpp"

#include "ErrorMatchers.hpp"
#include "TestHome.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <thread>

#include <unistd.h>

namespace fs = std::filesystem;

namespace ostrel {
namespace {

using ostrel::testing::readText;
using ostrel::testing::TestHome;
using ostrel::testing::ThrowsError;
using ostrel::testing::writeText;

// Asked for afresh at each use, which lets most of the lambdas below go without a capture.
fs::path presets()
{
    return TestHome::path() / ".ostrel" / "stream-presets.json";
}

// Common start of the messages for damaged content; each case appends its own reason.
const std::string damaged = "stream-presets.json is damaged and was not replaced: ";

TEST(StreamPresetEdit, SaveIntoAMissingFileCreatesAPrivateFileWithACleanAddress)
{
    const auto list = StreamPresetEdit::save(presets(), " Main ", "rtmp://user:pw@live.example/app/SECRETKEY?x=1#f");
    ASSERT_EQ(list.size(), 1U);
    EXPECT_EQ(list[0].name, "Main");
    EXPECT_EQ(list[0].url, "rtmp://live.example/app");
    EXPECT_FALSE(list[0].enabled);
    EXPECT_EQ(list[0].platform, StreamPlatform::custom);
    EXPECT_EQ(readText(presets()).find("SECRETKEY"), std::string::npos);
    // The mask drops file type and special bits, so the comparison demands exactly mode 0600: read
    // and write for the owner and nothing for others.
    EXPECT_EQ(fs::status(presets()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(StreamPresetEdit::load(presets()), list);
}

TEST(StreamPresetEdit, LoadRefusesDamagedFilesAndNeverReplacesThem)
{
    struct Case {
        const char* label;
        std::string text;
        std::string message;
    };
    // The members of a valid record without the braces, so a case can append one bad member and
    // close the object itself. The fault is then in that member alone.
    const std::string item = R"("id":"a","name":"A","url":"rtmp://h/app")";
    // The timestamp must be a non-negative whole number: 1.5, -1 and the text "5" all get the same
    // message. In the duplicate case both records are well formed and only the repeated id "a" is
    // wrong.
    const std::vector<Case> cases = {
        {"blank", " \n ", "stream-presets.json is empty and was not replaced"},
        {"object", "{}", damaged + "expected a list"},
        {"number element", "[1]", damaged + "expected an object"},
        {"no url", R"([{"id":"a","name":"A"}])", damaged + "a destination needs an id, a name, and an address"},
        {"enabled as 1", "[{" + item + R"(,"enabled":1}])", damaged + "enabled must be a boolean"},
        {"lastTest null", "[{" + item + R"(,"lastTest":null}])", damaged + "lastTest must be text"},
        {"lastTestUnixMs 1.5", "[{" + item + R"(,"lastTestUnixMs":1.5}])", damaged + "lastTestUnixMs must be a number"},
        {"lastTestUnixMs -1", "[{" + item + R"(,"lastTestUnixMs":-1}])", damaged + "lastTestUnixMs must be a number"},
        {"lastTestUnixMs text", "[{" + item + R"(,"lastTestUnixMs":"5"}])", damaged + "lastTestUnixMs must be a number"},
        {"chatTarget number", "[{" + item + R"(,"chatTarget":3}])", damaged + "chatTarget must be text"},
        {"duplicate ids", "[{" + item + "}," + R"({"id":"a","name":"B","url":"rtmp://h2/app"})" + "]",
            "stream-presets.json has missing or duplicate destination ids and was not replaced"},
        {"empty id", R"([{"id":"","name":"A","url":"rtmp://h/app"}])", "stream-presets.json has missing or duplicate destination ids and was not replaced"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        writeText(presets(), c.text);
        EXPECT_THAT([] { (void)StreamPresetEdit::load(presets()); }, ThrowsError<StreamPresetError>(c.message));
        // Saving has to read the list first, so it fails with the same message as load, and the
        // comparison below shows that not a byte was changed.
        EXPECT_THAT([] { (void)StreamPresetEdit::save(presets(), "New", "rtmp://n/app"); }, ThrowsError<StreamPresetError>(c.message));
        EXPECT_EQ(readText(presets()), c.text);
    }
    // Where the text breaks, never the parser's words or the bytes (a key may stand there).
    const std::vector<Case> broken = {
        {"garbage", "not json", damaged + "the text is not JSON (line 1, column 2)"},
        {"cut short", "[\n  {\"id\": \"a\", \"url\": \"rtmp://h/app/sk_live_secret", damaged + "the text is not JSON (line 2, column 50)"},
    };
    for (const auto& c : broken) {
        SCOPED_TRACE(c.label);
        writeText(presets(), c.text);
        EXPECT_THAT([] { (void)StreamPresetEdit::load(presets()); }, ThrowsError<StreamPresetError>(c.message));
        EXPECT_EQ(readText(presets()), c.text);
    }
}

TEST(StreamPresetEdit, AFileLargerThanAnyTheStudioWritesIsTooLargeUnreadAndKept)
{
    writeText(presets(), "[]");
    // Grows the two-byte list to one byte past the limit. The added bytes are zeros and would not
    // parse, so the expected message also shows that size is judged before content.
    fs::resize_file(presets(), StoredFile::largest + 1);
    const std::string message = StoredFile::tooLarge(presets());
    // Pins the wording once against a literal; the checks below then reuse the message.
    EXPECT_EQ(message, "stream-presets.json in " + presets().parent_path().string() + " is too large to read and was not replaced");
    EXPECT_THAT([] { (void)StreamPresetEdit::load(presets()); }, ThrowsError<StreamPresetError>(message));
    EXPECT_THAT([] { (void)StreamPresetEdit::save(presets(), "New", "rtmp://n/app"); }, ThrowsError<StreamPresetError>(message));
    EXPECT_EQ(fs::file_size(presets()), StoredFile::largest + 1);
}

// A file that is there but cannot be read is named with the system's words, and kept. Root reads a
// file of mode 000, so there a link that loops stands for it: an open that fails all the same.
TEST(StreamPresetEdit, AnUnreadableFileIsToldInTheSystemsWordsAndKept)
{
    std::string description;
    if (::geteuid() == 0) {
        fs::create_directories(presets().parent_path());
        // The link points to itself, so opening it fails for every user, root included. The folder
        // is made first because a link, unlike a write through the helper, needs it in place.
        fs::create_symlink(presets(), presets());
        description = "Too many levels of symbolic links";
    } else {
        writeText(presets(), "[]");
        fs::permissions(presets(), fs::perms::none);
        description = "Permission denied";
    }
    const std::string message = "stream-presets.json in " + presets().parent_path().string() + " cannot be read: " + description;
    EXPECT_THAT([] { (void)StreamPresetEdit::load(presets()); }, ThrowsError<StreamPresetError>(message));
    EXPECT_THAT([] { (void)StreamPresetEdit::save(presets(), "New", "rtmp://n/app"); }, ThrowsError<StreamPresetError>(message));
    // symlink_status looks at the link itself. Following the looping link would fail even though
    // it still stands.
    EXPECT_NE(fs::symlink_status(presets()).type(), fs::file_type::not_found);
    // Only the branch for ordinary users changed a mode, so only there is it put back.
    if (::geteuid() != 0)
        fs::permissions(presets(), fs::perms::owner_read | fs::perms::owner_write);
}

// A pipe, a device, a folder or a socket in the file's place is named as no plain file and left.
TEST(StreamPresetEdit, WhatIsNoPlainFileIsNamedAndLeftStanding)
{
    fs::create_directories(presets().parent_path());
    // /dev/zero opens without trouble but has no end, so code that read until the end of the file
    // would not return. The refusal therefore has to come from the file's type.
    fs::create_symlink("/dev/zero", presets());
    const std::string message = "stream-presets.json in " + presets().parent_path().string()
        + " is not a plain file and was left as it is";
    EXPECT_THAT([] { (void)StreamPresetEdit::load(presets()); }, ThrowsError<StreamPresetError>(message));
    EXPECT_THAT([] { (void)StreamPresetEdit::save(presets(), "New", "rtmp://n/app"); }, ThrowsError<StreamPresetError>(message));
    // Shows that the link itself survived and that save did not put a regular file in its place.
    EXPECT_EQ(fs::read_symlink(presets()), "/dev/zero");
}

TEST(StreamPresetEdit, KeepsUnknownMembersAndHiddenRecordsOnEveryWrite)
{
    // Only record a is listed: b has a blank name and c an ftp address. The timestamp is the
    // largest 64-bit unsigned value, which would lose digits if it passed through a double.
    writeText(presets(), R"([
      {"id":"a","name":"Main","url":"rtmp://h/app/key2","color":"red","platform":"YouTube","lastTestUnixMs":18446744073709551615},
      {"id":"b","name":"   ","url":"rtmp://h2/app"},
      {"id":"c","name":"Old","url":"ftp://h3/app"}
    ])");
    const auto list = StreamPresetEdit::load(presets());
    ASSERT_EQ(list.size(), 1U);
    EXPECT_EQ(list[0].url, "rtmp://h/app");
    // "YouTube" is not an exact raw name, so the platform falls back to custom and the record is
    // still accepted.
    EXPECT_EQ(list[0].platform, StreamPlatform::custom);
    EXPECT_EQ(list[0].lastTestUnixMs, 18446744073709551615ULL);
    // Changes one flag, but the write covers the whole list. Hidden records b and c and the
    // unknown color must come through it, while the key in a's address is dropped from the file.
    StreamPresetEdit::setEnabled(presets(), "a", true);
    const auto file = nlohmann::json::parse(readText(presets()));
    ASSERT_EQ(file.size(), 3U);
    EXPECT_EQ(file[0]["color"], "red");
    EXPECT_EQ(file[0]["url"], "rtmp://h/app");
    EXPECT_EQ(file[0]["enabled"], true);
    EXPECT_EQ(file[1]["id"], "b");
    EXPECT_EQ(file[2]["url"], "ftp://h3/app");
}

TEST(StreamPresetEdit, SaveMergesByNameOrAddressAndRefusesTwoDifferentRecords)
{
    StreamPresetEdit::save(presets(), "main", "rtmp://one/app");
    const auto id = StreamPresetEdit::load(presets())[0].id;
    // The record is found by name without regard to case, and the result text is trimmed before it
    // is stored.
    StreamPresetEdit::recordTest(presets(), "MAIN", " Server reachable. Nothing was published. ");
    EXPECT_EQ(StreamPresetEdit::load(presets())[0].lastTest, "Server reachable. Nothing was published.");
    // Same name, new address: the record keeps its id and takes the new spelling. Its test result
    // is cleared, since it was obtained from the old address.
    auto list = StreamPresetEdit::save(presets(), "Main", "rtmp://two/app");
    ASSERT_EQ(list.size(), 1U);
    EXPECT_EQ(list[0].id, id);
    EXPECT_EQ(list[0].name, "Main");
    EXPECT_EQ(list[0].lastTest, "");
    EXPECT_EQ(list[0].lastTestUnixMs, 0U);
    // Same address, new name: this renames the record and does not add another.
    list = StreamPresetEdit::save(presets(), "Renamed", "rtmp://two/app");
    EXPECT_EQ(list[0].name, "Renamed");
    StreamPresetEdit::save(presets(), "Other", "https://whip.example/ep?authorization=tok");
    EXPECT_EQ(StreamPresetEdit::load(presets())[1].url, "https://whip.example/ep");
    const auto before = readText(presets());
    // The name matches the first record and the address the second, so merging would have to pick
    // one of them. The save is refused instead.
    EXPECT_THAT([] { (void)StreamPresetEdit::save(presets(), "Renamed", "https://whip.example/ep"); },
        ThrowsError<StreamPresetError>("That name and address belong to two different destinations."));
    EXPECT_THAT([] { (void)StreamPresetEdit::save(presets(), "x", "ftp://h/a"); },
        ThrowsError<StreamPresetError>("Enter an rtmp://, rtmps://, or https:// address before saving a destination."));
    EXPECT_THAT([] { (void)StreamPresetEdit::save(presets(), "x", "rtmp://"); },
        ThrowsError<StreamPresetError>("Enter an rtmp://, rtmps://, or https:// address before saving a destination."));
    EXPECT_THAT([] { (void)StreamPresetEdit::save(presets(), " ", "rtmp://h/a"); }, ThrowsError<StreamPresetError>("Name the destination."));
    // One comparison covers all four refused saves above.
    EXPECT_EQ(readText(presets()), before);
    EXPECT_THAT([] { (void)StreamPresetEdit::recordTest(presets(), "St\u00C9", "x"); },
        ThrowsError<StreamPresetError>("no saved destination named St\u00C9"));
}

TEST(StreamPresetEdit, EditorAddUpdateAndRemove)
{
    // With a platform and chat target given, save returns the stored record itself, not the list.
    const auto record = StreamPresetEdit::save(presets(), "Twitch", "rtmps://live.twitch.tv/app", StreamPlatform::twitch, " chan ");
    EXPECT_EQ(record.platform, StreamPlatform::twitch);
    EXPECT_EQ(record.chatTarget, "chan");
    EXPECT_THAT([] { (void)StreamPresetEdit::save(presets(), "x", "http://", StreamPlatform::custom, ""); },
        ThrowsError<StreamPresetError>("Enter a usable server address before saving a destination."));
    StreamPresetEdit::save(presets(), "Second", "rtmp://second/app");
    // "second" differs from the saved "Second" only in case, which is enough for the names to
    // clash.
    EXPECT_THAT([&] { (void)StreamPresetEdit::update(presets(), record.id, "second", "rtmp://x/app", StreamPlatform::custom, std::nullopt); },
        ThrowsError<StreamPresetError>("That name or address belongs to another destination."));
    EXPECT_THAT([&] { (void)StreamPresetEdit::update(presets(), "nope", "n", "rtmp://x/app", StreamPlatform::custom, std::nullopt); },
        ThrowsError<StreamPresetError>("The destination no longer exists."));
    EXPECT_THAT([&] { (void)StreamPresetEdit::update(presets(), record.id, "", "rtmp://x/app", StreamPlatform::custom, std::nullopt); },
        ThrowsError<StreamPresetError>("Name the destination and enter a usable server address."));
    StreamPresetEdit::recordTest(presets(), "Twitch", "ok");
    // The address is unchanged, so the test result stays, and nullopt for the chat target means
    // keep the present one.
    auto same = StreamPresetEdit::update(presets(), record.id, "Twitch", "rtmps://live.twitch.tv/app", StreamPlatform::twitch, std::nullopt);
    EXPECT_EQ(same.lastTest, "ok");
    EXPECT_EQ(same.chatTarget, "chan");

    FakeKeychain keychain;
    const auto secrets = DestinationSecrets::keychain(keychain);
    secrets.save(record.id, "streamkey");
    // Written straight to the keychain under the record's id, so the final check covers the
    // sign-in entry as well as the stream key.
    keychain.write("live-oauth." + record.id, "oauth");
    keychain.setFailing(true);
    // If the secrets cannot be deleted, the record must stay. Otherwise they would be left in the
    // keychain with no destination from which to remove them.
    EXPECT_THROW(StreamPresetEdit::remove(presets(), record.id, secrets), LiveEndpointError);
    EXPECT_EQ(StreamPresetEdit::load(presets()).size(), 2U);
    keychain.setFailing(false);
    StreamPresetEdit::remove(presets(), record.id, secrets);
    EXPECT_EQ(StreamPresetEdit::load(presets()).size(), 1U);
    // The second attempt succeeds and must clear both entries.
    EXPECT_TRUE(keychain.items().empty());
}

TEST(StreamPresetEdit, ConcurrentSavesAreSerialisedAndLoseNothing)
{
    std::vector<std::jthread> writers;
    for (int i = 0; i < 8; ++i)
        writers.emplace_back([i] { StreamPresetEdit::save(presets(), "D" + std::to_string(i), "rtmp://h" + std::to_string(i) + "/app"); });
    // Destroying a jthread joins it, so all eight saves are complete before the load.
    writers.clear();
    // A save reads the list, changes it and writes it back. If two overlapped, the later write
    // would drop the other's record and the count would fall below eight.
    EXPECT_EQ(StreamPresetEdit::load(presets()).size(), 8U);
}

} // namespace
} // namespace ostrel
