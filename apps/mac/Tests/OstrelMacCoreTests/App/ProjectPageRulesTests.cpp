// The project page's rules over resolved sources and the stored list in the test's home: the
// lock, the counts and tags, the add and change menus at the limits, the preview identity, and the
// seeding load, which seeds a damaged list afresh and keeps its bytes beside it.
#include "App/ProjectPageRules.hpp"

#include "Support/FakeFileManager.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using Feed = ResolvedSource::Feed;
namespace fs = std::filesystem;

// The id names the entry in a list, while kind and device together say what it captures; several
// tests vary one and hold the others.
ProjectSourcePick pick(std::string id, ProjectSourceKind kind, std::string device, std::string label = "Source")
{
    return {std::move(id), kind, std::move(device), std::move(label)};
}

// Without a feed the source counts as an extra one, neither missing nor taken from the studio.
ResolvedSource resolved(ProjectSourcePick source, Feed feed = Feed::extra())
{
    return {std::move(source), std::move(feed)};
}

// The stored list, its damaged copy and the direct reads in the tests must all use this one
// folder, or a check would look at a different file than the rules wrote.
fs::path home()
{
    return testing::TestHome::path();
}

// The one studio source that the loading tests seed from, so a freshly seeded list has exactly one
// pick.
ProjectStudioSource studioCamera()
{
    return {ProjectStudioRole::camera, pick("camera-cam1", ProjectSourceKind::camera, "cam1", "Front camera")};
}

// The lock and the refresh interval are separate answers. A project that is starting and an idle
// phase with the recorder still finishing are both locked yet keep the slow 3000 ms, and only the
// running project recording refreshes each 500 ms. Counting down does not lock yet, and a quick
// recording never locks the project's sources.
TEST(ProjectPageRules, LocksFromAProjectStartUntilTheRecorderHasFinished)
{
    const struct {
        const char* label;
        CapturePhase phase;
        bool finishing;
        bool locked;
        std::chrono::milliseconds interval;
    } cases[] = {
        {"project starting", CapturePhases::Starting {CaptureKind::project, "A", 1}, false, true, 3000ms},
        {"project recording", CapturePhases::Recording {CaptureKind::project, "s.mp4"}, false, true, 500ms},
        {"project counting", CapturePhases::Counting {CaptureKind::project, 2, 1}, false, false, 3000ms},
        {"quick recording", CapturePhases::Recording {CaptureKind::quick, "q.mp4"}, false, false, 3000ms},
        {"idle while writing", CapturePhases::Idle {}, true, true, 3000ms},
        {"review", CapturePhases::Review {"q.mp4"}, false, false, 3000ms},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        EXPECT_EQ(ProjectPageRules::sourcesLocked(item.phase, item.finishing), item.locked);
        EXPECT_EQ(ProjectPageRules::refreshInterval(item.phase), item.interval);
    }
}

TEST(ProjectPageRules, NumbersEachClassApartAndCountsOnlyConnectedSources)
{
    // The microphone comes first and the second display is missing, so the split has to sort by
    // kind while keeping list order inside each class: video is d1, d2, c1 and audio is m1, s1.
    const std::vector<ResolvedSource> sources {
        resolved(pick("m1", ProjectSourceKind::microphone, "mic1")),
        resolved(pick("d1", ProjectSourceKind::display, "1")),
        resolved(pick("d2", ProjectSourceKind::display, "2"), Feed::missing("Not connected")),
        resolved(pick("c1", ProjectSourceKind::camera, "cam1"), Feed::studio(ProjectStudioRole::camera)),
        resolved(pick("s1", ProjectSourceKind::systemAudio, "system")),
    };
    const auto tracks = ProjectPageRules::tracks(sources);
    ASSERT_EQ(tracks.video.size(), 3u);
    ASSERT_EQ(tracks.audio.size(), 2u);
    EXPECT_EQ(tracks.video[0].id(), "d1");
    EXPECT_EQ(ProjectPageRules::trackTag(tracks.video[0], 1), "V1");
    EXPECT_EQ(ProjectPageRules::trackTag(tracks.audio[0], 1), "A1") << "the microphone listed first is still A1";
    // The missing display keeps its place among the three video tracks but is left out of the
    // count, which gives 2 and not 3.
    EXPECT_EQ(ProjectPageRules::trackCounts(tracks), "2 video · 2 audio");
    EXPECT_EQ(ProjectPageRules::trackDetail(tracks.video[1]), "Not connected");
    EXPECT_EQ(ProjectPageRules::trackDetail(tracks.audio[1]), "System audio");
    EXPECT_EQ(ProjectPageRules::trackCounts(ProjectPageRules::tracks({})), "0 video · 0 audio");
}

