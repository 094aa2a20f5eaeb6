/*
 * Runs TakeLayout::migrate over recording folders built on disk and compares the report, the files
 * and the JSON documents afterwards. The recording folder is not passed in: migrate finds it
 * through the settings file, so each test writes that file first, directly or through OldFolder. A
 * report's current holds what this pass noted, its moves the history from take-layout.json with
 * the new entries added, and problem says why a log was left or replaced. Tests call migrate
 * several times on one folder because each pass depends on the log the one before left.
 * FakeFileManager makes chosen operations fail, and comparing filesUnder before and after shows
 * whether anything was disturbed.
 */
#include "Takes/TakeLayout.hpp"
#include "Home/LegacyPaths.hpp"
#include "Support/FakeFileManager.hpp"
#include "Support/FileManager.hpp"
#include "Support/FileStamp.hpp"
#include "Support/StoredFile.hpp"

#include "NoPlainFile.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <map>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using testing::readText;
using testing::TestHome;
using testing::writeText;
using Move = TakeLayout::Move;

// Every regular file under the folder, by relative path, with its bytes; the lock file aside.
std::map<std::string, std::string> filesUnder(const fs::path& root)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // The lock file is left out so that its appearance during a pass does not count as a
        // change. Folders get no entry of their own.
        if (entry.is_regular_file() && entry.path().filename() != "catalog.lock")
            files[entry.path().lexically_relative(root).string()] = readText(entry.path());
    }
    return files;
}

std::string legacyMillis()
{
    // 09:15:59 UTC on 7 March 2024. The seconds are there to be dropped: the folder made from this
    // name ends in 0915, not 0916.
    const auto instant = sys_days{year{2024} / 3 / 7} + hours{9} + minutes{15} + seconds{59};
    return std::to_string(duration_cast<milliseconds>(instant.time_since_epoch()).count());
}

// A recording folder in older arrangements: a loose legacy take with side files, a take folder
// holding two takes, a project session folder with per-source files, an open take, a catalog row
// whose movie is gone and a recording index.
struct OldFolder {
    // Must stay the first member, since the initialisers of loose, pair, session and open read it
    // and members are initialised in declaration order.
    fs::path root = TestHome::path() / "rec";
    LegacyPaths paths{TestHome::path()};
    std::string loose = (root / ("take-" + legacyMillis() + ".mp4")).string();
    fs::path pair = root / "take-2024-03-08-1000";
    fs::path session = root / "take-2024-03-09-1100";
    std::string open = (root / "take-2024-03-10-1200.mov").string();

    OldFolder()
    {
        writeText(paths.settingsFile(), nlohmann::json{{"folder", root.string()}}.dump());
        const auto stem = root / ("take-" + legacyMillis());
        writeText(loose, "loose movie");
        // The side files follow two naming forms: this one replaces the movie's extension, the
        // next appends to its full name. The track holds the movie's absolute path, so it goes
        // stale unless the move rewrites it.
        writeText(stem.string() + ".timeline.json", nlohmann::json{{"tracks", {{{"path", loose}}}}}.dump());
        writeText(loose + ".bubbles.json", "[]");
        writeText(pair / "take-2024-03-08-1000.mp4", "first of two");
        writeText(pair / "extra.mp4", "second of two");
        writeText(session / "project.json", R"({"id": "session-1"})");
        writeText(session / "session.mp4", "session movie");
        writeText(session / "cam.mp4", "camera file");
        writeText(session / "session.json",
            nlohmann::json{{"tracks", {{{"path", (session / "cam.mp4").string()}}}}}.dump());
        writeText(open, "open take");
        writeText(root / "rec-1.json", nlohmann::json{{"path", loose}, {"created_unix_ms", 1}}.dump());
        // Tests address these rows by index: 0 is the loose take, 1 and 2 the two movies of one
        // folder, 3 the session and 4 a movie with no file. Rows 1 and 2 disagree about folder_id
        // on purpose.
        const nlohmann::json catalog = {
            {"rows", {{{"path", loose}}, {{"path", (pair / "take-2024-03-08-1000.mp4").string()}},
                         {{"path", (pair / "extra.mp4").string()}, {"folder_id", "f0"}},
                         {{"path", (session / "session.mp4").string()}, {"folder_id", "f1"}},
                         {{"path", (root / "gone.mp4").string()}}}},
            {"folders", {{{"id", "f1"}, {"name", "Talks"}, {"project_id", "p1"}}}},
            {"projects", {{{"id", "p1"}, {"name", "Demo Day"}}}},
            {"recovery", {{{"path", open}, {"kind", "recording"}}}}};
        writeText(root / "studio-catalog.json", catalog.dump());
    }

