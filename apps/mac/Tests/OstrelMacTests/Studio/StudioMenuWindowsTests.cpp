// The studio controller's window registry, command table and menu snapshot over fakes.
#include "Controllers/StudioMenu.hpp"

#include "Capture/CaptureOverlay.hpp"
#include "Home/HomeFiles.hpp"
#include "Home/LegacyPaths.hpp"
#include "Library/LibraryProjects.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/LibraryView.hpp"
#include "Library/RecoveryOffers.hpp"
#include "Studio/StudioPresetEdit.hpp"
#include "StudioRig.hpp"
#include "TestHome.hpp"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// The paths of the running test's own home.
LegacyPaths paths()
{
    return LegacyPaths {SourceBoard::defaultHome()};
}

TEST(StudioMenuWindowsTests, AttachFocusesTheFirstWindowAndTellsLaterOnesWhatStaysInTheCapture)
{
    testing::StudioRig rig;
    (void)StudioPresetEdit::add(paths(), "Desk", StudioLayout::pip, true, {}, "", {}, {}, std::nullopt,
        FileManager::standard());
    // The preset added above is already in the catalog on disk, and no call on this menu adds it,
    // so finding it in the list later shows that it was read from there.
    StudioMenu menu {rig.services()};
    const auto a = rig.window();
    const auto b = rig.window();
    // This id is noted while no window is attached. The menu has to keep it and hand it to A's
    // preview at attach, or the overlay set checked below would be empty.
    menu.prompter().noteCapture(0x2a00001);
    menu.attach("A", a);
    EXPECT_TRUE(menu.windows().isFocused("A"));
    ASSERT_EQ(menu.presets().presets().size(), 1u) << "the focused window's attach reloads the catalog";
    EXPECT_EQ(menu.presets().presets()[0].name, "Desk");
    EXPECT_EQ(a.preview->currentOverlayWindowIDs(), std::set<std::uint32_t> {0x2a00001});

    // The bubble brings two ids and the prompter one. B attaches after both are known and gets the
    // union: 7, 8 and 0x2a00001.
    menu.bubble().noteBubbleCapture({7, 8}, "live-bubble.X");
    menu.attach("B", b);
    EXPECT_TRUE(menu.windows().isFocused("A")) << "a later window is focused only by focus()";
    EXPECT_EQ(b.preview->currentOverlayWindowIDs(), (std::set<std::uint32_t> {7, 8, 0x2a00001}));

    // The tick counts changes, so comparing it before and after a call shows whether the call did
    // anything.
    const std::int64_t before = menu.tick();
    menu.focus("A");
    EXPECT_EQ(menu.tick(), before) << "focusing the focused window changes nothing";
    menu.focus("B");
    EXPECT_TRUE(menu.windows().isFocused("B"));
    EXPECT_EQ(menu.windows().current()->preview, b.preview);

    // Detaching the focused window hands the focus to the one that remains. After the last detach
    // there is no current window, and the focused section falls back to studio.
    menu.detach("B");
    EXPECT_TRUE(menu.windows().isFocused("A"));
    menu.detach("A");
    EXPECT_FALSE(menu.windows().current());
    EXPECT_EQ(menu.windows().focusedSection(), ShellSection::studio);
}

TEST(StudioMenuWindowsTests, AFocusThatComesBeforeTheAttachIsHonouredAtAttach)
{
    testing::StudioRig rig;
    StudioMenu menu {rig.services()};
    menu.attach("A", rig.window());
    // B is not attached yet, so the focus stays on A, but the request is remembered. The attach
    // below then gives B the focus, which a later window does not get by attaching alone.
    menu.focus("B");
    EXPECT_TRUE(menu.windows().isFocused("A"));
    menu.attach("B", rig.window());
    EXPECT_TRUE(menu.windows().isFocused("B"));
}

