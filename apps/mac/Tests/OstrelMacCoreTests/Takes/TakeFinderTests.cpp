/*
 * Builds folder trees on disk and checks which movies TakeFinder lists from them, in which order
 * and under which path. Links, loops and broken links get their own trees, because the walk
 * follows links to folders. IsoPlan reads the session.json of a recording with several sources.
 * The finder leaves out the source movies named there, so that such a recording shows up as one
 * take.
 */
#include "Takes/IsoPlan.hpp"
#include "Support/FileManager.hpp"
#include "Takes/TakeFinder.hpp"

#include "TestHome.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using testing::TestHome;
using testing::writeText;

// Gives paths relative to the root, made from the text alone. Links are not resolved, so a movie
// found through a link keeps the path it was found at.
std::vector<std::string> relativeNames(const std::vector<TakeFile>& takes, const fs::path& root)
{
    std::vector<std::string> names;
    for (const auto& take : takes)
        names.push_back(take.url.lexically_relative(root).string());
    return names;
}

// Writes a manifest that names the given movies as sources of the recording in that folder.
void writeSession(const fs::path& folder, const std::vector<std::string>& paths)
{
    nlohmann::json tracks = nlohmann::json::array();
    for (const auto& path : paths)
        tracks.push_back({{"kind", "camera"}, {"label", "Cam"}, {"path", path}, {"source_id", "cam"}});
    writeText(folder / "session.json", nlohmann::json{{"started_unix_ms", 5}, {"tracks", tracks}}.dump());
}

TEST(TakeFinder, ListsMoviesInBrowserOrderAndSkipsWhatIsNoTake)
{
    const auto root = TestHome::path() / "rec";
    // Left out are other extensions, hidden files and folders, the folder called take-layout.json,
    // movies more than seven folders deep and names ending in "-export". "export.mp4" and
    // "take-2-exported.mp4" look similar but are takes.
    for (const char* name : {"take-10.mp4", "take-2.mp4", "Clip.MOV", "clip.m4v", "clip.mkv", ".hidden.mp4",
             "a/session.mp4", "b/session.mp4", ".cache/inside.mp4", "take-layout.json/inside.mp4",
             "1/2/3/4/5/6/7/seven.mp4", "1/2/3/4/5/6/7/8/eight.mp4", "take-2-export.mp4", "a/session-export.MOV",
             "export.mp4", "take-2-exported.mp4"})
        writeText(root / name, "m");
    // A folder with a movie's name is no movie.
    fs::create_directories(root / "x.mp4");
    writeText(root / "p/session.mp4", "m");
    writeText(root / "p/camera.mp4", "m");
    writeText(root / "p/screen.mp4", "m");
    // The second path holds a "./", so paths must be normalised before they are compared, or
    // screen.mp4 would be listed as a take.
    writeSession(root / "p", {(root / "p/camera.mp4").string(), (root / "p/./screen.mp4").string()});

    const auto takes = TakeFinder::files(root, FileManager::standard());
    // The order goes by file name, not by folder, ignores case and compares numbers by value, so
    // take-2 comes before take-10. The three session.mp4 files have equal names and are ordered by
    // path.
    EXPECT_EQ(relativeNames(takes, root), (std::vector<std::string>{"clip.m4v", "Clip.MOV", "export.mp4",
        "a/session.mp4", "b/session.mp4", "p/session.mp4", "1/2/3/4/5/6/7/seven.mp4", "take-2-exported.mp4", "take-2.mp4",
        "take-10.mp4"}));
    EXPECT_EQ(takes.front().name(), "clip.m4v");
}

// The finder reads whether an entry is a folder from the listing; a link must still count as what
// it points at, and a link whose target is gone is no take, whatever its name.
TEST(TakeFinder, WalksLinkedFoldersListsLinkedMoviesAndSkipsBrokenLinks)
{
    const auto root = TestHome::path() / "rec";
    const auto elsewhere = TestHome::path() / "elsewhere";
    writeText(elsewhere / "day" / "take-1.mp4", "m");
    writeText(elsewhere / "take-2.mp4", "m");
    fs::create_directories(root);
    fs::create_directory_symlink(elsewhere / "day", root / "day");
    fs::create_symlink(elsewhere / "take-2.mp4", root / "take-2.mp4");
    fs::create_symlink(elsewhere / "gone", root / "gone.mp4");

    // Results carry the path of the link, day/take-1.mp4, not that of the folder it points at.
    EXPECT_EQ(relativeNames(TakeFinder::files(root, FileManager::standard()), root),
        (std::vector<std::string>{"day/take-1.mp4", "take-2.mp4"}));
}

