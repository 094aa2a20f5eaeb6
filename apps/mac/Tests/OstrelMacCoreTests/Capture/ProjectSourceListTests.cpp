/*
 * Checks the list of sources picked for a project session, from adding and replacing picks to
 * saving them and recovering from a file that cannot be used. Changes go through one set of rules
 * on blanks, duplicates and limits, and a refusal comes back as a sentence to show. The seeded
 * flag ties the parts together: it stops seed from filling a list that was already seeded or
 * edited, and it is saved with the picks.
 */
#include "Capture/ProjectSourceList.hpp"

#include "Capture/ProjectSourcePlan.hpp"
#include "Support/FakeFileManager.hpp"
#include "Support/UUID.hpp"
#include "TestHome.hpp"
#include "Support/StoredFile.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using Kind = ProjectSourceKind;

// Builds through add, so the lists obey the same rules as the code under test; a refused source
// fails the test and is missing from the list.
ProjectSourceList listOf(std::vector<std::pair<Kind, std::string>> sources)
{
    ProjectSourceList list;
    for (auto& [kind, device] : sources)
        EXPECT_EQ(list.add(kind, device, "Label " + device), std::nullopt) << device;
    return list;
}

TEST(ProjectSourceList, RefusesBlankDuplicateAndSeventhSourcesOfAClass)
{
    // Displays, windows and cameras share one limit of six, and audio sources have their own.
    // Display "1" and window "1" are different sources, since the kind is part of what makes a
    // duplicate.
    const auto sixVideo = listOf({{Kind::display, "1"}, {Kind::window, "1"}, {Kind::camera, "a"}, {Kind::camera, "b"},
        {Kind::display, "2"}, {Kind::window, "2"}});
    struct Case {
        const char* label;
        ProjectSourceList list;
        Kind kind;
        std::string device;
        std::optional<std::string> refusal;
    };
    const Case cases[] = {
        {"blank", {}, Kind::camera, " \n\t", "Choose a source."},
        {"spaces around are kept", {}, Kind::camera, " cam ", std::nullopt},
        {"the same display", listOf({{Kind::display, "2"}}), Kind::display, "2", "That source is already in the session."},
        {"a window of the same number", listOf({{Kind::display, "2"}}), Kind::window, "2", std::nullopt},
        {"a seventh video source", sixVideo, Kind::camera, "c", "Limit is 6 video sources"},
        {"six video sources leave audio alone", sixVideo, Kind::microphone, "m", std::nullopt},
        {"a seventh audio source",
            listOf({{Kind::microphone, "1"}, {Kind::microphone, "2"}, {Kind::microphone, "3"}, {Kind::microphone, "4"},
                {Kind::microphone, "5"}, {Kind::systemAudio, "system"}}),
            Kind::microphone, "6", "Limit is 6 audio sources"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        // Works on a copy, so that the size before the add is still there to compare: a refusal
        // must leave the picks as they were.
        auto list = item.list;
        EXPECT_EQ(list.add(item.kind, item.device, "x"), item.refusal);
        EXPECT_EQ(list.picks.size(), item.list.picks.size() + (item.refusal ? 0 : 1));
    }
    auto stored = ProjectSourceList{};
    ASSERT_EQ(stored.add(Kind::camera, " cam ", "x"), std::nullopt);
    // Spaces matter only in deciding whether an ID is blank; the ID is stored as it was given.
    // Adding a pick also marks the list as seeded.
    EXPECT_EQ(stored.picks[0].deviceID, " cam ");
    EXPECT_TRUE(isUUID(stored.picks[0].id));
    EXPECT_TRUE(stored.seeded);
}

TEST(ProjectSourceList, ReplacesAndRemovesByPickID)
{
    auto list = listOf({{Kind::camera, "a"}, {Kind::camera, "b"}});
    const auto first = list.picks[0].id;
    // A pick is not compared with itself, so it may keep its device and change its label. The ID
    // stays the same through a replacement.
    EXPECT_EQ(list.replace(first, "a", "Same"), std::nullopt) << "its own device";
    EXPECT_EQ(list.replace(first, "b", "Other"), "That source is already in the session.");
    EXPECT_EQ(list.replace("gone", "c", "C"), "That source is no longer in the session.");
    EXPECT_EQ(list.replace(first, "c", "Camera C"), std::nullopt);
    EXPECT_EQ(list.picks[0].id, first);
    EXPECT_EQ(list.picks[0].deviceID, "c");

    ProjectSourceList unseeded;
    // Even removing an unknown ID counts as an edit: from then on the list is not seeded.
    unseeded.remove("nothing");
    EXPECT_TRUE(unseeded.seeded);
    list.remove(first);
    ASSERT_EQ(list.picks.size(), 1U);
    EXPECT_EQ(list.picks[0].deviceID, "b");
}

TEST(ProjectSourceList, SeedsOnceAndSkipsRefusedSources)
{
    const std::vector<ProjectStudioSource> studio{
        {ProjectStudioRole::picture, {"display-1", Kind::display, "1", "Built-in"}},
        {ProjectStudioRole::camera, {"camera-a", Kind::camera, "a", "Cam"}},
        {ProjectStudioRole::secondCamera, {"camera-a", Kind::camera, "a", "Cam"}},
    };
    ProjectSourceList list;
    list.seed(studio);
    // Both camera roles name the same device, so the second is refused as a duplicate and skipped
    // without stopping the seed. Picks get fresh UUIDs, not the studio's IDs such as "camera-a".
    ASSERT_EQ(list.picks.size(), 2U);
    EXPECT_TRUE(list.seeded);
    EXPECT_TRUE(isUUID(list.picks[0].id));
    EXPECT_EQ(list.picks[1].label, "Cam");

    // Stands for a list that was emptied on purpose: the flag alone keeps the studio's sources
    // out.
    ProjectSourceList emptied;
    emptied.seeded = true;
    emptied.seed(studio);
    EXPECT_TRUE(emptied.picks.empty());
}

TEST(ProjectSourceList, SavesSortedAndLoadsWhatItSaved)
{
    const auto home = testing::TestHome::path();
    auto list = listOf({{Kind::window, "812"}, {Kind::systemAudio, "system"}});
    ASSERT_EQ(list.save(home, FileManager::standard()), std::nullopt);
    EXPECT_EQ(ProjectSourceList::load(home, FileManager::standard()), list);
    const auto text = testing::readText(ProjectSourceList::file(home));
    EXPECT_LT(text.find("\"deviceID\""), text.find("\"id\""));
    EXPECT_LT(text.find("\"picks\""), text.find("\"seeded\""));
    EXPECT_EQ(ProjectSourceList::file(home), home / ".ostrel" / "project-sources.json");
}

TEST(ProjectSourceList, ReadsAnInvalidFileAsEmptyAndSavesOverItKeepingItsBytesBeside)
{
    const auto home = testing::TestHome::path();
    const nlohmann::json pick = {{"id", "A"}, {"kind", "camera"}, {"deviceID", "a"}, {"label", "A"}};
    // Puts a valid pick before the changed one, so a case is invalid through its second entry
    // alone, or through its clash with the first.
    const auto with = [&](nlohmann::json change) {
        nlohmann::json picks = nlohmann::json::array({pick});
        picks.push_back(std::move(change));
        return nlohmann::json{{"picks", picks}, {"seeded", true}}.dump();
    };
    // IDs and devices all differ here, so the limit of six is the only rule that is broken.
    nlohmann::json seven = nlohmann::json::array();
    for (int index = 0; index < 7; ++index)
        seven.push_back({{"id", std::to_string(index)}, {"kind", "display"}, {"deviceID", std::to_string(index)}, {"label", ""}});
    const std::pair<const char*, std::string> cases[] = {
        {"not JSON", "{\"picks\": ["},
        {"a repeated id", with({{"id", "A"}, {"kind", "camera"}, {"deviceID", "b"}, {"label", "B"}})},
        {"an empty id", with({{"id", ""}, {"kind", "camera"}, {"deviceID", "b"}, {"label", "B"}})},
        {"system sound that is not \"system\"", with({{"id", "S"}, {"kind", "systemAudio"}, {"deviceID", "x"}, {"label", ""}})},
        {"the same source twice", with({{"id", "B"}, {"kind", "camera"}, {"deviceID", "a"}, {"label", "B"}})},
        {"seven screens", nlohmann::json{{"picks", seven}, {"seeded", true}}.dump()},
        {"no seeded key", nlohmann::json{{"picks", nlohmann::json::array({pick})}}.dump()},
        {"an unknown kind", with({{"id", "B"}, {"kind", "Camera"}, {"deviceID", "b"}, {"label", "B"}})},
    };
    for (const auto& [label, bytes] : cases) {
        SCOPED_TRACE(label);
        testing::writeText(ProjectSourceList::file(home), bytes);
        const auto read = ProjectSourceList::read(home, FileManager::standard());
        EXPECT_TRUE(read.damaged);
        // One bad entry discards the valid pick as well. The empty list is also unseeded, which
        // lets the seed below fill it.
        EXPECT_EQ(read.list, ProjectSourceList{});
        auto seeded = read.list;
        seeded.seed({{ProjectStudioRole::camera, {"camera-a", Kind::camera, "a", "Cam"}}});
        EXPECT_EQ(seeded.save(home, FileManager::standard()), std::nullopt);
        // The cases share one path, so the copy beside the file must hold this round's bytes and
        // not those of the round before.
        EXPECT_EQ(testing::readText(ProjectSourceList::damagedCopy(home)), bytes);
        EXPECT_EQ(ProjectSourceList::load(home, FileManager::standard()), seeded);
    }
    // The loop leaves a file behind, which has to go before a missing one can be tested.
    std::filesystem::remove(ProjectSourceList::file(home));
    EXPECT_FALSE(ProjectSourceList::read(home, FileManager::standard()).damaged) << "missing is not damaged";
}

TEST(ProjectSourceList, ASaveFailureGivesTheSystemsReasonAndKeepsTheOldFile)
{
    const auto home = testing::TestHome::path();
    const auto old = listOf({{Kind::camera, "a"}});
    ASSERT_EQ(old.save(home, FileManager::standard()), std::nullopt);
    FakeFileManager files;
    files.fail(FileOperation::write);
    // The sentence joins the file's name with the reason from the failed write. The new list holds
    // camera "b", so reading back "a" shows that the old file was not replaced.
    EXPECT_EQ(listOf({{Kind::camera, "b"}}).save(home, files),
        StoredFile::named(ProjectSourceList::file(home)) + " could not be written: Input/output error.");
    EXPECT_EQ(ProjectSourceList::load(home, FileManager::standard()), old);
}

} // namespace
} // namespace ostrel
