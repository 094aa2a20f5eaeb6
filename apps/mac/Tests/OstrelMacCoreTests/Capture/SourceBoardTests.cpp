/*
 * Runs SourceBoard against fake screen content and fake capture devices, with its settings kept
 * under a test home folder. SetUp fills the fakes, refresh(home) turns them and the saved files
 * into sorted lists, and the tests then read the board's getters. Edits such as renames, pins,
 * casts and smart screens take the same home. Several tests therefore load the matching store
 * again, or start a second board, to prove that disk and memory agree. Failed edits are checked
 * from both sides: a message appears, and the earlier value or file stays as it was.
 */
#include "Capture/DeviceChoiceStore.hpp"
#include "Capture/SourceBoard.hpp"
#include "Capture/SourcePinStore.hpp"
#include "Studio/NameBook.hpp"

#include "Home/LegacyPaths.hpp"
#include "Library/LibraryDesk.hpp"
#include "OstrelCameraKit/CameraDefinition.hpp"
#include "Platform/CaptureDevices/FakeCaptureDevices.hpp"
#include "Platform/ShareableContent/FakeShareableContent.hpp"
#include "Studio/LiveBubbleStore.hpp"
#include "Studio/StudioPresetEdit.hpp"
#include "Support/FileManager.hpp"
#include "Support/FileStamp.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/inotify.h>
#include <unistd.h>

namespace ostrel {
namespace {

using testing::TestHome;

// The default 800 by 600 is large enough to escape the size rule for utility windows, so a test
// passes its own size, such as 300 by 30, when it wants the window dropped.
ShareableWindow window(std::uint32_t id, std::optional<std::string> title, std::optional<ShareableApplication> app,
    double width = 800, double height = 600)
{
    return {id, std::move(title), std::move(app), {0, 0, width, height}};
}

// The fakes are declared before the board because members are built in that order and the board's
// constructor takes them. SetUp fills them after the board exists, so the lists have to be fetched
// with refresh before a test reads them.
class SourceBoardTest : public ::testing::Test {
protected:
    FakeShareableContent content;
    FakeCaptureDevices devices;
    SourceBoard board {content, devices, FileManager::standard()};
    std::filesystem::path home = TestHome::path();

    // Process 42 is also what SetUp reports as the running process, which makes window 6 one of
    // the app's own.
    const ShareableApplication self {42, "OstrelMac", "/opt/ostrel/OstrelMac"};
    const ShareableApplication code {100, "Code", "/usr/bin/code"};
    const ShareableApplication dock {101, "Dock", ""};
    // A second process with the same name padded by spaces. It must fold into "Code" in apps() yet
    // still count separately in runningApps().
    const ShareableApplication codeAgain {102, " Code ", "/usr/bin/code"};

    void SetUp() override
    {
        content.setSelfProcessID(42);
        // The screens arrive out of order and with fractional sizes: 1280.4 becomes 1280 and
        // 1080.5 becomes 1081. Screen 10 has an empty key, so it is listed under "display:10", and
        // the NaN width keeps screen 12 out of the list.
        content.setScreens({{11, {1920, 0, 1280.4, 1024}, "HDMI-1", "edid-AB"}, {10, {0, 0, 1920, 1080.5}, "eDP-1", ""},
            {12, {0, 0, std::nan(""), 10}, "broken", ""}});
        // Windows 2, 3 and 5 must be dropped: one belongs to the Dock, one is a 300 by 30 strip,
        // and one has neither an app nor a visible title. Window 4 has no app but stays because
        // its title can serve as a label.
        content.setSnapshot({{window(1, "notes.txt", code), window(2, "Dock", dock), window(3, "menu", code, 300, 30),
                                 window(4, "Untitled", std::nullopt), window(5, " ", std::nullopt),
                                 window(6, "Studio", self), window(7, "b.txt", codeAgain)},
            {self, code, dock, codeAgain}, {1, 2, 3, 4, 5, 6, 7}});
        // Covers four rules for devices: the app's own camera is left out, the first entry wins
        // when an id repeats, names are trimmed, and an entry without an id is skipped.
        devices.setDevices(CaptureMedia::video, {{"usb-cam-b", "Zebra Cam"}, {std::string(CameraDefinition::deviceID), "Ostrel Camera"},
                                                    {"usb-cam-a", " Alpha Cam "}, {"usb-cam-a", "Alpha again"}, {"", "no id"}});
        // A blank name must still give the user something to pick, so this microphone is listed as
        // "Device".
        devices.setDevices(CaptureMedia::audio, {{"mic-1", "   "}});
        devices.setDefault(CaptureMedia::video, "usb-cam-a");
    }