TEST(StudioMenuWindowsTests, CommandsActOnTheFocusedWindowAndUnknownIdsDoNothing)
{
    testing::StudioRig rig;
    StudioMenu menu {rig.services()};
    const auto a = rig.window();
    menu.attach("A", a);
    Compositor& compositor = a.preview->compositor();
    // The spy is created after the attach, so signals sent while attaching are not in its count.
    QSignalSpy changed(&menu, &StudioMenu::changed);

    menu.perform("no-such-command", LiveProgram::ExplicitStop::menu);
    EXPECT_EQ(changed.count(), 0);
    // "screen-" has a known prefix with nothing after it. Unlike an id that matches no command,
    // which emits no change at all, it still moves the tick on by one.
    const std::int64_t before = menu.tick();
    menu.perform("screen-", LiveProgram::ExplicitStop::menu);
    EXPECT_EQ(menu.tick(), before + 1);

    // Starting from stretch shows both steps of the command: stretch becomes fit, and a second
    // call turns fit into fill.
    compositor.setFrame({FrameFit::stretch});
    menu.perform("fit", LiveProgram::ExplicitStop::menu);
    EXPECT_EQ(compositor.framePicture().fit, FrameFit::fit);
    menu.perform("fit", LiveProgram::ExplicitStop::menu);
    EXPECT_EQ(compositor.framePicture().fit, FrameFit::fill);

    // Hiding concerns only the bubble and shows up in the snapshot as cameraHidden. The camera's
    // own enabled state is a separate flag, which the next command turns off.
    menu.perform("hide", LiveProgram::ExplicitStop::menu);
    EXPECT_TRUE(compositor.isBubbleHidden());
    EXPECT_TRUE(menu.snapshot().cameraHidden);
    menu.perform("camera-home", LiveProgram::ExplicitStop::menu);
    EXPECT_FALSE(compositor.isCameraEnabled());

    menu.perform("layout-grid", LiveProgram::ExplicitStop::menu);
    EXPECT_EQ(compositor.layout(), StudioLayout::grid);
    // An unknown layout name after the prefix keeps the grid set just before; it does not fall
    // back to a default layout.
    menu.perform("layout-nothing", LiveProgram::ExplicitStop::menu);
    EXPECT_EQ(compositor.layout(), StudioLayout::grid);

    menu.perform("screen-settings", LiveProgram::ExplicitStop::menu);
    EXPECT_EQ(menu.windows().pages().page("A").section, ShellSection::settings);
    menu.perform("screen-live", LiveProgram::ExplicitStop::menu);
    EXPECT_EQ(menu.windows().pages().page("A").section, ShellSection::goLive);
    menu.perform("go-live", LiveProgram::ExplicitStop::menu);
    EXPECT_EQ(menu.windows().pages().page("A").section, ShellSection::goLive) << "not live: the go-live page opens";
}

TEST(StudioMenuWindowsTests, TheDisplaysMenuListsThePickersDisplaysAndPicksOneForTheFocusedWindow)
{
    testing::StudioRig rig;
    // The displays have to be in the fake content before the board's refresh below, which is what
    // brings them into the menu. They lie side by side: the second starts at x 1920, where the
    // first ends.
    rig.content.setScreens({ShareableScreen {1, {0, 0, 1920, 1080}, "Left", "left"},
        ShareableScreen {2, {1920, 0, 1280, 720}, "Right", "right"}});
    StudioMenu menu {rig.services()};
    const auto a = rig.window();
    menu.attach("A", a);
    a.sources->refresh(SourceBoard::defaultHome());
    // Each call takes a new snapshot and keeps only the id and the current flag, so the same
    // helper serves before and after the pick.
    const auto listed = [&] {
        std::vector<std::pair<std::uint32_t, bool>> shown;
        for (const AppMenuDisplay& display : menu.snapshot().displays)
            shown.emplace_back(display.id, display.current);
        return shown;
    };
    // With nothing picked yet, the first display is marked as current.
    EXPECT_EQ(listed(), (std::vector<std::pair<std::uint32_t, bool>> {{1, true}, {2, false}}));

    menu.perform("display-2", LiveProgram::ExplicitStop::menu);
    EXPECT_EQ(a.sources->picture(), CaptureChoice::Picture::display(2));
    EXPECT_EQ(listed(), (std::vector<std::pair<std::uint32_t, bool>> {{1, false}, {2, true}}));
    // These have an empty number, a number with a letter after it and a negative number. After
    // each one the earlier pick of display 2 must still stand.
    for (const char* unknown : {"display-", "display-2x", "display--1"}) {
        menu.perform(unknown, LiveProgram::ExplicitStop::menu);
        EXPECT_EQ(a.sources->picture(), CaptureChoice::Picture::display(2)) << unknown;
    }
}