    // Parses the file anew on each call, so it shows what the last pass wrote.
    [[nodiscard]] nlohmann::json catalog() const { return nlohmann::json::parse(readText(root / "studio-catalog.json")); }
};

TEST(TakeLayoutMigration, MovesOlderArrangementsIntoTheDatedLayout)
{
    OldFolder old;
    // The zone decides the date and time in the folder names, so a fixed one keeps the expected
    // paths the same on each machine.
    const auto utc = *TimeZone::named("UTC");
    const auto report = TakeLayout::migrate(old.paths, {}, utc, FileManager::standard());

    const auto looseFolder = old.root / "takes/2024/03/07/take-2024-03-07-0915";
    const auto looseMovie = (looseFolder / fs::path(old.loose).filename()).string();
    const auto pairFolder = old.root / "takes/2024/03/08/take-2024-03-08-1000";
    // The slug comes by way of the catalog: the row names folder f1, f1 names project p1, and
    // "Demo Day" becomes "demo-day".
    const auto sessionFolder = old.root / "projects/demo-day/2024/03/09/take-2024-03-09-1100";
    // A missing movie has an empty destination. An open one carries the place it would go to,
    // although its file has not moved. cam.mp4 gets no entry, being a source file that travels
    // with its session folder.
    const std::vector<Move> expected{
        {(old.pair / "extra.mp4").string(), (pairFolder / "extra.mp4").string(), "moved"},
        {(old.pair / "take-2024-03-08-1000.mp4").string(), (pairFolder / "take-2024-03-08-1000.mp4").string(), "moved"},
        {(old.session / "session.mp4").string(), (sessionFolder / "session.mp4").string(), "moved"},
        {old.loose, looseMovie, "moved"},
        {(old.root / "gone.mp4").string(), "", "missing"},
        {old.open, (old.root / "takes/2024/03/10/take-2024-03-10-1200/take-2024-03-10-1200.mov").string(), "open"},
    };
    // The order of entries is not part of this check, so both lists are sorted by their old path,
    // which is unique within this pass.
    auto sortedCurrent = report.current;
    const auto byFrom = [](const Move& lhs, const Move& rhs) { return lhs.from < rhs.from; };
    auto sortedExpected = expected;
    std::sort(sortedCurrent.begin(), sortedCurrent.end(), byFrom);
    std::sort(sortedExpected.begin(), sortedExpected.end(), byFrom);
    EXPECT_EQ(sortedCurrent, sortedExpected);
    EXPECT_EQ(report.moves, report.current) << "no earlier history";
    // Of the six entries, just the four moved ones can be followed; the missing and the open one
    // are left out.
    EXPECT_EQ(report.followed().size(), 4u);

    // Every file lies where the layout says, none is left behind and none is doubled.
    const auto files = filesUnder(old.root);
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files)
        names.push_back(name);
    const auto loose = fs::path(old.loose).filename().string();
    const auto looseStem = fs::path(old.loose).stem().string();
    // The open .mov, the recording index and the catalog stay at the top of the folder, and
    // take-layout.json is the one new file.
    std::vector<std::string> expectedNames{"projects/demo-day/2024/03/09/take-2024-03-09-1100/cam.mp4",
        "projects/demo-day/2024/03/09/take-2024-03-09-1100/project.json",
        "projects/demo-day/2024/03/09/take-2024-03-09-1100/session.json",
        "projects/demo-day/2024/03/09/take-2024-03-09-1100/session.mp4", "rec-1.json", "studio-catalog.json",
        "take-2024-03-10-1200.mov", "take-layout.json", "takes/2024/03/07/take-2024-03-07-0915/" + loose,
        "takes/2024/03/07/take-2024-03-07-0915/" + loose + ".bubbles.json",
        "takes/2024/03/07/take-2024-03-07-0915/" + looseStem + ".timeline.json",
        "takes/2024/03/08/take-2024-03-08-1000/extra.mp4",
        "takes/2024/03/08/take-2024-03-08-1000/take-2024-03-08-1000.mp4"};
    // Sorted to match the names above, which come out of a std::map in key order.
    std::sort(expectedNames.begin(), expectedNames.end());
    EXPECT_EQ(names, expectedNames);
    EXPECT_EQ(readText(looseMovie), "loose movie");

    // The log, the catalog, the index and the documents that moved along agree with the moves.
    const auto log = nlohmann::json::parse(readText(old.root / "take-layout.json"));
    // Asserted rather than expected, because the loop indexes a const JSON array, where reading
    // past the end is undefined.
    ASSERT_EQ(log["entries"].size(), report.moves.size());
    for (std::size_t index = 0; index < report.moves.size(); ++index) {
        EXPECT_EQ(log["entries"][index]["from"], report.moves[index].from);
        EXPECT_EQ(log["entries"][index]["to"], report.moves[index].to);
        EXPECT_EQ(log["entries"][index]["status"], report.moves[index].status);
    }
    const auto catalog = old.catalog();
    EXPECT_EQ(catalog["rows"][0]["path"], looseMovie);
    EXPECT_EQ(catalog["rows"][3]["path"], (sessionFolder / "session.mp4").string());
    // Row 2 had "f0", but row 1, the first for that folder, named none, so both end up with an
    // empty choice. The "?" default tells a row without the key from one with an empty value.
    EXPECT_EQ(catalog["rows"][2].value("folder_id", "?"), "") << "the folder's takes share the first row's choice";
    EXPECT_EQ(catalog["rows"][3].value("folder_id", "?"), "f1");
    EXPECT_EQ(nlohmann::json::parse(readText(old.root / "rec-1.json"))["path"], looseMovie);
    // The track follows its folder's move, although cam.mp4 has no log entry of its own.
    EXPECT_EQ(nlohmann::json::parse(readText(sessionFolder / "session.json"))["tracks"][0]["path"],
        (sessionFolder / "cam.mp4").string());
    EXPECT_EQ(nlohmann::json::parse(readText(looseFolder / (looseStem + ".timeline.json")))["tracks"][0]["path"], looseMovie);
    EXPECT_EQ(report.destination(" " + old.loose + "\n"), looseMovie);
    EXPECT_EQ(report.destination((old.pair / "take-2024-03-08-1000.mp4").string()),
        (pairFolder / "take-2024-03-08-1000.mp4").string());
    // An open take has a planned place in the log but is not there yet, so it has no destination
    // to follow.
    EXPECT_EQ(report.destination(old.open), std::nullopt);
    EXPECT_EQ(report.destination("  "), std::nullopt);

    // A second run notes once that the takes are in place and moves nothing; a third writes nothing.
    const auto again = TakeLayout::migrate(old.paths, {}, utc, FileManager::standard());
    // One entry per folder, not per movie: the loose take, the pair and the session. The pair's
    // two movies share one, and neither the open nor the missing take is noted again.
    EXPECT_EQ(again.current.size(), 3u);
    for (const auto& move : again.current) {
        EXPECT_EQ(move.status, "already");
        EXPECT_EQ(move.from, move.to);
    }
    EXPECT_TRUE(again.followed().empty());
    // Takes the tree by value, so erasing the log leaves the caller's map whole. The log has to be
    // set aside because the second pass added three entries to it.
    auto withoutLog = [](std::map<std::string, std::string> tree) {
        tree.erase("take-layout.json");
        return tree;
    };
    EXPECT_EQ(withoutLog(filesUnder(old.root)), withoutLog(files));
    const auto logBytes = readText(old.root / "take-layout.json");
    const auto third = TakeLayout::migrate(old.paths, {}, utc, FileManager::standard());
    EXPECT_TRUE(third.current.empty());
    // The history is the same as after the second pass although this one noted nothing, since
    // moves includes what earlier passes logged.
    EXPECT_EQ(third.moves, again.moves);
    EXPECT_EQ(readText(old.root / "take-layout.json"), logBytes);
}

