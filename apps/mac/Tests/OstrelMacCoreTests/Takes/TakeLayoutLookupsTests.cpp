/*
 * Exercises the TakeLayoutDetail helpers directly, without running a migration: telling take
 * folders apart, listing movies and side files, deriving project slugs, and replacing moved paths
 * inside JSON. The lookups and rewrites that need a disk work on a small tree built under
 * TestHome, while the slug and value tests use literal paths and JSON. Within one test the steps
 * share that tree, so a later expectation depends on what was written before it. Rewriting rests
 * on Pairs, an ordered list of old and new path prefixes whose order decides which prefix wins.
 */
#include "Takes/TakeLayoutDetail.hpp"
#include "Support/FileManager.hpp"

#include "TestHome.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using namespace TakeLayoutDetail;
using testing::TestHome;
using testing::writeText;

TEST(TakeLayoutLookups, TellsTakeFoldersInsideTheRecordingFolder)
{
    const auto root = TestHome::path() / "r";
    auto& files = FileManager::standard();
    EXPECT_TRUE(isInsideRoot(root.string(), root));
    // The path is judged after its dots are resolved: "r/x/../y" comes out as "r/y" and counts as
    // inside, while "r/../elsewhere" leaves the root although its text starts with it.
    EXPECT_TRUE(isInsideRoot((root / "x/../y").string(), root));
    // This gives "r2/a.mp4", a sibling that shares the root's leading characters, so a plain text
    // prefix test would wrongly accept it.
    EXPECT_FALSE(isInsideRoot(root.string() + "2/a.mp4", root));
    EXPECT_FALSE(isInsideRoot((root / "../elsewhere").string(), root));

    fs::create_directories(root / "take-2024-03-07-0915");
    fs::create_directories(root / "takes");
    fs::create_directories(root / ".take-2024-03-07-0915");
    fs::create_directories(root / "holiday/project.json");
    writeText(root / "talk/project.json", "{}");
    EXPECT_TRUE(isManagedTakeDirectory(root / "take-2024-03-07-0915", root, files));
    // A folder without the dated name still counts as a take when it holds a regular project.json.
    EXPECT_TRUE(isManagedTakeDirectory(root / "talk", root, files));
    EXPECT_FALSE(isManagedTakeDirectory(root / "takes", root, files));
    EXPECT_FALSE(isManagedTakeDirectory(root / ".take-2024-03-07-0915", root, files));
    EXPECT_FALSE(isManagedTakeDirectory(root / "holiday", root, files)) << "a project.json folder is no manifest";
    // The root counts as inside itself for isInsideRoot, yet it must not be taken for a take
    // folder. The next check has a fitting name but lies beside the root.
    EXPECT_FALSE(isManagedTakeDirectory(root, root, files));
    EXPECT_FALSE(isManagedTakeDirectory(TestHome::path() / "take-2024-03-07-0915", root, files));
}