// A source shows the studio picture when it is a display, has the device of the studio's picture
// source and is not missing. The window case carries the same device "1" on purpose, so a
// comparison of the device alone would fail here.
TEST(ProjectPageRules, ShowsTheStudioPictureOnlyForTheScreenItCaptures)
{
    const std::vector<ProjectStudioSource> studio {
        {ProjectStudioRole::picture, pick("display-1", ProjectSourceKind::display, "1")}, studioCamera()};
    EXPECT_TRUE(ProjectPageRules::showsStudioPicture(resolved(pick("a", ProjectSourceKind::display, "1")), studio));
    EXPECT_FALSE(ProjectPageRules::showsStudioPicture(resolved(pick("b", ProjectSourceKind::display, "2")), studio));
    EXPECT_FALSE(ProjectPageRules::showsStudioPicture(resolved(pick("c", ProjectSourceKind::window, "1")), studio));
    EXPECT_FALSE(ProjectPageRules::showsStudioPicture(
        resolved(pick("d", ProjectSourceKind::display, "1"), Feed::missing("Not connected")), studio));
    EXPECT_FALSE(ProjectPageRules::showsStudioPicture(
        resolved(pick("e", ProjectSourceKind::camera, "cam1"), Feed::studio(ProjectStudioRole::camera)), studio))
        << "a camera is not the program picture";
}

// Equal input must give an equal key, and changing either flag, the device or the feed must give
// another one. The pick id stays "a" throughout, so a key built from ids alone would miss the
// later changes.
TEST(ProjectPageRules, ThePreviewKeyChangesWithKeyLockDeviceAndFeed)
{
    const std::vector<ResolvedSource> base {resolved(pick("a", ProjectSourceKind::display, "1"))};
    const std::string key = ProjectPageRules::previewKey(true, false, base);
    EXPECT_EQ(ProjectPageRules::previewKey(true, false, base), key);
    EXPECT_NE(ProjectPageRules::previewKey(false, false, base), key);
    EXPECT_NE(ProjectPageRules::previewKey(true, true, base), key);
    EXPECT_NE(ProjectPageRules::previewKey(true, false, {resolved(pick("a", ProjectSourceKind::display, "2"))}), key);
    EXPECT_NE(ProjectPageRules::previewKey(true, false,
                  {resolved(pick("a", ProjectSourceKind::display, "1"), Feed::missing("Not connected"))}),
        key);
    EXPECT_NE(ProjectPageRules::previewKey(true, false,
                  {resolved(pick("a", ProjectSourceKind::display, "1"), Feed::studio(ProjectStudioRole::picture))}),
        key);
}

// A peak above full scale is held at 1, so 1.7 fills the bar and no more, and a value that is not
// a number reads as an empty bar. The half is exact in both float and double, which lets it be
// compared without a tolerance.
TEST(ProjectPageRules, FillsTheLevelBarFromThePeak)
{
    EXPECT_DOUBLE_EQ(ProjectPageRules::levelFraction(0.5f), 0.5);
    EXPECT_DOUBLE_EQ(ProjectPageRules::levelFraction(1.7f), 1.0);
    EXPECT_DOUBLE_EQ(ProjectPageRules::levelFraction(std::nanf("")), 0.0);
}

// Seven displays are one more than the six video sources a session may hold, so a test can fill
// the limit and still have a screen left to offer. No window is listed, which leaves that section
// of the add menu empty.
std::vector<ProjectSourcePick> available()
{
    std::vector<ProjectSourcePick> picks;
    for (int display = 1; display <= 7; ++display) {
        const std::string number = std::to_string(display);
        picks.push_back(pick(std::string("display-").append(number), ProjectSourceKind::display, number,
            std::string("Display ").append(number)));
    }
    picks.push_back(pick("camera-cam1", ProjectSourceKind::camera, "cam1", "Front camera"));
    picks.push_back(pick("microphone-mic1", ProjectSourceKind::microphone, "mic1", "USB mic"));
    picks.push_back(pick("system-audio", ProjectSourceKind::systemAudio, "system", "System audio"));
    return picks;
}