TEST(TakeLayoutMigration, AFailedCatalogWriteMovesEverythingBack)
{
    OldFolder old;
    const auto before = filesUnder(old.root);
    FakeFileManager files;
    // The moves can only stand if the catalog agrees with them. With its rename refused, the takes
    // must go back, and the report must not claim moves that were undone.
    files.fail(FileOperation::rename, "studio-catalog.json", -1);
    const auto report = TakeLayout::migrate(old.paths, {}, *TimeZone::named("UTC"), files);
    EXPECT_TRUE(report.current.empty());
    EXPECT_TRUE(report.moves.empty());
    // Compares bytes as well as names, so a move log or a rewritten timeline left behind would
    // show too.
    EXPECT_EQ(filesUnder(old.root), before) << "no file lost, moved or doubled";
}

TEST(TakeLayoutMigration, ATakeThatCannotMoveIsPutBackAndTheRunGoesOn)
{
    OldFolder old;
    FakeFileManager files;
    // Just the loose take has a side file of this name, so one take fails and the others are free
    // to move.
    files.fail(FileOperation::move, ".bubbles.json", -1);
    const auto report = TakeLayout::migrate(old.paths, {}, *TimeZone::named("UTC"), files);
    const auto failed = std::find_if(report.current.begin(), report.current.end(),
        [&](const Move& move) { return move.from == old.loose; });
    // Stops the test when no entry is found, since the next line dereferences the iterator.
    ASSERT_NE(failed, report.current.end());
    EXPECT_EQ(failed->status, "failed");
    EXPECT_EQ(readText(old.loose), "loose movie");
    EXPECT_TRUE(fs::exists(old.loose + ".bubbles.json"));
    EXPECT_TRUE(fs::exists(old.root / ("take-" + legacyMillis() + ".timeline.json")));
    // The index was not redirected either, as the recording is back at the path it names.
    EXPECT_EQ(nlohmann::json::parse(readText(old.root / "rec-1.json"))["path"], old.loose);
    EXPECT_TRUE(fs::exists(old.root / "takes/2024/03/08/take-2024-03-08-1000/extra.mp4"));
}