TEST(TakeLayoutLookups, ListsMoviesAndTheSideFilesThatTravelWithThem)
{
    const auto folder = TestHome::path() / "t";
    auto& files = FileManager::standard();
    for (const char* name : {"take.mp4", "take.mp4.bubbles.json", "take.timeline.json", "take.srt", "Clip.MOV",
             "cam.mp4", "notes.txt"})
        writeText(folder / name, "x");
    // A folder named like a side file, which the companions list below must leave out.
    fs::create_directories(folder / "take.editor.json");
    fs::create_symlink(folder / "gone", folder / "gone.mp4");
    // Naming cam.mp4 as a track makes it a source file of the session, so movies() leaves it out
    // although it is an ordinary .mp4 on disk.
    writeText(folder / "session.json", R"({"tracks": [{"path": ")" + (folder / "cam.mp4").string() + R"("}]})");
    EXPECT_EQ(movies(folder, files), (std::vector<fs::path>{folder / "Clip.MOV", folder / "take.mp4"}))
        << "a link whose target is gone is no movie";
    // The order is part of the result and is not alphabetical, since the .srt comes last. The
    // bubbles file appends to the full movie name, whereas the others replace its extension.
    EXPECT_EQ(companions(folder / "take.mp4", files), (std::vector<fs::path>{folder / "take.mp4.bubbles.json",
        folder / "take.timeline.json", folder / "take.srt"}));

    // Written after the companions check, so that list is taken without it. Adopting copies the
    // shared file to the movie's own name and keeps the original in place.
    writeText(folder / "motion.json", "shared");
    adoptSharedMotion(folder / "take.mp4", files);
    EXPECT_EQ(testing::readText(folder / "take.motion.json"), "shared");
    EXPECT_EQ(testing::readText(folder / "motion.json"), "shared");

    EXPECT_FALSE(emptyDirectory(folder / "notes.txt", files));
    fs::create_directories(folder / "hidden-only");
    // A hidden file is enough to make a folder non-empty.
    writeText(folder / "hidden-only/.keep", "");
    EXPECT_FALSE(emptyDirectory(folder / "hidden-only", files));
    EXPECT_FALSE(fileIsPresent("  ", files));
    EXPECT_FALSE(fileIsPresent(folder.string(), files));
    // Surrounding blanks and line ends are trimmed before the lookup, which also makes the blank
    // path above count as no file.
    EXPECT_TRUE(fileIsPresent(" " + (folder / "notes.txt").string() + "\n", files));
}

TEST(TakeLayoutLookups, ReadsProjectSlugsAndCatalogRows)
{
    const fs::path root = "/r";
    EXPECT_EQ(projectSlug("/r/projects/demo/2024/03/05/take/a.mp4", root), "demo");
    // The year may be written in other Unicode digits, here Arabic-Indic ones. It needs four of
    // them, so "24" in the next check yields no slug.
    EXPECT_EQ(projectSlug("/r/projects/demo/\u0662\u0660\u0662\u0664/03/05/take/a.mp4", root), "demo");
    EXPECT_EQ(projectSlug("/r/projects/demo/24/03/05/take/a.mp4", root), std::nullopt);
    EXPECT_EQ(projectSlug("/other/projects/demo/2024/03/05/take/a.mp4", root), std::nullopt);
    EXPECT_EQ(projectSlug("/r/takes/2024/03/05/take/a.mp4", root), std::nullopt);

    // f1 has a listed project, f2 has none and f3 names a project that is not listed. The bare 7
    // is no object, and the search for the unknown folder "nope" has to get past it.
    const auto catalog = nlohmann::json::parse(R"({
        "folders": [{"id": "f1", "name": "Talks", "project_id": "p1"}, {"id": "f2", "name": "B-Roll"},
                    {"id": "f3", "name": "Orphan", "project_id": "gone"}, 7],
        "projects": [{"id": "p1", "name": "Demo Day"}],
        "recovery": [{"path": "/r/a.mp4", "kind": "recording"}, {"path": "/r/./b.mp4", "kind": "edit"},
                     {"path": "/r/c.mp4", "kind": "upload"}]})");
    EXPECT_EQ(slugForFolder(*folderRow(catalog, "f1"), catalog), "demo-day");
    EXPECT_EQ(slugForFolder(*folderRow(catalog, "f2"), catalog), "b-roll");
    // With its project not found, the folder's own name supplies the slug.
    EXPECT_EQ(slugForFolder(*folderRow(catalog, "f3"), catalog), "orphan");
    EXPECT_EQ(slugForRow(nlohmann::json{{"folder_id", "f2"}}, catalog), "b-roll");
    EXPECT_EQ(slugForRow(nlohmann::json{{"project_id", "p1"}}, catalog), "demo-day");
    EXPECT_EQ(slugForRow(nlohmann::json{{"folder_id", "nope"}}, catalog), std::nullopt);
    // Joins the caller's paths with the recovery entries of kind recording and edit, leaving out
    // the upload. Paths are normalised first, so "/r/./b.mp4" becomes "/r/b.mp4".
    EXPECT_EQ(openSet({"/r/x/../d.mp4"}, catalog), (std::set<std::string>{"/r/a.mp4", "/r/b.mp4", "/r/d.mp4"}));
    // The creation time must be a JSON number, and a fraction will do; the same digit as a string
    // is refused.
    EXPECT_TRUE(isRecordingIndex(nlohmann::json{{"path", "/r/a.mp4"}, {"created_unix_ms", 1.5}}));
    EXPECT_FALSE(isRecordingIndex(nlohmann::json{{"path", "/r/a.mp4"}, {"created_unix_ms", "1"}}));
}