TEST(ProjectPageRules, TheAddMenuLeavesOutListedDevicesAndRefusesPastTheLimit)
{
    ProjectSourceList list;
    // A successful add answers with no refusal, hence the false. Six displays use up the video
    // limit.
    for (int display = 1; display <= 6; ++display)
        ASSERT_FALSE(list.add(ProjectSourceKind::display, std::to_string(display), "Display"));
    const auto sections = ProjectPageRules::addMenu(list, available());
    ASSERT_EQ(sections.size(), 5u);
    EXPECT_EQ(sections[0].header, "Camera");
    ASSERT_EQ(sections[0].choices.size(), 1u);
    // The refused choice stays in the menu with the reason joined to its title, so the user sees
    // why it cannot be picked.
    EXPECT_EQ(sections[0].choices[0].title, "Front camera · Limit is 6 video sources");
    EXPECT_TRUE(sections[0].choices[0].refusal);
    EXPECT_EQ(sections[1].header, "Microphone");
    EXPECT_EQ(sections[1].choices.at(0).title, "USB mic") << "audio stays open when video is full";
    EXPECT_FALSE(sections[1].choices.at(0).refusal);
    EXPECT_EQ(sections[2].header, "Screen");
    ASSERT_EQ(sections[2].choices.size(), 1u) << "displays 1 to 6 are in the session";
    EXPECT_EQ(sections[2].choices[0].candidate.deviceID, "7");
    // The section for windows is still present without a choice and carries its own text, so
    // positions in the menu do not shift with what is connected.
    EXPECT_TRUE(sections[3].choices.empty());
    EXPECT_EQ(sections[3].emptyText, "No available window sources");
    EXPECT_EQ(sections[4].emptyText, "No available system audio sources");
}

// The change menu keeps to the kind of the source being changed and, unlike the add menu, still
// lists devices already in the session. Of the seven displays the first is current, the second is
// refused as in use, and the seventh is open because a swap leaves the number of sources at six.
TEST(ProjectPageRules, TheChangeMenuMarksTheCurrentDeviceAndRefusesOneInUse)
{
    ProjectSourceList list;
    for (int display = 1; display <= 6; ++display)
        ASSERT_FALSE(list.add(ProjectSourceKind::display, std::to_string(display), "Display"));
    const ResolvedSource first = resolved(list.picks[0]);
    const auto choices = ProjectPageRules::changeMenu(first, list, available());
    ASSERT_EQ(choices.size(), 7u) << "screens only";
    EXPECT_TRUE(choices[0].current);
    EXPECT_FALSE(choices[0].refusal) << "its own device is not refused";
    EXPECT_FALSE(choices[1].current);
    EXPECT_EQ(choices[1].refusal, "That source is already in the session.");
    EXPECT_FALSE(choices[6].refusal) << "a replacement at the limit is allowed";
}

TEST(ProjectPageRules, LoadingSeedsANewListOnceAndSavesIt)
{
    FakeFileManager files;
    const auto first = ProjectPageRules::loadSources(home(), files, {studioCamera()});
    ASSERT_EQ(first.list.picks.size(), 1u);
    EXPECT_TRUE(first.list.seeded);
    EXPECT_EQ(first.note, "");
    // No studio source is passed this time, so an equal list can only come from what the first
    // load stored.
    const auto again = ProjectPageRules::loadSources(home(), files, {});
    EXPECT_EQ(again.list, first.list) << "a seeded list loads as stored";
    EXPECT_FALSE(again.note);
}

TEST(ProjectPageRules, ASeedThatCannotBeSavedSaysWhyAndIsTriedAgain)
{
    FakeFileManager files;
    // The injected failure is used up by one write, which is why the second load below can succeed
    // with the same file manager.
    files.fail(FileOperation::write, "project-sources");
    const auto failed = ProjectPageRules::loadSources(home(), files, {studioCamera()});
    ASSERT_TRUE(failed.note);
    EXPECT_NE(*failed.note, "");
    // A failed seed must leave no file behind, since a stored list would be taken as already
    // seeded and the next load would not try again.
    EXPECT_FALSE(fs::exists(ProjectSourceList::file(home())));
    EXPECT_EQ(ProjectPageRules::loadSources(home(), files, {studioCamera()}).note, "");
    EXPECT_TRUE(ProjectSourceList::load(home(), files).seeded);
}