TEST(TakeLayoutMigration, OpenTakesWaitAndMoveOnceClosed)
{
    OldFolder old;
    const auto utc = *TimeZone::named("UTC");
    const auto pairMovie = (old.pair / "extra.mp4").string();
    // Opening one movie holds back its whole folder: extra.mp4 is named here, yet both movies are
    // reported open below.
    const auto first = TakeLayout::migrate(old.paths, {pairMovie}, utc, FileManager::standard());
    std::vector<Move> pairEntries;
    for (const auto& move : first.current) {
        if (move.from.starts_with(old.pair.string()))
            pairEntries.push_back(move);
    }
    ASSERT_EQ(pairEntries.size(), 2u);
    EXPECT_EQ(pairEntries[0].status, "open");
    EXPECT_EQ(pairEntries[1].status, "open");
    EXPECT_TRUE(fs::exists(pairMovie));

    // Same caller, same open movie: the log already holds these entries, so repeating them would
    // make it grow with each pass.
    const auto second = TakeLayout::migrate(old.paths, {pairMovie}, utc, FileManager::standard());
    EXPECT_TRUE(std::none_of(second.current.begin(), second.current.end(),
        [&](const Move& move) { return move.from.starts_with(old.pair.string()); }))
        << "the same open entries are not logged again";

    const auto third = TakeLayout::migrate(old.paths, {}, utc, FileManager::standard());
    // Just the pair's two movies move now. The other takes moved in the first pass, and the .mov
    // is still open through its recovery entry.
    EXPECT_EQ(third.followed().size(), 2u);
    EXPECT_FALSE(fs::exists(pairMovie));
    EXPECT_TRUE(fs::exists(old.root / "takes/2024/03/08/take-2024-03-08-1000/extra.mp4"));
}