TEST(TakeLayoutRewrite, RewritesEveryTextOnceOrAlongChains)
{
    const Pairs chain{{"/A", "/B"}, {"/B", "/C"}};
    const nlohmann::json value = {{"/A", {"/A/x.mp4", 3, nullptr, "/Ab"}}, {"path", "/A"}};
    // One replacement per text: "/A/x.mp4" becomes "/B/x.mp4" and stops there, while chainValue
    // goes on through the second pair to "/C/x.mp4". Object keys change too, and "/Ab" stays
    // because the match must end at a path separator.
    EXPECT_EQ(rewriteValue(value, chain), (nlohmann::json{{"/B", {"/B/x.mp4", 3, nullptr, "/Ab"}}, {"path", "/B"}}));
    EXPECT_EQ(chainValue(value, chain), (nlohmann::json{{"/C", {"/C/x.mp4", 3, nullptr, "/Ab"}}, {"path", "/C"}}));
}

TEST(TakeLayoutRewrite, OneWalkForAPassGivesWhatEachMoveInTurnGives)
{
    // Chains across moves, a folder and a file of the same name, an exact path before its folder,
    // a folder given with its slash, a look-alike prefix, keys, and texts no move names.
    const std::vector<Pairs> relocations{
        {{"/r/a.mp4", "/r/takes/a/a.mp4"}, {"/r/a.mp4.bubbles.json", "/r/takes/a/a.mp4.bubbles.json"}},
        {{"/r/old", "/r/takes/old"}},
        {{"/r/takes/a", "/r/projects/p/a"}},
        {{"/r/takes/old/x.mp4", "/r/solo.mp4"}, {"/r/takes/old", "/r/elsewhere"}},
        {{"/r/d/", "/r/e/"}},
    };
    const nlohmann::json value = {
        {"rows", {{{"path", "/r/a.mp4"}}, {{"path", "/r/a.mp4.bubbles.json"}}, {{"path", "/r/old/x.mp4"}},
                     {{"path", "/r/old/y.mp4"}}, {{"path", "/r/older/z.mp4"}}, {{"path", "/r/d/q.mp4"}}}},
        {"/r/old", {"/r/old", "/r/takes/a", 7, nullptr, "Take 3", "", "/"}},
    };
    // The slow way serves as the reference: one full walk per relocation, each fed the result of
    // the one before.
    nlohmann::json inTurn = value;
    for (const auto& pairs : relocations)
        inTurn = rewriteValue(inTurn, pairs);
    EXPECT_EQ(rewriteInTurn(value, relocations), inTurn);
    // The first relocation gives "/r/takes/a/a.mp4", and the third then moves that folder to
    // "/r/projects/p/a".
    EXPECT_EQ(inTurn["rows"][0]["path"], "/r/projects/p/a/a.mp4");
    // After "/r/old" has become "/r/takes/old", the exact file pair comes before the folder pair
    // and takes x.mp4 to "/r/solo.mp4"; y.mp4 falls through to the folder pair.
    EXPECT_EQ(inTurn["rows"][2]["path"], "/r/solo.mp4");
    EXPECT_EQ(inTurn["rows"][3]["path"], "/r/elsewhere/y.mp4");
    EXPECT_EQ(inTurn["rows"][4]["path"], "/r/older/z.mp4");
    EXPECT_EQ(inTurn["rows"][5]["path"], "/r/e/q.mp4");
    EXPECT_EQ(rewriteInTurn(value, {}), value);
}