TEST(StudioMenuWindowsTests, SnapshotWithoutAWindowAndWhileTheHoldingWindowRecords)
{
    testing::StudioRig rig;
    StudioMenu menu {rig.services()};
    // With no window the snapshot is made of defaults. Its section is "quick", whereas the window
    // registry reports studio once its last window is gone, so the two defaults are separate and
    // must not be merged.
    const AppMenuState empty = menu.snapshot();
    EXPECT_EQ(empty.section, "quick");
    EXPECT_FALSE(empty.reviewing || empty.recording || empty.publishing);
    EXPECT_EQ(empty.screenLabel, "Screen");
    EXPECT_EQ(empty.cameraLabel, "Off");
    EXPECT_EQ(empty.layoutID, "pip");
    EXPECT_TRUE(empty.layoutsEnabled);
    EXPECT_EQ(empty.activePresetID, "");

    const auto a = rig.window();
    const auto b = rig.window();
    menu.attach("A", a);
    menu.attach("B", b);
    // A is still the focused window when recording is toggled, so A becomes the holder. Settling
    // before the focus moves lets the recording start while A has it.
    menu.open(ShellSection::studio, "A");
    menu.toggleRecord();
    rig.settle();
    menu.focus("B");
    menu.open(ShellSection::library, "B");
    const AppMenuState state = menu.snapshot();
    EXPECT_EQ(state.section, "library");
    EXPECT_TRUE(state.recording) << "the holding window records";
    EXPECT_TRUE(state.layoutsEnabled) << "the focused window does not";
    const auto groups = AppMenu::groups(state);
    // The label follows the recording flag of the state, not the focused window, so Stop can be
    // reached from B's library page too.
    EXPECT_EQ(groups[2].items[0].label, "Stop");
}

TEST(StudioMenuWindowsTests, PresetsAreNamedCountedAndRefusedWhileRecording)
{
    testing::StudioRig rig;
    StudioMenu menu {rig.services()};
    const auto a = rig.window();
    menu.attach("A", a);
    // Each add takes the next number for its name, from Preset 1 to Preset 5, and makes the new
    // preset the active one. After the loop the last in the list is therefore active.
    for (int made = 1; made <= 5; ++made) {
        menu.presets().addPreset();
        EXPECT_EQ(menu.presets().presetMessage(), "Saved Preset " + std::to_string(made));
    }
    EXPECT_EQ(a.sources->activePresetID(), menu.presets().presets().back().id);
    // The refused sixth add leaves five presets but still raises the board's revision by one, so a
    // raised revision does not prove that the list has changed.
    const std::int64_t revision = a.sources->presetRevision();
    menu.presets().addPreset();
    EXPECT_EQ(menu.presets().presetMessage(), "Five presets is the limit.");
    EXPECT_EQ(menu.presets().presets().size(), 5u);
    EXPECT_EQ(a.sources->presetRevision(), revision + 1);

    // Both the name and the id are given with blanks around them. They are trimmed before use: the
    // preset is found, and the stored name is "Talk".
    menu.presets().renamePreset("  Talk  ", "  " + menu.presets().presets()[0].id + " ");
    EXPECT_EQ(menu.presets().presetMessage(), "Renamed Talk");
    EXPECT_EQ(menu.presets().presets()[0].name, "Talk");
    // An id made only of blanks is empty once trimmed. The call then does nothing, not even to the
    // message, which still tells of the rename before it.
    menu.presets().renamePreset("Nothing", "   ");
    EXPECT_EQ(menu.presets().presetMessage(), "Renamed Talk");

    menu.presets().loadPreset("no-such-preset");
    EXPECT_EQ(menu.presets().presetMessage(), "that preset is not in the list");
    (void)a.preview->compositor().claimEmptyRecording(testing::TestHome::path() / "take.mp4", RecordCodec::h264);
    // The claim on the compositor is enough to refuse the load, although no frame was recorded.
    // The same id loads further down, once the recording is stopped.
    menu.presets().loadPreset(menu.presets().presets()[0].id);
    EXPECT_EQ(menu.presets().presetMessage(), "Stop the recording before loading a preset.");
    (void)a.preview->compositor().stopRecording();

    menu.presets().loadPreset(menu.presets().presets()[0].id);
    // A load that succeeds clears the message, so the refusal above does not linger.
    EXPECT_EQ(menu.presets().presetMessage(), "");
    EXPECT_EQ(a.sources->activePresetID(), menu.presets().presets()[0].id);
    // Deleting takes no id and acts on the active preset, here the one just loaded. It leaves none
    // active, which is why the update after it asks for a choice.
    menu.presets().deletePreset();
    EXPECT_EQ(menu.presets().presetMessage(), "Deleted Talk");
    EXPECT_EQ(a.sources->activePresetID(), "");
    menu.presets().updatePreset();
    EXPECT_EQ(menu.presets().presetMessage(), "Choose a preset to update.");
}