// A take already in its place stays there whether or not it is open: it is noted "already" once,
// and being opened and closed again, pass after pass, logs nothing more.
TEST(TakeLayoutMigration, ATakeInItsPlaceIsNotedOnceHoweverOftenItIsOpenedAndClosed)
{
    const auto root = TestHome::path() / "rec";
    const LegacyPaths paths{TestHome::path()};
    writeText(paths.settingsFile(), nlohmann::json{{"folder", root.string()}}.dump());
    const auto folder = root / "takes/2024/03/08/take-2024-03-08-1000";
    const auto movie = (folder / "take-2024-03-08-1000.mp4").string();
    const auto beside = (folder / "extra.mp4").string();
    writeText(movie, "movie");
    writeText(beside, "second movie");
    // Both movies already lie in the dated layout, so a pass has nothing to move here, just a
    // place to note.
    const nlohmann::json rows = {{{"path", movie}}, {{"path", beside}}};
    const auto catalog = [&](bool recovering) {
        nlohmann::json value{{"rows", rows}};
        if (recovering)
            value["recovery"] = {{{"path", movie}, {"kind", "recording"}}};
        writeText(root / "studio-catalog.json", value.dump());
    };
    const auto zone = *TimeZone::named("UTC");
    // The folder's first movie stands for it, open or not.
    const std::vector<Move> noted{{beside, beside, "already"}};
    // Open by the caller, by a recovery entry, or not at all, in turn; opened first and closed first.
    for (const bool openFirst : {true, false}) {
        SCOPED_TRACE(openFirst ? "opened first" : "closed first");
        // Starts the second round with no history, so its first pass has to note the take again.
        // The movies stay in place.
        fs::remove(root / "take-layout.json");
        for (int pass = 0; pass < 6; ++pass) {
            // With openFirst the take is open on passes 0, 2 and 4, otherwise on 1, 3 and 5.
            const bool open = (pass % 2 == 0) == openFirst;
            // The open passes take turns between the two ways of being open. With openFirst,
            // passes 0 and 4 use the recovery entry and pass 2 the caller's list; otherwise 1 and
            // 5 use recovery and 3 the list.
            catalog(open && pass % 4 < 2);
            const std::vector<std::string> opened = open && pass % 4 >= 2 ? std::vector{movie} : std::vector<std::string>{};
            const auto report = TakeLayout::migrate(paths, opened, zone, FileManager::standard());
            EXPECT_EQ(report.moves, noted) << "pass " << pass;
            // The first pass writes the one note; from then on current stays empty while moves
            // keeps returning it.
            EXPECT_EQ(report.current.size(), pass == 0 ? 1u : 0u) << "pass " << pass;
        }
        EXPECT_EQ(readText(movie), "movie");
    }
}

TEST(TakeLayoutMigration, AnOpenTakesFolderIsNoPlaceForAnotherTakeWhileItIsStillEmpty)
{
    OldFolder old;
    // A take that starts recording: its folder is made, its movie not written yet.
    const auto starting = old.root / "takes/2024/03/07/take-2024-03-07-0915";
    // This is the very folder the loose take would otherwise be given, since both names come down
    // to 2024-03-07 at 09:15.
    fs::create_directories(starting);
    const auto movie = (starting / "take-2024-03-07-0915.mp4").string();
    const auto report = TakeLayout::migrate(old.paths, {movie}, *TimeZone::named("UTC"), FileManager::standard());
    // An empty folder would look free on disk, so it is the open path inside it that keeps it
    // reserved. The loose take gets the name with "-2" instead.
    EXPECT_EQ(report.destination(old.loose),
        (old.root / "takes/2024/03/07/take-2024-03-07-0915-2" / fs::path(old.loose).filename()).string());
    EXPECT_TRUE(fs::is_empty(starting));
}

TEST(TakeLayoutMigration, LeavesADamagedCatalogAndItsTakesAlone)
{
    OldFolder old;
    writeText(old.root / "studio-catalog.json", "{ damaged");
    const auto before = filesUnder(old.root);
    const auto report = TakeLayout::migrate(old.paths, {}, *TimeZone::named("UTC"), FileManager::standard());
    // Equal to a default report: no entries, no history and no problem text. The comparison below
    // also shows that no move log was written.
    EXPECT_EQ(report, TakeLayout::Report{});
    EXPECT_EQ(filesUnder(old.root), before);
}

// A move log that is no plain file is never replaced by a new one, and no take moves while it
// stands: the pass names it and leaves the folder as it is.
TEST(TakeLayoutMigration, AMoveLogThatIsNoPlainFileStopsThePassAndIsLeftStanding)
{
    OldFolder old;
    const fs::path log = old.root / "take-layout.json";
    // One OldFolder serves each kind in turn, which works because a stopped pass leaves the takes
    // where they were.
    for (const testing::NoPlainFile kind : testing::noPlainFiles) {
        SCOPED_TRACE(testing::label(kind));
        const testing::PlantedEntries planted(kind, {log});
        // Taken after planting, so whatever the planted entry adds is part of the state to be
        // preserved.
        const auto before = filesUnder(old.root);
        const auto report = TakeLayout::migrate(old.paths, {}, *TimeZone::named("UTC"), FileManager::standard());
        EXPECT_EQ(report.problem, "take-layout.json in " + old.root.string() + " is not a plain file and was left as it is");
        EXPECT_TRUE(report.current.empty());
        EXPECT_EQ(filesUnder(old.root), before);
        EXPECT_TRUE(planted.standAsPlanted());
    }
}

