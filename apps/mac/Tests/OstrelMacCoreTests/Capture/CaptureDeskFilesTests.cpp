/*
 * Checks what CaptureDesk puts on disk and finds there: the dated session folders of a project
 * with their project.json, the id read back from that manifest, and the search for the newest
 * take. Most tests work on real files below the test home, since paths and modification times are
 * what is being tested; a fake file manager serves only to force a write error.
 */
#include "Capture/CaptureDesk.hpp"
#include "Support/FakeFileManager.hpp"
#include "Support/FileManager.hpp"

#include "TestHome.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using testing::TestHome;
using testing::writeText;

// 09:15:59.250 in UTC: folder names keep only the minute, as 0915, while the manifest keeps the
// milliseconds, as 1709802959250.
const auto march7 = sys_days{year{2024} / 3 / 7} + hours{9} + minutes{15} + seconds{59} + milliseconds{250};

TEST(CaptureDeskFiles, PreparesProjectSessionsWithTheirManifest)
{
    const auto root = TestHome::path() / "rec";
    const auto utc = *TimeZone::named("UTC");
    auto& files = FileManager::standard();
    // The blanks around the name are trimmed for the manifest, which keeps "My Talk", while the
    // folder uses the lower-case form "my-talk".
    const auto first = CaptureDesk::prepareProject(root, march7, "  My Talk ", utc, files);
    EXPECT_EQ(first, root / "projects/my-talk/2024/03/07/take-2024-03-07-0915/session.mp4");
    const auto manifest = nlohmann::json::parse(testing::readText(first.parent_path() / "project.json"));
    std::vector<std::string> keys;
    for (const auto& item : manifest.items())
        keys.push_back(item.key());
    // A default nlohmann::json object keeps its keys sorted, so the list is alphabetical whatever
    // order they were written in.
    EXPECT_EQ(keys, (std::vector<std::string>{"brand_kit", "category_id", "id", "layout", "layout_changes", "name",
        "people", "purpose", "regions", "started_unix_ms"}));
    EXPECT_EQ(manifest["name"], "My Talk");
    EXPECT_EQ(manifest["started_unix_ms"], 1709802959250u);
    EXPECT_EQ(manifest["layout_changes"], nlohmann::json::parse(R"([{"at_ms": 0, "layout": "pip"}])"));
    EXPECT_EQ(manifest["brand_kit"].size(), 12u);
    EXPECT_EQ(manifest["brand_kit"]["end_headline"], "Thanks for watching");
    const auto id = manifest["id"].get<std::string>();
    // The prefix "session-" takes 8 of the 44 characters, which leaves 36 for the part that makes
    // the id unique.
    EXPECT_EQ(id.size(), 44u);
    EXPECT_EQ(id.rfind("session-", 0), 0u);
    EXPECT_EQ(id, [&] { auto lower = id; for (auto& c : lower) c = static_cast<char>(std::tolower(c)); return lower; }());
    EXPECT_EQ(CaptureDesk::projectID(first, files), id);

    // The same name in the same minute would give the same folder, so the second take gets a "-2"
    // and an id of its own, and the first is not overwritten.
    const auto second = CaptureDesk::prepareProject(root, march7, "My Talk", utc, files);
    EXPECT_EQ(second.parent_path().filename(), "take-2024-03-07-0915-2");
    EXPECT_NE(CaptureDesk::projectID(second, files), id);

    const auto blank = CaptureDesk::prepareProject(root, march7, " ", utc, files);
    // Five steps up from the movie pass the take, day, month and year folders and reach the
    // project's. A blank name gives "project" there but "Session" in the manifest.
    EXPECT_EQ(blank.parent_path().parent_path().parent_path().parent_path().parent_path().filename(), "project");
    EXPECT_EQ(nlohmann::json::parse(testing::readText(blank.parent_path() / "project.json"))["name"], "Session");
}

TEST(CaptureDeskFiles, AFailedManifestWriteIsReported)
{
    FakeFileManager files;
    files.fail(FileOperation::write, "project.json", -1);
    // Both operations fail, so the error must come out whether the manifest is written in place or
    // renamed into place.
    files.fail(FileOperation::rename, "project.json", -1);
    EXPECT_THROW((void)CaptureDesk::prepareProject(TestHome::path(), march7, "x", *TimeZone::named("UTC"), files),
        fs::filesystem_error);
}

TEST(CaptureDeskFiles, ReadsProjectIDsOnlyFromNonBlankTexts)
{
    struct Case {
        const char* label;
        const char* manifest; // nullptr: no file
        std::optional<std::string> id;
    };
    const Case cases[] = {
        {"trimmed", R"({"id": "  abc \n"})", "abc"},
        {"number", R"({"id": 5})", std::nullopt},
        {"empty", R"({"id": " "})", std::nullopt},
        {"missing id", R"({"name": "x"})", std::nullopt},
        {"not an object", R"(["abc"])", std::nullopt},
        {"not JSON", "{", std::nullopt},
        {"no file", nullptr, std::nullopt},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        // Each case has its own folder, named after its label, so one manifest cannot be read by
        // another case.
        const auto folder = TestHome::path() / item.label;
        // For the last case not even the folder is created, and the lookup must still answer with
        // nothing and not throw.
        if (item.manifest)
            writeText(folder / "project.json", item.manifest);
        EXPECT_EQ(CaptureDesk::projectID(folder / "session.mp4", FileManager::standard()), item.id);
    }
}

TEST(CaptureDeskFiles, FindsTheNewestTakeWhereTakesLive)
{
    const auto root = TestHome::path() / "rec";
    auto& files = FileManager::standard();
    // The root does not exist yet, which is simply no take and not an error.
    EXPECT_EQ(CaptureDesk::newestTake(root, files), std::nullopt);
    const auto base = fs::file_time_type::clock::now() - hours{10};
    int step = 0;
    auto make = [&](const fs::path& relative) {
        writeText(root / relative, "m");
        // Times are set by hand, one minute apart from ten hours ago, so every new file is the
        // newest so far. A file that should be skipped would therefore win if it were not.
        fs::last_write_time(root / relative, base + minutes{++step});
        return root / relative;
    };
    make("takes/2024/03/07/a/a.mp4");
    // The upper-case extension must be recognized as a movie too.
    const auto upper = make("takes/2024/03/07/b/b.MOV");
    make("takes/2024/03/07/b/b.wav");
    // A folder with a movie's name carries the current time, hours newer than the files, so it
    // would win if folders were not left out.
    fs::create_directories(root / "takes/dir.mp4");
    make("takes/.hidden/h.mp4");
    make("takes/p/cam.mp4");
    // The session file lists cam.mp4 as one of its tracks, which makes it a part of a session and
    // not a take of its own.
    writeText(root / "takes/p/session.json",
        nlohmann::json{{"tracks", {{{"path", (root / "takes/p/cam.mp4").string()}}}}}.dump());
    EXPECT_EQ(CaptureDesk::newestTake(root, files), upper);
    // Takes also count when they lie directly in the root, outside the dated folders.
    const auto top = make("loose.m4v");
    EXPECT_EQ(CaptureDesk::newestTake(root, files), top);
    make("takes/2024/03/07/b/b-export.mp4");
    make("loose-export.mp4");
    EXPECT_EQ(CaptureDesk::newestTake(root, files), top) << "an export beside its take is not a take";
    const auto filed = make("projects/launch/2024/03/07/c/c.mp4");
    EXPECT_EQ(CaptureDesk::newestTake(root, files), filed) << "a take filed into a project's folder";
}

} // namespace
} // namespace ostrel