// The disk as it is, until the device choice can no longer be reached (a folder that turned
// unreadable): looking it up then fails as the file system does.
class LostDeviceChoice final : public FileManager {
public:
    // Starts as false so that the board can be built and its window attached normally; the test
    // switches it on just before the load that has to fail.
    bool lost = false;

    [[nodiscard]] bool exists(const std::filesystem::path& path) const override
    {
        // Only the file name is compared, so the catalog and all other paths are still looked up
        // as usual. The error code matters as well: its text ends the message that the test
        // expects.
        if (lost && path.filename() == HomeFiles::deviceChoice)
            throw std::filesystem::filesystem_error("cannot reach the device choice", path,
                std::make_error_code(std::errc::permission_denied));
        return FileManager::exists(path);
    }
};

TEST(StudioMenuWindowsTests, APresetLoadThatFailsAfterActivatingKeepsTheMenuOnTheCatalog)
{
    testing::StudioRig rig;
    StudioMenu menu {rig.services()};
    LostDeviceChoice files;
    auto a = rig.window();
    // The rig's own board is replaced before the attach, so the menu works with the one that looks
    // files up through the failing manager. That board must see the same object, because the flag
    // changes after it is built.
    a.sources = std::make_shared<SourceBoard>(rig.content, rig.devices, files);
    // Presets that name a camera, so loading one stores the device choice.
    for (const char* name : {"Desk", "Slides"})
        (void)StudioPresetEdit::add(paths(), name, StudioLayout::pip, true, {}, "camera-1", {}, {}, std::nullopt,
            FileManager::standard());
    menu.attach("A", a);
    ASSERT_EQ(menu.presets().presets().size(), 2u);
    const std::string first = menu.presets().presets()[0].id;
    // Renamed meanwhile from elsewhere: only the catalog knows the new name.
    (void)StudioPresetEdit::rename(paths(), first, "Talk", FileManager::standard());

    // The load first makes the preset active in the catalog and only then stores its camera as the
    // device choice. Failing at the second step leaves the catalog changed, so menu and window
    // have to follow the catalog although an error is shown.
    files.lost = true;
    menu.presets().loadPreset(first);
    // The message is put together from the file's name, its folder and the system's text for the
    // error code.
    EXPECT_EQ(menu.presets().presetMessage(),
        "device-choice.json in " + paths().dotOstrel().string() + " could not be used: Permission denied.");
    EXPECT_EQ(StudioPresetEdit::load(paths(), FileManager::standard()).activeID, first) << "activated";
    ASSERT_EQ(menu.presets().presets().size(), 2u);
    EXPECT_EQ(menu.presets().presets()[0].name, "Talk") << "the menu lists what the catalog holds";
    EXPECT_EQ(a.sources->activePresetID(), first) << "the window shows the preset the catalog made active";
    EXPECT_EQ(menu.snapshot().activePresetID, first);
}

TEST(StudioMenuWindowsTests, PrompterPausesThroughTheCatalogUntilLoadedThenThroughItsAnchor)
{
    testing::StudioRig rig;
    StudioMenu menu {rig.services()};
    // Saving needs a loaded prompter. Before that it returns false and leaves the reason in the
    // note.
    EXPECT_FALSE(menu.prompter().save(PrompterScript::standard));
    EXPECT_EQ(menu.prompter().note(), "the prompter has not loaded");

    // The catalog holds no project yet, so there is nothing to pause: the note says so and the
    // paused state does not change.
    menu.prompter().pause();
    EXPECT_EQ(menu.prompter().note(), "that project is not in the list");
    EXPECT_FALSE(menu.prompter().paused());

    (void)LibraryDesk::noteProject(paths(), "talk", "Talk", FileManager::standard());
    // With a project in the catalog the same call works without opening the prompter, and it
    // clears the earlier note. Pausing is a toggle, so the second call resumes.
    menu.prompter().pause();
    EXPECT_TRUE(menu.prompter().paused());
    EXPECT_EQ(menu.prompter().note(), "");
    menu.prompter().pause();
    EXPECT_FALSE(menu.prompter().paused());

    menu.prompter().open();
    EXPECT_TRUE(menu.prompter().isOpen());
    ASSERT_TRUE(menu.prompter().anchor());
    menu.prompter().pause();
    EXPECT_TRUE(menu.prompter().paused());
    // Read back from disk, because the pause through the anchor has to reach the catalog and not
    // only the menu's own state.
    EXPECT_TRUE(LibraryDesk::load(paths(), FileManager::standard()).prompter.paused);
    menu.prompter().setOpen(false);
    EXPECT_FALSE(menu.prompter().anchor()) << "a closed prompter forgets its anchor";
}