// A damaged move log is what older edits would follow their takes by: a pass that moves nothing
// leaves it and says so, and the first pass that moves a take keeps its bytes beside it as
// take-layout.json.damaged before the new log replaces it.
TEST(TakeLayoutMigration, ADamagedMoveLogIsKeptBesideTheNewOne)
{
    const auto root = TestHome::path() / "rec";
    const LegacyPaths paths{TestHome::path()};
    writeText(paths.settingsFile(), nlohmann::json{{"folder", root.string()}}.dump());
    const fs::path log = root / "take-layout.json";
    const fs::path kept = root / "take-layout.json.damaged";
    const auto loose = root / "take-2024-03-08-1000.mp4";
    const auto placed = (root / "takes/2024/03/08/take-2024-03-08-1000/take-2024-03-08-1000.mp4").string();
    const auto zone = *TimeZone::named("UTC");
    const std::string named = "take-layout.json in " + root.string();
    // The three kinds break at different depths: text that is no JSON, JSON cut off inside a
    // string, and JSON that parses but has a number where the status text belongs.
    struct Case {
        const char* kind;
        std::string bytes;
    };
    const Case cases[] = {
        {"not JSON", "this move log is not JSON\n"},
        {"cut short", R"({"entries": [{"from": "/)"},
        {"the wrong types", R"({"entries": [{"from": "/a.mp4", "status": 3, "to": "/b.mp4"}]})"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.kind);
        fs::remove_all(root);
        writeText(log, item.bytes);
        // A copy from an earlier damage is already there, so the test can tell that the newer
        // damaged bytes replace it.
        writeText(kept, "an older damaged log");

        // The folder holds no take yet, so this pass has nothing to move and no reason to replace
        // the log.
        const auto idle = TakeLayout::migrate(paths, {}, zone, FileManager::standard());
        EXPECT_EQ(idle.problem, named + " is damaged and was not replaced: older edits cannot follow their takes"
            " through it, and the next take that moves replaces it, keeping its bytes as take-layout.json.damaged.");
        EXPECT_EQ(readText(log), item.bytes);

        // No catalog is written in this test: the take is found by looking in the folder.
        writeText(loose, "movie");
        const auto moved = TakeLayout::migrate(paths, {}, zone, FileManager::standard());
        EXPECT_EQ(moved.current, (std::vector<Move>{{loose.string(), placed, "moved"}}));
        EXPECT_EQ(moved.problem,
            named + " was damaged: a new move log replaced it, and its bytes are kept as take-layout.json.damaged.");
        EXPECT_EQ(readText(kept), item.bytes) << "kept byte for byte, over the older copy";
        // The new log starts from this one move; nothing is salvaged from the damaged entries, not
        // even the one whose paths could be read.
        EXPECT_EQ(nlohmann::json::parse(readText(log))["entries"].size(), 1u);

        EXPECT_EQ(moved.keptCopy, FileStamp::of(kept));

        // Every later pass says so while the copy stands, with the copy's stamp for a dismissal.
        const auto after = TakeLayout::migrate(paths, {}, zone, FileManager::standard());
        EXPECT_EQ(after.problem, moved.problem) << "the new log reads";
        EXPECT_EQ(after.keptCopy, FileStamp::of(kept));
        EXPECT_EQ(readText(kept), item.bytes);

        // The message depends on the copy rather than on the log, so removing the copy ends it.
        fs::remove(kept);
        const auto gone = TakeLayout::migrate(paths, {}, zone, FileManager::standard());
        EXPECT_EQ(gone.problem, "");
        EXPECT_EQ(gone.keptCopy, std::nullopt);
    }
}