TEST(TakeLayoutRewrite, RewritesDocumentsThatMovedAndPutsThemBackOnFailure)
{
    const auto moved = TestHome::path() / "moved";
    auto& files = FileManager::standard();
    writeText(moved / "a.json", R"({"p": "/old/a.mp4"})");
    writeText(moved / "deep/1/2/3/4/b.json", R"(["/old/b.mp4"])");
    writeText(moved / ".hidden/c.json", R"({"p": "/old/c.mp4"})");
    writeText(moved / "same.json", R"({"p": "/elsewhere"})");
    const Pairs pairs{{"/old", moved.string()}, {"/old2", moved.string()}};
    // The three are a.json, the deeply nested b.json and same.json; the hidden folder is not
    // searched.
    EXPECT_EQ(embeddedJSON(pairs, files).size(), 3u) << "found once although two moves reach it";
    const auto snapshots = rewriteEmbedded(pairs, files);
    // A snapshot exists just for the documents whose text changed. same.json holds no moved path,
    // so it is not written and keeps its compact form, whereas b.json is written anew with
    // indentation.
    EXPECT_EQ(snapshots.size(), 2u);
    EXPECT_EQ(testing::readText(moved / "deep/1/2/3/4/b.json"), nlohmann::json::array({(moved / "b.mp4").string()}).dump(2) + "\n");
    EXPECT_EQ(testing::readText(moved / ".hidden/c.json"), R"({"p": "/old/c.mp4"})");
    EXPECT_EQ(testing::readText(moved / "same.json"), R"({"p": "/elsewhere"})");
    // Restoring brings back the former bytes, not merely equal JSON, so the compact spacing
    // returns as well.
    restoreEmbedded(snapshots, files);
    EXPECT_EQ(testing::readText(moved / "a.json"), R"({"p": "/old/a.mp4"})");
}

TEST(TakeLayoutRewrite, FollowsRecordingIndexesAfterAMigrationOnlyWhenTheyLostTheirRecording)
{
    const auto root = TestHome::path() / "r";
    auto& files = FileManager::standard();
    writeText(root / "new/a.mp4", "m");
    writeText(root / "kept.mp4", "m");
    writeText(root / "lost.json", nlohmann::json{{"path", (root / "old/a.mp4").string()}, {"created_unix_ms", 1}}.dump());
    writeText(root / "kept.json", nlohmann::json{{"path", (root / "kept.mp4").string()}, {"created_unix_ms", 1}}.dump());
    // The move would lead this one to "new/b.mp4", which does not exist, so the index keeps its
    // old path.
    writeText(root / "nowhere.json", nlohmann::json{{"path", (root / "old/b.mp4").string()}, {"created_unix_ms", 1}}.dump());
    writeText(root / ".hidden.json", nlohmann::json{{"path", (root / "old/a.mp4").string()}, {"created_unix_ms", 1}}.dump());
    const auto keptBytes = testing::readText(root / "kept.json");
    const auto nowhereBytes = testing::readText(root / "nowhere.json");
    // Just the first move took place. The failed one must not redirect kept.json, whose recording
    // is still where the index says.
    rewriteRecordingIndexes(root,
        std::vector<TakeLayout::Move>{{(root / "old").string(), (root / "new").string(), "moved"},
            {(root / "kept.mp4").string(), (root / "new/kept.mp4").string(), "failed"}},
        files);
    EXPECT_EQ(nlohmann::json::parse(testing::readText(root / "lost.json"))["path"], (root / "new/a.mp4").string());
    EXPECT_EQ(testing::readText(root / "kept.json"), keptBytes);
    EXPECT_EQ(testing::readText(root / "nowhere.json"), nowhereBytes);
    EXPECT_EQ(nlohmann::json::parse(testing::readText(root / ".hidden.json"))["path"], (root / "old/a.mp4").string());
}

} // namespace
} // namespace ostrel
