/*
 * Checks what happens on disk and in the catalog when a take is filed in a folder that belongs to
 * a project. TakeLayout::relocateFiled moves the take into the project's area, corrects the paths
 * stored in the catalog, index and timeline, and returns the new path, the moves and an undo. It
 * changes the catalog passed to it, so the tests compare that with a copy or a fresh one. Takes
 * that are open are refused, and a move that fails halfway is put back.
 */
#include "Takes/TakeLayout.hpp"
#include "Takes/EditorWatch.hpp"
#include "Home/LibraryError.hpp"
#include "Support/FakeFileManager.hpp"
#include "Support/FileManager.hpp"

#include "ErrorMatchers.hpp"
#include "TestHome.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using testing::readText;
using testing::TestHome;
using testing::ThrowsError;
using testing::writeText;

// Describes one recording, a folder "f1" and the project "p1" it belongs to. The extra level of
// braces makes each value a list with one object in it.
nlohmann::json catalogFor(const std::string& path)
{
    return {{"rows", {{{"path", path}}}}, {"folders", {{{"id", "f1"}, {"name", "Talks"}, {"project_id", "p1"}}}},
        {"projects", {{{"id", "p1"}, {"name", "Demo"}}}}};
}

// A take in its own dated folder, with a timeline beside it and an index in the root that both
// name the movie's path. The initialisers build on one another, so the members must keep this
// order.
struct Filed {
    fs::path root = TestHome::path() / "r";
    fs::path folder = root / "takes/2024/03/07/take-2024-03-07-0915";
    fs::path movie = folder / "take-2024-03-07-0915.mp4";
    fs::path destination = root / "projects/demo/2024/03/07/take-2024-03-07-0915";
    TimeZone utc = *TimeZone::named("UTC");

    Filed()
    {
        writeText(movie, "movie");
        writeText(folder / "take-2024-03-07-0915.timeline.json", nlohmann::json{{"path", movie.string()}}.dump());
        // A creation time of 5 ms falls in 1970, yet the destination is dated 2024/03/07, so the
        // date does not come from here.
        writeText(root / "rec.json", nlohmann::json{{"path", movie.string()}, {"created_unix_ms", 5}}.dump());
    }
};

TEST(TakeLayoutFiling, MovesTheTakeFolderIntoTheProjectAreaAndUndoes)
{
    Filed take;
    auto catalog = catalogFor(take.movie.string());
    const auto indexBytes = readText(take.root / "rec.json");
    const auto timelineBytes = readText(take.folder / "take-2024-03-07-0915.timeline.json");
    // The path and the folder id are passed with white space around them, which must be trimmed
    // before they are looked up.
    const auto filed = TakeLayout::relocateFiled(catalog, " " + take.movie.string() + "\n", std::string(" f1 "),
        take.root, take.utc, FileManager::standard());
    const auto newMovie = (take.destination / take.movie.filename()).string();
    EXPECT_EQ(filed.path, newMovie);
    // The destination does not exist yet, so the whole folder moves in one step.
    EXPECT_EQ(filed.moves, (std::vector<TakeLayout::Move>{{take.folder.string(), take.destination.string(), "moved"}}));
    EXPECT_EQ(readText(newMovie), "movie");
    EXPECT_EQ(catalog["rows"][0]["path"], newMovie);
    EXPECT_EQ(nlohmann::json::parse(readText(take.root / "rec.json"))["path"], newMovie)
        << "filing rewrites indexes even though the recording existed";
    EXPECT_EQ(nlohmann::json::parse(readText(take.destination / "take-2024-03-07-0915.timeline.json"))["path"], newMovie);

    // Undo has to bring back the old bytes of the rewritten files as well as their places, so the
    // text is compared and not the parsed JSON.
    filed.undo();
    EXPECT_EQ(readText(take.movie), "movie");
    EXPECT_FALSE(fs::exists(newMovie));
    EXPECT_EQ(readText(take.root / "rec.json"), indexBytes);
    EXPECT_EQ(readText(take.folder / "take-2024-03-07-0915.timeline.json"), timelineBytes);
}

TEST(TakeLayoutFiling, PicksAFreeFolderOrFillsAnEmptyOne)
{
    Filed take;
    auto catalog = catalogFor(take.movie.string());
    // The first choice holds another movie and must not be mixed with this take. The next name,
    // ending in "-2", exists but is empty and can be filled.
    writeText(take.destination / "someone-else.mp4", "other");
    fs::create_directories(take.destination.string() + "-2");
    writeText(take.folder / "notes.txt", "n");
    const auto filed = TakeLayout::relocateFiled(catalog, take.movie.string(), std::string("f1"), take.root, take.utc,
        FileManager::standard());
    const auto into = fs::path(take.destination.string() + "-2");
    EXPECT_EQ(filed.path, (into / take.movie.filename()).string());
    // The three entries are the movie, its timeline and notes.txt, so files that are not known
    // side files go along too.
    EXPECT_EQ(filed.moves.size(), 3u) << "one pair per entry moved into the empty folder";
    EXPECT_TRUE(fs::is_directory(take.folder)) << "the old folder stays behind, empty";
    EXPECT_TRUE(fs::is_empty(take.folder));
}