TEST(StudioMenuWindowsTests, AStaleRecoveryOfferIsClearedWithoutAMessage)
{
    testing::StudioRig rig;
    StudioMenu menu {rig.services()};
    menu.attach("A", rig.window());
    // This file is never created, which is what makes the offer stale.
    const std::filesystem::path movie = testing::TestHome::path() / "gone.mp4";
    menu.recovery().note("recording", movie.string());
    ASSERT_EQ(menu.recovery().bannerOffers().size(), 1u);
    const std::string id = menu.recovery().offers()[0].id;

    menu.recovery().open(id, "A");
    EXPECT_EQ(menu.recovery().message(), "");
    EXPECT_TRUE(menu.recovery().offers().empty()) << "accepted: it leaves the list";
    EXPECT_EQ(menu.windows().pages().page("A").section, ShellSection::quick) << "no file, so nothing opens";

    // The id was kept from before the offer left the list, so this is the case of a second click
    // on an offer already handled.
    menu.recovery().open(id, "A");
    EXPECT_EQ(menu.recovery().message(), "") << "an offer that is gone is cleared silently";

    menu.recovery().note("edit", movie.string());
    // The banner leaves out an offer whose path is the movie under review, but the full list still
    // holds it. That is why the dismiss below can take its id from offers().
    menu.captures().setCapture(CapturePhases::Review {movie});
    EXPECT_TRUE(menu.recovery().bannerOffers().empty()) << "the take under review is not offered";
    menu.recovery().dismiss(menu.recovery().offers()[0].id);
    EXPECT_TRUE(menu.recovery().offers().empty());
}

TEST(StudioMenuWindowsTests, TheStartsSalvageHoldsTheOffersBackAndSaysWhichPartItKept)
{
    testing::StudioRig rig;
    const std::filesystem::path movie
        = paths().recordingFolder(std::nullopt) / "takes/2026/03/02/take-2026-03-02-1130/take-2026-03-02-1130.mp4";
    // The suffix is added to the whole name, giving "take-2026-03-02-1130.mp4.part". Replacing the
    // extension would lose the ".mp4". Only this part is written; the movie itself does not exist.
    const std::filesystem::path part = movie.string() + ".part";
    testing::writeText(part, "not a movie");
    (void)LibraryDesk::noteRecovery(paths(), "recording", movie.string(), FileManager::standard());
    // The offer was put in the catalog before this menu was made, as if an earlier run had left
    // it.
    StudioMenu menu {rig.services()};
    menu.attach("A", rig.window());
    menu.recovery().salvageLeftTakes();
    EXPECT_TRUE(menu.recovery().bannerOffers().empty()) << "no offer before its movie is finished";

    // Once the waiting work has run, the offer returns even though the salvage failed, and it
    // still names the movie and not the part.
    rig.settle();
    ASSERT_EQ(menu.recovery().bannerOffers().size(), 1u);
    EXPECT_EQ(menu.recovery().bannerOffers()[0].path, movie.string());
    // Only the beginning and the end are compared, since the reason between them depends on what
    // the movie reader reports.
    EXPECT_TRUE(menu.recovery().message().starts_with("take-2026-03-02-1130.mp4 could not be recovered: "))
        << menu.recovery().message();
    EXPECT_TRUE(menu.recovery().message().ends_with(". Its unfinished file take-2026-03-02-1130.mp4.part was kept."));
    EXPECT_EQ(testing::readText(part), "not a movie");
}

} // namespace
} // namespace ostrel