TEST(ProjectPageRules, ADamagedListIsSeededAndSavedOverWithItsBytesKeptBeside)
{
    FakeFileManager files;
    // This is well-formed JSON, but its pick has no device and no label, and that alone makes the
    // list count as damaged.
    const std::string damaged = R"({"picks": [{"id": "a", "kind": "display"}], "seeded": true})";
    testing::writeText(ProjectSourceList::file(home()), damaged);

    const auto loaded = ProjectPageRules::loadSources(home(), files, {studioCamera()});
    EXPECT_EQ(loaded.list.picks.size(), 1u) << "seeded from the studio";
    EXPECT_EQ(loaded.note, "");
    // Reading the file again shows that the seeded list replaced the damaged one on disk and was
    // not just returned.
    EXPECT_EQ(ProjectSourceList::load(home(), files), loaded.list);
    EXPECT_EQ(testing::readText(ProjectSourceList::damagedCopy(home())), damaged);

    // After the recovery the list takes edits as usual: the seeded camera and the new microphone
    // make two picks.
    const auto edited = ProjectPageRules::editSources(loaded.list, home(), files,
        [](ProjectSourceList& list) { return list.add(ProjectSourceKind::microphone, "mic1", "USB mic"); });
    ASSERT_TRUE(edited.list);
    EXPECT_EQ(edited.note, "");
    EXPECT_EQ(ProjectSourceList::load(home(), files).picks.size(), 2u);
}

// Seeding writes over the damaged list only once its bytes are kept elsewhere. When the copy
// fails, the load has to give up the save and say so, or the only copy of the user's list would be
// lost.
TEST(ProjectPageRules, ADamagedListWhoseCopyCannotBeKeptIsLeftAsItIs)
{
    FakeFileManager files;
    files.fail(FileOperation::copy);
    const std::string damaged = "{\"picks\": [";
    testing::writeText(ProjectSourceList::file(home()), damaged);
    const auto loaded = ProjectPageRules::loadSources(home(), files, {studioCamera()});
    ASSERT_TRUE(loaded.note);
    EXPECT_NE(*loaded.note, "");
    EXPECT_EQ(testing::readText(ProjectSourceList::file(home())), damaged);
}

// An edit is applied to the list read from disk, not to the one the page shows, so a page that is
// behind cannot drop stored sources. It answers with a new list only when the change was both
// accepted and saved; otherwise it gives a note and no list.
TEST(ProjectPageRules, AnEditWorksOnTheStoredListAndKeepsTheShownOneOnRefusal)
{
    FakeFileManager files;
    ProjectSourceList stored;
    ASSERT_FALSE(stored.add(ProjectSourceKind::camera, "cam1", "Front camera"));
    ASSERT_FALSE(stored.save(home(), files));

    const ProjectSourceList shown; // the page has not seen the stored list yet
    // The shown list is empty and would accept this camera, so the refusal proves that the stored
    // list was asked.
    const auto refused = ProjectPageRules::editSources(shown, home(), files,
        [](ProjectSourceList& list) { return list.add(ProjectSourceKind::camera, "cam1", "Front camera"); });
    EXPECT_FALSE(refused.list);
    EXPECT_EQ(refused.note, "That source is already in the session.");

    const auto added = ProjectPageRules::editSources(shown, home(), files,
        [](ProjectSourceList& list) { return list.add(ProjectSourceKind::microphone, "mic1", "USB mic"); });
    ASSERT_TRUE(added.list);
    EXPECT_EQ(added.note, "");
    // One pick is the stored camera, the other the new microphone. Starting from the shown list
    // would have given one.
    EXPECT_EQ(added.list->picks.size(), 2u);
    EXPECT_EQ(ProjectSourceList::load(home(), files), *added.list);

    files.fail(FileOperation::write, "project-sources");
    // The edit itself raises no objection, so it is the failing write that withholds the list. The
    // removal must not reach the disk, where both picks are still expected.
    const auto unsaved = ProjectPageRules::editSources(*added.list, home(), files, [&](ProjectSourceList& list) {
        list.remove(added.list->picks[0].id);
        return std::optional<std::string>();
    });
    EXPECT_FALSE(unsaved.list);
    EXPECT_NE(unsaved.note, "");
    EXPECT_EQ(ProjectSourceList::load(home(), files), *added.list);
}

} // namespace
} // namespace ostrel