TEST(TakeLayoutFiling, MovesNothingWithoutAFolderOrAMovieOrWhenInPlace)
{
    Filed take;
    auto catalog = catalogFor(take.movie.string());
    const auto before = catalog;
    // No id, a blank id and an id that the catalog does not hold all leave the take where it is
    // and raise no error.
    for (const auto& id : std::vector<std::optional<std::string>>{std::nullopt, std::string("  "), std::string("nope")}) {
        const auto filed = TakeLayout::relocateFiled(catalog, take.movie.string(), id, take.root, take.utc, FileManager::standard());
        EXPECT_EQ(filed.path, take.movie.string());
        EXPECT_TRUE(filed.moves.empty());
    }
    const auto missing = TakeLayout::relocateFiled(catalog, (take.root / "gone.mp4").string(), std::string("f1"),
        take.root, take.utc, FileManager::standard());
    EXPECT_TRUE(missing.moves.empty());
    EXPECT_EQ(catalog, before);
    // Once filed, the take already lies where filing would put it, so the second call must not
    // make a "-2" folder beside it.
    auto first = TakeLayout::relocateFiled(catalog, take.movie.string(), std::string("f1"), take.root, take.utc,
        FileManager::standard());
    const auto again = TakeLayout::relocateFiled(catalog, first.path, std::string("f1"), take.root, take.utc,
        FileManager::standard());
    EXPECT_EQ(again.path, first.path);
    EXPECT_TRUE(again.moves.empty());
}

TEST(TakeLayoutFiling, RefusesOpenTakes)
{
    Filed take;
    writeText(take.folder / "second.mp4", "other take");
    auto catalog = catalogFor(take.movie.string());
    // The open edit belongs to the other movie in the folder. Moving the folder would take that
    // movie along, so the whole move is refused.
    catalog["recovery"] = {{{"path", (take.folder / "second.mp4").string()}, {"kind", "edit"}}};
    EXPECT_THAT([&] {
        (void)TakeLayout::relocateFiled(catalog, take.movie.string(), std::string("f1"), take.root, take.utc,
            FileManager::standard());
    }, ThrowsError<LibraryError>("that take is open"));
    // With the recovery entry gone, the second refusal can come from the open window alone.
    catalog.erase("recovery");
    EditorWatch::shared().replace("window-1", take.movie.string());
    EXPECT_THAT([&] {
        (void)TakeLayout::relocateFiled(catalog, take.movie.string(), std::string("f1"), take.root, take.utc,
            FileManager::standard());
    }, ThrowsError<LibraryError>("that take is open"));
    // The watch is shared by the whole process, so the entry is cleared or later tests would find
    // the take still open.
    EditorWatch::shared().replace("window-1", std::nullopt);
    EXPECT_TRUE(fs::exists(take.movie));
}

TEST(TakeLayoutFiling, PutsBackALooseTakeWhoseSideFileCannotMove)
{
    const auto root = TestHome::path() / "r";
    const auto movie = root / "take-2024-03-07-0915.mp4";
    // The take lies loose in the root, so its files are moved one by one. Each holds its own name
    // as text, which would show a file put back under the wrong name.
    for (const char* name : {"take-2024-03-07-0915.mp4", "take-2024-03-07-0915.mp4.bubbles.json",
             "take-2024-03-07-0915.timeline.json", "take-2024-03-07-0915.editor.json", "take-2024-03-07-0915.srt"})
        writeText(root / name, name);
    auto catalog = catalogFor(movie.string());
    FakeFileManager files;
    // The failure hits one side file among five, so files that had already moved must return, and
    // the catalog must not keep the new path.
    files.fail(FileOperation::move, ".editor.json");
    EXPECT_THROW((void)TakeLayout::relocateFiled(catalog, movie.string(), std::string("f1"), root,
                     *TimeZone::named("UTC"), files),
        fs::filesystem_error);
    for (const char* name : {"take-2024-03-07-0915.mp4", "take-2024-03-07-0915.mp4.bubbles.json",
             "take-2024-03-07-0915.timeline.json", "take-2024-03-07-0915.editor.json", "take-2024-03-07-0915.srt"})
        EXPECT_EQ(readText(root / name), name);
    EXPECT_EQ(catalog, catalogFor(movie.string()));

    // The same call with the real file manager now succeeds, which shows that the failed try left
    // nothing in the way: five files, five moves, into a new folder named after the take.
    const auto filed = TakeLayout::relocateFiled(catalog, movie.string(), std::string("f1"), root,
        *TimeZone::named("UTC"), FileManager::standard());
    EXPECT_EQ(filed.moves.size(), 5u);
    EXPECT_EQ(filed.path, (root / "projects/demo/2024/03/07/take-2024-03-07-0915/take-2024-03-07-0915.mp4").string());
}

} // namespace
} // namespace ostrel