// Links that lead back into folders already walked (the folder itself, the takes folder, two
// folders linked to each other, two links to each other) list each movie once, at its own path.
TEST(TakeFinder, LinksToFoldersAlreadyWalkedListEachMovieOnceAtItsOwnPath)
{
    const auto root = TestHome::path() / "takes";
    const auto day = root / "2024/03/08";
    for (const char* movie : {"take-2024-03-08-1000/take-2024-03-08-1000.mp4", "x/x.mp4", "y/y.mp4"})
        writeText(day / movie, "m");
    // A relative target is resolved from the link's own folder, so this link points at the day
    // folder itself.
    fs::create_directory_symlink(".", day / "here");
    fs::create_directory_symlink(root, day / "take-2024-03-08-1000" / "back");
    // Without a record of the folders walked, x/to-y/to-x/to-y would go on down to the depth limit
    // and list both movies again and again.
    fs::create_directory_symlink(day / "y", day / "x" / "to-y");
    fs::create_directory_symlink(day / "x", day / "y" / "to-x");
    // These two links resolve to nothing at all, so asking what they point at fails, and the walk
    // must carry on regardless.
    fs::create_symlink(day / "pong", day / "ping");
    fs::create_symlink(day / "ping", day / "pong");

    EXPECT_EQ(relativeNames(TakeFinder::files(root, FileManager::standard()), root),
        (std::vector<std::string>{"2024/03/08/take-2024-03-08-1000/take-2024-03-08-1000.mp4", "2024/03/08/x/x.mp4",
            "2024/03/08/y/y.mp4"}));
}

// For the library, which names what it cannot read, whatever stands under a movie's name is
// listed but a link whose target is gone; it is no movie for anyone else.
TEST(TakeFinder, ListsWhatStandsUnderAMoviesNameForTheLibraryAlone)
{
    const auto root = TestHome::path() / "takes";
    struct Case {
        const char* kind;
        std::function<void(const fs::path&)> plant;
    };
    const Case cases[] = {
        {"a link to /dev/zero", [](const fs::path& movie) { fs::create_symlink("/dev/zero", movie); }},
        {"a folder", [](const fs::path& movie) { fs::create_directories(movie); }},
        {"a link to itself", [](const fs::path& movie) { fs::create_symlink(movie, movie); }},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.kind);
        // Each kind is planted at the same path, so the tree is cleared first. remove_all deletes
        // links themselves and not what they point at, so /dev/zero is left alone.
        fs::remove_all(root);
        const auto movie = root / "take-2024-03-08-1000" / "take-2024-03-08-1000.mp4";
        fs::create_directories(movie.parent_path());
        item.plant(movie);
        fs::create_symlink(root / "gone", root / "gone.mp4");
        // The link to itself cannot be resolved either, yet it is listed, while gone.mp4, whose
        // target does not exist, is not.
        EXPECT_EQ(TakeFinder::walkedTexts(root, FileManager::standard(), TakeFinder::Named::everything),
            std::vector<std::string>{movie.string()});
        EXPECT_TRUE(TakeFinder::files(root, FileManager::standard()).empty());
    }
}

TEST(TakeFinder, AMissingFolderListsNothing)
{
    EXPECT_TRUE(TakeFinder::files(TestHome::path() / "none", FileManager::standard()).empty());
}

TEST(IsoPlan, ReadsTheSessionManifestLeniently)
{
    const auto folder = TestHome::path() / "s";
    // Wrong types fall back instead of failing the whole manifest: the start time becomes 0 and
    // the label empty. Entries with no path, with an empty path or that are no object are dropped,
    // which leaves one track.
    writeText(folder / "session.json", R"({"started_unix_ms": true, "tracks": [
        {"path": "/s/a.mp4", "kind": "camera", "label": 3, "source_id": "c1"},
        {"path": ""}, {"kind": "display"}, 7]})");
    const auto session = IsoPlan::readSession(folder, FileManager::standard());
    ASSERT_TRUE(session);
    EXPECT_EQ(session->startedUnixMs, 0u);
    EXPECT_EQ(session->tracks, (std::vector<IsoTrack>{{"c1", "", "camera", "/s/a.mp4"}}));
    // Without a list of tracks there is no session at all, even though the start time is good.
    writeText(folder / "session.json", R"({"started_unix_ms": 5})");
    EXPECT_FALSE(IsoPlan::readSession(folder, FileManager::standard()));
}

TEST(IsoPlan, RecognisesSourceMoviesThroughSymbolicLinks)
{
    const auto real = TestHome::path() / "real";
    writeText(real / "cam.mp4", "m");
    writeSession(real, {(real / "cam.mp4").string()});
    fs::create_directory_symlink(real, TestHome::path() / "link");
    // Source paths are returned with links resolved, so asking through "link" gives the same path
    // as asking through "real".
    EXPECT_EQ(IsoPlan::sourcePaths(TestHome::path() / "link", FileManager::standard()),
        std::set<std::string>{fs::canonical(real / "cam.mp4").string()});
    EXPECT_TRUE(IsoPlan::isSourceMovie((TestHome::path() / "link/cam.mp4").string(), FileManager::standard()));
    EXPECT_FALSE(IsoPlan::isSourceMovie("  ", FileManager::standard()));
    // The same file name in a folder without a manifest is no source; the name alone must not
    // decide.
    writeText(TestHome::path() / "other/cam.mp4", "m");
    EXPECT_FALSE(IsoPlan::isSourceMovie((TestHome::path() / "other/cam.mp4").string(), FileManager::standard()));
}

} // namespace
} // namespace ostrel