    std::vector<std::uint32_t> windowIDs() const
    {
        std::vector<std::uint32_t> ids;
        for (const ListedWindow& each : board.windows())
            ids.push_back(each.windowID);
        return ids;
    }
};

TEST_F(SourceBoardTest, RefreshListsSortedSourcesWithoutUtilityWindowsOrTheOwnCamera)
{
    board.refresh(home);

    ASSERT_EQ(board.displays().size(), 2u);
    // Display 10 comes first because its x is 0 and that of display 11 is 1920, although SetUp
    // supplied them the other way round.
    EXPECT_EQ(board.displays()[0], (ListedDisplay {10, 0, 0, 1920, 1081, "eDP-1", "display:10"}));
    EXPECT_EQ(board.displays()[1], (ListedDisplay {11, 1920, 0, 1280, 1024, "HDMI-1", "edid-AB"}));

    // Windows sort by app and then title: Code with b.txt (7), Code with notes.txt (1), OstrelMac
    // (6), and last Untitled (4), which has no app.
    EXPECT_EQ(windowIDs(), (std::vector<std::uint32_t> {7, 1, 6, 4}));
    EXPECT_EQ(board.windows()[3].label(), "Untitled");
    // The app list is narrower than the running apps below: it leaves out the Dock and OstrelMac
    // itself, while runningApps() keeps all four processes.
    EXPECT_EQ(board.apps(), (std::vector<std::string> {"Code"}));
    EXPECT_EQ(board.runningApps().size(), 4u);
    EXPECT_EQ(board.runningApps()[0], (RunningApp {42, "OstrelMac"}));

    EXPECT_EQ(board.cameras(), (std::vector<ListedDevice> {{"usb-cam-a", "Alpha Cam"}, {"usb-cam-b", "Zebra Cam"}}));
    EXPECT_EQ(board.microphones(), (std::vector<ListedDevice> {{"mic-1", "Device"}}));
    EXPECT_EQ(board.screenStatus(), "");
}

TEST_F(SourceBoardTest, UnchangedRefreshChangesNothing)
{
    board.refresh(home);
    // The count is taken after the first refresh, which may change it by filling the empty lists.
    // A second refresh over the same content has to compare equal and leave it alone, so that a
    // changed count means changed data.
    const std::uint64_t changes = board.changeCount();
    board.refresh(home);
    EXPECT_EQ(board.changeCount(), changes);
}

TEST_F(SourceBoardTest, WindowsUnavailableEmptyTheWindowListsButKeepDisplays)
{
    // Displays are supplied apart from the window snapshot, so losing the right to list windows
    // must not empty them too.
    content.setCanListWindows(false);
    board.refresh(home);
    EXPECT_TRUE(board.windows().empty());
    EXPECT_TRUE(board.apps().empty());
    EXPECT_EQ(board.screenStatus(),
        "Screen Recording is off for OstrelMac. The preview stays empty until macOS allows this app.");
    EXPECT_EQ(board.displays().size(), 2u);

    content.setCanListWindows(true);
    // Permission is back but the snapshot itself fails. The status then carries the reason given
    // by the source instead of the permission text.
    content.failSnapshots("The X server could not be reached.");
    board.refresh(home);
    EXPECT_EQ(board.screenStatus(), "Windows are unavailable. The X server could not be reached.");

    // An old error must not stick: the next good refresh clears the status and fills the lists
    // again.
    content.failSnapshots(std::nullopt);
    board.refresh(home);
    EXPECT_EQ(board.screenStatus(), "");
    EXPECT_FALSE(board.windows().empty());
}

TEST_F(SourceBoardTest, ClosedWindowsLoseTheirNamesAndPinsBecauseXReusesWindowIds)
{
    auto& files = FileManager::standard();
    const auto namesFile = home / ".ostrel" / "window-names.json";
    // Window 1 is in the snapshot and window 99 is not. A name left behind for 99 would attach
    // itself to whatever window gets that id next.
    ASSERT_EQ(NameBook::save("1", "My notes", namesFile, files), std::nullopt);
    ASSERT_EQ(NameBook::save("99", "Closed long ago", namesFile, files), std::nullopt);
    ASSERT_TRUE(std::holds_alternative<bool>(SourcePinStore::set(true, "window", 99, home, files)));
    // No display 99 is attached either, but its pin has to survive the refresh. The pruning
    // applies to windows, while an unplugged display can come back.
    ASSERT_TRUE(std::holds_alternative<bool>(SourcePinStore::set(true, "display", 99, home, files)));

    board.refresh(home);

    EXPECT_EQ(board.windowAliases(), (std::map<std::string, std::string> {{"1", "My notes"}}));
    // The pruned names are written back to the file as well, so a later load does not revive the
    // name of window 99.
    EXPECT_EQ(NameBook::names(namesFile, files), board.windowAliases());
    EXPECT_EQ(board.pins(), (std::vector<std::string> {"display:99"}));

    // A failed snapshot lists no windows, which looks the same as all of them being closed.
    // Pruning on it would wipe every saved name, so the name of window 1 must remain.
    content.failSnapshots("gone");
    board.refresh(home);
    EXPECT_EQ(board.windowAliases(), (std::map<std::string, std::string> {{"1", "My notes"}}));
}

TEST_F(SourceBoardTest, OrderedWindowsFilterByQueryAndAliasThenPutPinsFirst)
{
    board.refresh(home);
    // Index 3 is window 4, "Untitled". Its alias gives the searches below a match that the system
    // title lacks.
    board.renameWindow(board.windows()[3], "code review", home);
    ASSERT_EQ(board.renameMessage(), "");
    board.togglePin("window", 6, home);
    ASSERT_EQ(board.pinMessage(), "");

    std::vector<std::uint32_t> ordered;
    for (const ListedWindow& each : board.orderedWindows())
        ordered.push_back(each.windowID);
    // The pinned window 6 moves to the front and the others keep their order from windows(): 7, 1,
    // 4.
    EXPECT_EQ(ordered, (std::vector<std::uint32_t> {6, 7, 1, 4}));
    EXPECT_EQ(board.windowLabel(board.windows()[3]), "code review");

    // Without a query there is nothing to pick, even though the ordered list has entries.
    EXPECT_EQ(board.windowPick(), std::nullopt);
    // The query is trimmed and compared without case. It matches 7 and 1 by app and 4 by alias,
    // and the first of these in order is 7. The pinned window 6 does not match, so its pin gives
    // it no advantage here.
    board.setWindowQuery("  CODE ");
    EXPECT_EQ(board.windowPick(), 7u);
    board.setWindowQuery("review");
    EXPECT_EQ(board.windowPick(), 4u);
    board.setWindowQuery("nothing like it");
    EXPECT_EQ(board.windowPick(), std::nullopt);

    // The same call a second time takes the pin away again.
    board.togglePin("window", 6, home);
    EXPECT_TRUE(board.pins().empty());
    // The kind is checked too: "screen" is neither "window" nor "display", so the call ends in a
    // message.
    board.togglePin("screen", 6, home);
    EXPECT_EQ(board.pinMessage(), "Pin a window or a display.");
}

// A pins file that cannot be parsed counts as an empty one, and no message is shown, so a refresh
// still works.
TEST_F(SourceBoardTest, MalformedPinsFileMeansNoPins)
{
    testing::writeText(SourcePinStore::file(home), "{pins");
    board.refresh(home);
    EXPECT_TRUE(board.pins().empty());
    EXPECT_EQ(board.pinMessage(), "");
}

TEST_F(SourceBoardTest, DisplayNamesComeFromPresetThenAliasThenSystem)
{
    board.refresh(home);
    const ListedDisplay laptop = board.displays()[0];
    // No preset is active yet, so the trimmed name is kept as an alias under the display's key,
    // "display:10".
    board.renameDisplay(laptop, " Laptop ", home);
    EXPECT_EQ(board.renameMessage(), "");
    EXPECT_EQ(board.displayLabel(laptop), "Laptop");
    EXPECT_EQ(board.screenTitle(10), "Laptop");
    EXPECT_EQ(board.customNames(), (std::map<std::string, std::string> {{"display:10", "Laptop"}}));

    // The preset holds a blank name for display 10, a usable one for display 11, and one for a
    // screen that is not attached. The blank one must fall through to the alias "Laptop" and not
    // hide it.
    board.showPreset({.id = "preset-1", .displayNames = {{"display:10", "  "}, {"edid-AB", "Stage"}, {"away", "Gone screen"}}});
    EXPECT_EQ(board.displayLabel(laptop), "Laptop");
    EXPECT_EQ(board.displayLabel(board.displays()[1]), "Stage");
    // Updating a preset must not lose names: "away" is kept although that screen is absent, and
    // the alias fills the place of the blank entry.
    EXPECT_EQ(board.namesKeptOnUpdate(),
        (std::map<std::string, std::string> {{"away", "Gone screen"}, {"display:10", "Laptop"}, {"edid-AB", "Stage"}}));
    board.clearPreset();
    EXPECT_EQ(board.displayLabel(board.displays()[1]), "HDMI-1");

    // Display 7 is not in the list. An explicit picture takes precedence over the id passed to
    // screenTitle, so the title is the general "Screen" and not "Laptop".
    board.setPicture(CaptureChoice::Picture::display(7));
    EXPECT_EQ(board.screenTitle(10), "Screen");
    // Zero is not accepted as a window id, since a name saved under it would belong to no window.
    board.renameWindow({0, "x"}, "name", home);
    EXPECT_EQ(board.renameMessage(), "Window id is missing.");
}

TEST_F(SourceBoardTest, CaptureChoiceCarriesThePrivacySwitches)
{
    board.setHiddenAppNames({"Slack"});
    board.setSystemAudio(true);
    board.setPicture(CaptureChoice::Picture::window(5));
    // The test sets the picture, the hidden app and the system audio; the remaining true flags are
    // the board's defaults.
    EXPECT_EQ(board.choice(), (CaptureChoice {CaptureChoice::Picture::window(5), {"Slack"}, true, true, true}));
    board.setHidesPrivateWindows(false);
    EXPECT_FALSE(board.choice().hidesPrivateWindows);
}

TEST_F(SourceBoardTest, DeviceIdsForTheFeeds)
{
    // An automatic choice yields no id for capture, while programCameraID() resolves it to the
    // default device. This works before any refresh because the default is asked of the devices
    // directly.
    EXPECT_EQ(board.cameraIDForCapture(), std::nullopt);
    EXPECT_EQ(board.programCameraID(), "usb-cam-a");
    // The chosen camera is not among the connected ones and is still reported. Capture gets the id
    // exactly as chosen, spaces included, whereas programCameraID() trims it.
    board.setCamera(DeviceChoice::chosen(" unplugged-cam "));
    EXPECT_EQ(board.cameraIDForCapture(), " unplugged-cam ");
    EXPECT_EQ(board.programCameraID(), "unplugged-cam");

    // With no default device, automatic resolves to an empty string and new presets get no camera.
    devices.setDefault(CaptureMedia::video, std::nullopt);
    board.setCamera(DeviceChoice::automatic());
    EXPECT_EQ(board.programCameraID(), "");
    EXPECT_EQ(board.cameraIDForNewPreset(), "");
    EXPECT_TRUE(board.microphoneIDsForNewPreset().empty());
    // For an automatic choice this overload takes the id passed beside it, trimmed, as the single
    // microphone.
    EXPECT_EQ(SourceBoard::microphoneIDsForNewPreset(DeviceChoice::automatic(), " mic-9 "),
        (std::vector<std::string> {"mic-9"}));
}

TEST_F(SourceBoardTest, SecondCameraIsRefusedWhenItIsTheProgramCamera)
{
    board.setCamera(DeviceChoice::chosen("cam-a"));
    // The ids are compared after trimming, so " cam-a " counts as the program camera. A refusal
    // must leave the revision at 0.
    board.chooseSecondCamera(" cam-a ", "pip", home);
    EXPECT_EQ(board.secondCameraMessage(), "That camera is already the program camera.");
    EXPECT_EQ(board.secondCameraRevision(), 0u);

    board.chooseSecondCamera("cam-b", "pip", home);
    EXPECT_EQ(board.secondCameraMessage(), "");
    EXPECT_EQ(board.secondCameraID(), "cam-b");
    EXPECT_EQ(board.secondCameraRevision(), 1u);
    // setCamera takes no home folder, so "cam-a" reaches the file through the save made by
    // chooseSecondCamera. The automatic microphone is stored as an empty string.
    EXPECT_EQ(DeviceChoiceStore::load(home, FileManager::standard()), (RememberedDevices {"cam-a", "", "cam-b"}));
    EXPECT_EQ(board.secondCameraIDForCapture(), "cam-b");

    // The program camera can move onto the second one later. Capture must then get no second id at
    // once, before the stored choice is released; the release clears it and raises the revision to
    // 2.
    board.setCamera(DeviceChoice::chosen("cam-b"));
    EXPECT_EQ(board.secondCameraIDForCapture(), std::nullopt);
    EXPECT_TRUE(board.releaseSecondCameraMatchingProgram("pip", home));
    EXPECT_EQ(board.secondCameraID(), "");
    EXPECT_EQ(board.secondCameraRevision(), 2u);
}

TEST_F(SourceBoardTest, CastsPickTheProgramAndSecondCameraPerLayout)
{
    // A layout without a cast has nothing to apply, so the call returns false and the camera stays
    // automatic.
    EXPECT_FALSE(board.applyCast("pip", home));
    EXPECT_EQ(board.camera(), DeviceChoice::automatic());

    // The first camera added to a layout becomes its active one, and the next becomes its second
    // camera.
    board.toggleCastCamera("cam-a", "pip", home);
    board.toggleCastCamera("cam-b", "pip", home);
    EXPECT_EQ(board.seat("pip"), (CameraSeat {"cam-a", {"cam-a", "cam-b"}, "cam-b"}));
    EXPECT_EQ(board.camera(), DeviceChoice::chosen("cam-a"));
    EXPECT_EQ(board.secondCameraID(), "cam-b");

    // Only a member of the layout's cast can be made active, and cam-c was never added.
    EXPECT_EQ(board.useCastCamera("cam-c", "pip", home), "Pick that camera for this layout first.");
    // The two cameras trade places: cam-b goes on program and cam-a takes the second seat, so one
    // camera never fills both.
    EXPECT_EQ(board.useCastCamera("cam-b", "pip", home), std::nullopt);
    EXPECT_EQ(board.camera(), DeviceChoice::chosen("cam-b"));
    EXPECT_EQ(board.secondCameraID(), "cam-a");
    EXPECT_EQ(board.cameraCastMessage(), "");

    // An empty id means no second camera, and it has to clear the layout's seat as well as the
    // current device.
    board.chooseSecondCamera("", "pip", home);
    EXPECT_EQ(board.seat("pip").second, "");
    EXPECT_EQ(board.secondCameraID(), "");

    // A new board on the same home folder stands in for a restart: what it knows of the cameras
    // must come from the saved file.
    SourceBoard restarted {content, devices, FileManager::standard()};
    restarted.restoreDeviceChoice(home);
    EXPECT_EQ(restarted.camera(), DeviceChoice::chosen("cam-b"));
    EXPECT_EQ(restarted.microphone(), DeviceChoice::automatic());
    EXPECT_EQ(restarted.cameraCasts(), board.cameraCasts());
}

TEST_F(SourceBoardTest, CastEditOnADamagedFileShowsTheMessageAndChangesNoDevice)
{
    // This is valid JSON but an array, which the store treats as damage. The edit must stop before
    // it touches either the board or the file, so the content is compared byte for byte at the
    // end.
    testing::writeText(DeviceChoiceStore::file(home), "[1, 2]");
    board.toggleCastCamera("cam-a", "grid", home);
    EXPECT_EQ(board.cameraCastMessage(), "The device choice file is damaged. It was left alone.");
    EXPECT_EQ(board.camera(), DeviceChoice::automatic());
    EXPECT_TRUE(board.cameraCasts().empty());
    EXPECT_EQ(testing::readText(DeviceChoiceStore::file(home)), "[1, 2]");
}

TEST_F(SourceBoardTest, SmartScreensComeFromTheCatalogOfTheRecordingFolder)
{
    const auto folder = home / "Recordings";
    // The catalog is found through the folder named in settings.json, so both files must exist
    // before the refresh. The 0 in the list is dropped and 11 remains.
    testing::writeText(home / ".ostrel" / "settings.json", nlohmann::json {{"folder", folder.string()}}.dump());
    testing::writeText(folder / "studio-catalog.json", R"({"settings": {"displays": [11, 0]}})");
    board.refresh(home);
    EXPECT_EQ(board.smartScreens(), (std::vector<std::uint32_t> {11}));
}

TEST_F(SourceBoardTest, PresetDevicesBecomeTheChoiceAndTheLayoutsActiveCamera)
{
    board.toggleCastCamera("cam-a", "grid", home);
    // This preset names no camera, so cam-a stays. Of its two microphones the first is chosen.
    board.usePresetDevices({.id = "p", .microphoneIDs = {"mic-7", "mic-8"}}, "grid", home);
    EXPECT_EQ(board.camera(), DeviceChoice::chosen("cam-a"));
    EXPECT_EQ(board.microphone(), DeviceChoice::chosen("mic-7"));
    EXPECT_EQ(DeviceChoiceStore::load(home, FileManager::standard()), (RememberedDevices {"cam-a", "mic-7", ""}));

    // A camera named by the preset joins the layout's cast and becomes active there. The
    // microphone stays at mic-7 because this preset lists none.
    board.usePresetDevices({.id = "p", .cameraID = "cam-z"}, "grid", home);
    EXPECT_EQ(board.camera(), DeviceChoice::chosen("cam-z"));
    EXPECT_EQ(board.microphone(), DeviceChoice::chosen("mic-7"));
    EXPECT_EQ(board.seat("grid"), (CameraSeat {"cam-z", {"cam-a", "cam-z"}, ""}));

    const auto changes = board.changeCount();
    // A preset without devices asks for nothing, so it must not count as a change.
    board.usePresetDevices({.id = "p"}, "grid", home);
    EXPECT_EQ(board.changeCount(), changes);
}

// With a preset active, display names go onto the preset in the studio catalog.
TEST_F(SourceBoardTest, DisplayRenamedOnTheActivePresetLeavesTheNamesFileAlone)
{
    board.refresh(home);
    const ListedDisplay laptop = board.displays()[0];
    board.renameDisplay(laptop, "Desk", home);
    // The file is captured after the rename made without a preset, so the later comparison shows
    // that a rename under the preset did not touch it.
    const std::string namesFile = testing::readText(home / ".ostrel" / "display-names.json");
    const auto list = StudioPresetEdit::add(LegacyPaths {home}, "Talk", StudioLayout::pip, true, {}, "", {}, {},
        std::nullopt, FileManager::standard());
    board.showPreset(list.presets[0]);

    // The tab becomes a space before the name is saved, which keeps the label on one line.
    board.renameDisplay(laptop, "Left\tscreen", home);
    EXPECT_EQ(board.renameMessage(), "");
    EXPECT_EQ(board.presetDisplayNames(), (std::map<std::string, std::string> {{"display:10", "Left screen"}}));
    EXPECT_EQ(board.displayLabel(laptop), "Left screen");
    EXPECT_EQ(testing::readText(home / ".ostrel" / "display-names.json"), namesFile);

    // The limit is 80 characters, so 81 is just past it. The refused name must not replace the
    // current one.
    board.renameDisplay(laptop, std::string(81, 'x'), home);
    EXPECT_EQ(board.renameMessage(), "Use 80 characters or fewer.");
    EXPECT_EQ(board.displayLabel(laptop), "Left screen");

    // The alias was only covered by the preset's name, so "Desk" shows again once the preset is
    // gone.
    board.clearPreset();
    EXPECT_EQ(board.displayLabel(laptop), "Desk");

    // An active preset can be missing from the catalog. The rename then reports that and does not
    // fall back to the names file silently.
    board.showPreset({.id = "preset-gone"});
    board.renameDisplay(laptop, "Any", home);
    EXPECT_EQ(board.renameMessage(), "that preset is not in the list");
}

TEST_F(SourceBoardTest, SmartScreenChangesLandInTheCatalogAndTheActivePreset)
{
    const LegacyPaths paths {home};
    // Turning off the last of the available screens is refused before anything is saved, so no
    // catalog file appears.
    board.setSmartScreen(10, false, {10}, home);
    EXPECT_EQ(board.smartScreenMessage(), "Smart needs at least one screen.");
    EXPECT_FALSE(std::filesystem::exists(LibraryDesk::catalogURL(paths, FileManager::standard())));

    // With nothing stored, both available screens count as on, so turning 11 off leaves {10}. The
    // reload then proves that the list came back from disk.
    board.setSmartScreen(11, false, {10, 11}, home);
    EXPECT_EQ(board.smartScreenMessage(), "");
    EXPECT_EQ(board.smartScreens(), (std::vector<std::uint32_t> {10}));
    board.reloadSmartScreens(home);
    EXPECT_EQ(board.smartScreens(), (std::vector<std::uint32_t> {10}));

    const auto list = StudioPresetEdit::add(paths, "Talk", StudioLayout::smart, true, {}, "", {}, {},
        std::vector<std::uint32_t> {}, FileManager::standard());
    board.showPreset(list.presets[0]);
    board.setSmartScreen(11, true, {10, 11}, home);
    // When all the available screens are on, the list is saved empty instead of naming them:
    // turning 11 on among {10, 11} gives {}.
    EXPECT_EQ(board.smartScreens(), (std::vector<std::uint32_t> {}));
    EXPECT_EQ(StudioPresetEdit::load(paths, FileManager::standard()).presets[0].smartScreens,
        (std::vector<std::uint32_t> {}));

    const auto catalog = LibraryDesk::catalogURL(paths, FileManager::standard());
    // An unreadable catalog must not be overwritten by the edit. The message appears, the list in
    // memory stays, and the broken text is still there.
    testing::writeText(catalog, "{broken");
    board.setSmartScreen(11, false, {10, 11}, home);
    EXPECT_EQ(board.smartScreenMessage(), "could not read the studio catalog");
    EXPECT_EQ(board.smartScreens(), (std::vector<std::uint32_t> {}));
    EXPECT_EQ(testing::readText(catalog), "{broken");
}

// With a preset active a sync of the sources takes the smart screens as last read while the
// catalog file is as it was (a library's catalog holds every take), and follows an edit of it.
TEST_F(SourceBoardTest, APresetsSmartScreensAreReadOnceAndFollowTheCatalogsChanges)
{
    using namespace std::chrono_literals;
    const LegacyPaths paths {home};
    const auto list = StudioPresetEdit::add(paths, "Left", StudioLayout::smart, true, {}, "", {}, {},
        std::vector<std::uint32_t> {11}, FileManager::standard());
    const auto catalog = LibraryDesk::catalogURL(paths, FileManager::standard());
    board.showPreset(list.presets.at(0));
    // The catalog has just been written, so the test waits for its stamp to report itself settled
    // before the first refresh reads it. The check below relies on that stamp to recognise an
    // unchanged file.
    ASSERT_TRUE(testing::until([&] {
        const auto stamp = FileStamp::of(catalog);
        return stamp && stamp->isSettled();
    }, 10s));
    board.refresh(home);
    EXPECT_EQ(board.smartScreens(), (std::vector<std::uint32_t> {11}));

    // Nonblocking mode matters because success means no event arrives; a blocking read would then
    // hang the test.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // The watch starts after the first refresh, so the opening it needed is not counted. From here
    // any opening of the catalog queues an event.
    ASSERT_GE(::inotify_add_watch(watch, catalog.c_str(), IN_OPEN), 0);
    for (int sync = 0; sync < 3; ++sync)
        board.refresh(home);
    // The kernel writes inotify_event records into this buffer, so it needs their alignment.
    alignas(inotify_event) char events[4096];
    // With no event waiting, read returns -1, while a single opening would give a positive byte
    // count.
    EXPECT_LT(::read(watch, events, sizeof events), 1) << "a sync opened the unchanged catalog";
    ::close(watch);
    EXPECT_EQ(board.smartScreens(), (std::vector<std::uint32_t> {11}));

    (void)StudioPresetEdit::update(paths, list.presets.at(0).id, StudioLayout::smart, true, std::nullopt, std::nullopt,
        std::nullopt, std::nullopt, std::vector<std::uint32_t> {10}, FileManager::standard());
    // The update rewrote the catalog, so this refresh must notice the change and read the list
    // again.
    board.refresh(home);
    EXPECT_EQ(board.smartScreens(), (std::vector<std::uint32_t> {10}));
}

// Each window's board reads the smart screens of its own preset; a preset without a list, or none
// active, reads the catalog's.
TEST_F(SourceBoardTest, TwoWindowsOnTwoPresetsEachRefreshTheirOwnPresetsSmartScreens)
{
    const LegacyPaths paths {home};
    // No preset is active yet, so this list goes to the catalog itself and serves as the fallback
    // checked at the end.
    board.setSmartScreen(11, false, {10, 11}, home);
    const std::vector<std::uint32_t> catalogList {10};
    ASSERT_EQ(board.smartScreens(), catalogList);
    (void)StudioPresetEdit::add(paths, "Left", StudioLayout::smart, true, {}, "", {}, {}, std::vector<std::uint32_t> {11},
        FileManager::standard());
    (void)StudioPresetEdit::add(paths, "Right", StudioLayout::smart, true, {}, "", {}, {},
        std::vector<std::uint32_t> {10, 11}, FileManager::standard());
    // This preset is given no list at all, unlike the two above. The list returned by the last add
    // holds all three presets.
    const auto list = StudioPresetEdit::add(paths, "Plain", StudioLayout::pip, true, {}, "", {}, {}, std::nullopt,
        FileManager::standard());
    ASSERT_EQ(list.presets.size(), 3u);
    // Returns a copy of the record. The name must be in the list, because the search result is
    // dereferenced directly.
    const auto named = [&list](const std::string& name) {
        return *std::find_if(list.presets.begin(), list.presets.end(),
            [&name](const StudioPresetRecord& preset) { return preset.name == name; });
    };
    SourceBoard other {content, devices, FileManager::standard()};
    board.showPreset(named("Left"));
    other.showPreset(named("Right"));
    // The boards take turns, and the second pass would reveal a remembered list that leaked from
    // one board to the other.
    for (int pass = 0; pass < 2; ++pass) {
        board.refresh(home);
        other.refresh(home);
        EXPECT_EQ(board.smartScreens(), (std::vector<std::uint32_t> {11}));
        EXPECT_EQ(other.smartScreens(), (std::vector<std::uint32_t> {10, 11}));
    }
    other.showPreset(named("Plain"));
    other.reloadSmartScreens(home);
    EXPECT_EQ(other.smartScreens(), catalogList) << "a preset with no list of its own";
    other.clearPreset();
    other.reloadSmartScreens(home);
    EXPECT_EQ(other.smartScreens(), catalogList);
}

TEST_F(SourceBoardTest, BubbleSettingsAreSavedUnlessRecordingOrDamaged)
{
    // During a recording the change is refused outright: the bubble stays on and no settings file
    // is created.
    board.setLiveBubble(false, /*recording=*/true, home);
    EXPECT_EQ(board.liveBubbleMessage(), "Stop the recording before changing the live bubble.");
    EXPECT_TRUE(board.liveBubble());
    EXPECT_FALSE(std::filesystem::exists(LegacyPaths {home}.settingsFile()));

    board.setLiveBubble(false, /*recording=*/false, home);
    board.setHideBubbleWhileRecording(false, home);
    EXPECT_EQ(board.liveBubbleMessage(), "");
    EXPECT_FALSE(board.liveBubble());
    EXPECT_FALSE(board.hideBubbleWhileRecording());
    EXPECT_EQ(LiveBubbleStore::load(home, FileManager::standard()), (LiveBubbleStore::Load {false, false, false}));

    // An array is valid JSON but not a settings object. The save is refused, and the switch keeps
    // its earlier value of false, so the board does not show a setting that was not stored.
    testing::writeText(LegacyPaths {home}.settingsFile(), "[]");
    board.setHideBubbleWhileRecording(true, home);
    EXPECT_EQ(board.liveBubbleMessage(), "settings.json is damaged and was not replaced");
    EXPECT_FALSE(board.hideBubbleWhileRecording());
}

} // namespace
} // namespace ostrel