// A move log that cannot be read at all (over its limit, or refused by the system) may hold
// nothing but sound entries: it is left byte for byte, no copy is made, no take moves while it
// stands, and the pass says why.
TEST(TakeLayoutMigration, AMoveLogThatCannotBeReadIsLeftAndNoTakeMoves)
{
    const auto root = TestHome::path() / "rec";
    const LegacyPaths paths{TestHome::path()};
    const fs::path log = root / "take-layout.json";
    const auto loose = root / "take-2024-03-08-1000.mp4";
    const auto zone = *TimeZone::named("UTC");
    const std::string named = "take-layout.json in " + root.string();
    FakeFileManager refusing;
    // Just reading the log is refused; the rest of the folder stays reachable, so takes that stay
    // put do so because of the log.
    refusing.fail(FileOperation::read, "take-layout.json", -1);
    struct Case {
        const char* kind;
        // Held by reference, so the refusing manager has to outlive the cases; it is declared
        // before them.
        FileManager& files;
        std::uintmax_t size;
        std::string problem;
    };
    const Case cases[] = {
        {"over the limit", FileManager::standard(), StoredFile::largestLibraryFile + 1,
            named + " is too large to read and was not replaced. Older takes stay where they are until it can be read."},
        {"refused by the system", refusing, 100,
            named + " cannot be read (Input/output error) and was left as it is. Older takes stay where they are until"
            " it can be read."},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.kind);
        fs::remove_all(root);
        writeText(paths.settingsFile(), nlohmann::json{{"folder", root.string()}}.dump());
        writeText(log, R"({"entries": []})");
        // Sets the size without writing that much text: growing a file fills the new part with
        // zero bytes. The first case ends one byte over the limit, the second at 100 bytes, where
        // the refusal alone is the cause.
        fs::resize_file(log, item.size);
        writeText(loose, "movie");
        const auto before = filesUnder(root);

        const auto report = TakeLayout::migrate(paths, {}, zone, item.files);
        EXPECT_EQ(report.problem, item.problem);
        EXPECT_TRUE(report.current.empty());
        EXPECT_EQ(report.keptCopy, std::nullopt);
        EXPECT_EQ(filesUnder(root), before) << "nothing moved, written or copied";
        EXPECT_EQ(fs::file_size(log), item.size);
    }
}

// A pass keeps the move log it read while the file stays as it was; a change in place, even to
// the same number of bytes, is read again.
TEST(TakeLayoutMigration, APassReadsTheMoveLogAgainOnceItChanged)
{
    const auto root = TestHome::path() / "rec";
    const LegacyPaths paths{TestHome::path()};
    writeText(paths.settingsFile(), nlohmann::json{{"folder", root.string()}}.dump());
    const auto movie = (root / "takes/2024/03/08/take-2024-03-08-1000/take-2024-03-08-1000.mp4").string();
    writeText(movie, "movie");
    writeText(root / "studio-catalog.json", nlohmann::json{{"rows", {{{"path", movie}}}}}.dump());
    const auto zone = *TimeZone::named("UTC");
    // Returns the whole history rather than this pass's entries, so a test of it shows what was
    // read from the log as well as what was added.
    const auto pass = [&] { return TakeLayout::migrate(paths, {}, zone, FileManager::standard()).moves; };
    const auto log = root / "take-layout.json";
    // Replaces the first match, hence the oldest entry. The words used below are both seven
    // letters long, so the file keeps its size and a check by size alone would miss the change.
    const auto rewriteInPlace = [&](const char* from, const char* to) {
        auto text = readText(log);
        text.replace(text.find(from), std::string_view(from).size(), to);
        writeText(log, text);
    };
    ASSERT_EQ(pass(), (std::vector<Move>{{movie, movie, "already"}}));
    // Straight after the pass wrote it, within the file system's time tick.
    rewriteInPlace("already", "missing");
    // Once its entry reads "missing", the take no longer counts as noted, so the pass adds
    // "already" behind it. A log remembered from before the change would give a single entry.
    const std::vector<Move> both{{movie, movie, "missing"}, {movie, movie, "already"}};
    EXPECT_EQ(pass(), both);
    // Waits up to five seconds for the log's stamp to count as settled, so that the next two
    // passes run on a file at rest.
    ASSERT_TRUE(testing::until([&] { return FileStamp::of(log) && FileStamp::of(log)->isSettled(); }, seconds(5)));
    EXPECT_EQ(pass(), both);
    // Repeated so that one pass follows another over an unchanged file: neither may add or lose an
    // entry.
    EXPECT_EQ(pass(), both);
    rewriteInPlace("missing", "already");
    // The edit after the quiet spell is noticed as well. Both entries now say "already", and no
    // third is added because the take is noted.
    EXPECT_EQ(pass(), (std::vector<Move>{{movie, movie, "already"}, {movie, movie, "already"}}));
}

} // namespace
} // namespace ostrel
