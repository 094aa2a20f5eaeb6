/*
 * Exercises the edits of studio presets against a real JSON catalog in the test home. Most tests
 * write a catalog by hand, run an edit, then compare the returned list or the file read back,
 * because an edit has to keep the keys it does not own. An unreadable catalog is reported by load
 * inside the list it returns, whereas edits throw and leave the file as it was. catalogFile() has
 * to run before an edit, since it writes the settings that point to the recording folder. The last
 * test runs preset and library edits in two processes on one catalog.
 */
#include "Studio/StudioPresetEdit.hpp"

#include "Home/LegacyPaths.hpp"
#include "Home/StudioPresetError.hpp"
#include "Library/LibraryDesk.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/LibraryView.hpp"
#include "Support/FakeFileManager.hpp"
#include "Support/FileManager.hpp"

#include "ErrorMatchers.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <set>

#include <sys/wait.h>
#include <unistd.h>

namespace ostrel {
namespace {

using nlohmann::json;
using testing::TestHome;
using testing::ThrowsError;
using Names = std::map<std::string, std::string>;

LegacyPaths paths() { return LegacyPaths {TestHome::path()}; }

// The catalog of a recording folder that settings.json names, as the library finds it.
std::filesystem::path catalogFile()
{
    // Only the settings are written here. The catalog itself does not exist until a test writes it
    // or the first add creates it, which the first-add test depends on.
    const auto folder = TestHome::path() / "Recordings";
    testing::writeText(paths().settingsFile(), json {{"folder", folder.string()}}.dump());
    return folder / "studio-catalog.json";
}

json readCatalog(const std::filesystem::path& file) { return json::parse(testing::readText(file)); }

// Adds a preset without display names, camera or microphones. The last nullopt says that no smart
// screens were given, so the preset takes the selection in the catalog settings, if there is one.
StudioPresetList addPreset(std::string_view name, StudioLayout layout = StudioLayout::pip, bool cameraOn = true,
    const LookSetup& setup = {})
{
    return StudioPresetEdit::add(paths(), name, layout, cameraOn, {}, "", {}, setup, std::nullopt,
        FileManager::standard());
}

TEST(StudioPresetEdit, CleansDeviceIdsAndDisplayNames)
{
    // Trimming comes before the check for repeats, so the two spellings of cam become one id. An
    // id with a tab inside or with 257 characters is dropped whole, not repaired or cut, as a
    // changed id would name no device.
    EXPECT_EQ(StudioPresetEdit::deviceIDs({" cam ", "cam", "", "a\tb", "mic", std::string(257, 'x')}),
        (std::vector<std::string> {"cam", "mic"}));
    // Names are treated more gently than ids: an inner tab becomes a space. The length limit still
    // drops the whole entry, so 80 letters stay and 81 go, and a key or name that is blank after
    // trimming drops it too.
    EXPECT_EQ(StudioPresetEdit::sanitizedDisplayNames({{" key ", " Left\tscreen "}, {"  ", "Blank key"},
                  {"empty", " \n "}, {"long", std::string(81, 'n')}, {"edge", std::string(80, 'n')}}),
        (Names {{"edge", std::string(80, 'n')}, {"key", "Left screen"}}));
    // The camera switch wins over the layout: with the camera off, even the full-camera layout
    // gives the plain screen scene.
    EXPECT_EQ(StudioPresetEdit::scene(StudioLayout::fullCamera, true), "camera");
    EXPECT_EQ(StudioPresetEdit::scene(StudioLayout::grid, true), "screen_and_camera");
    EXPECT_EQ(StudioPresetEdit::scene(StudioLayout::fullCamera, false), "screen");
}

TEST(StudioPresetEdit, FirstAddCreatesTheLibraryCatalogWithTheNewPresetActive)
{
    const auto file = catalogFile();
    LookSetup look;
    look.frame = FramePicture {FrameFit::fill, FillCrop::top, FillAspect::tall};
    look.bubbleShape = BubbleShape::roundedSquare;
    look.bubbleSize = 0.9;
    look.background = CameraBackground::blurred(0.3);
    look.micNoiseReduction = true;
    look.output = OutputPick::p4k;
    look.rate = RecordRate::fps60;
    look.quality = RecordQuality::high;
    look.codec = RecordCodec::hevc;

    // Nearly every argument needs cleaning: the name, display key and camera id have outer spaces,
    // mic-1 comes twice, and the screens 3, 0, 3 shrink to 3 because zero and repeats are dropped.
    const auto list = StudioPresetEdit::add(paths(), "  Talk  ", StudioLayout::sideBySide, true,
        {{" edid-1 ", "Left"}}, " usb-cam ", {"mic-1", " mic-1 ", "mic-2"}, look, std::vector<std::uint32_t> {3, 0, 3},
        FileManager::standard());

    const json catalog = readCatalog(file);
    // A look field that is set gets its key, so the outline width, left unset above, is absent.
    // The background writes mode, blur and image together, even though a blur uses no image.
    EXPECT_EQ(catalog["presets"], json::parse(R"([{
        "id": "preset-1", "name": "Talk", "layout": "side_by_side", "scene": "screen_and_camera",
        "displayNames": {"edid-1": "Left"}, "cameraId": "usb-cam", "microphoneIds": ["mic-1", "mic-2"],
        "displays": [3],
        "frame": {"fit": "fill", "crop": "top", "aspect": "9:16"},
        "bubble": {"shape": "rounded-square", "size": 0.6, "backgroundMode": "blur", "backgroundBlur": 0.3,
                   "backgroundImage": ""},
        "micNoiseReduction": true, "longEdge": 3840, "fps": 60, "highQuality": true, "codec": "hevc"}])"));
    EXPECT_EQ(catalog["seq"], 1);
    EXPECT_EQ(catalog["active_preset"], "preset-1");
    EXPECT_TRUE(catalog.contains("kits")) << "the library's own keys are there for it to find";

    // The size of 0.9 asked for was limited to 0.6. The returned record carries the stored value,
    // not the requested one.
    look.bubbleSize = 0.6;
    const StudioPresetRecord expected {"preset-1", "Talk", "side_by_side", "screen_and_camera", {{"edid-1", "Left"}},
        "usb-cam", {"mic-1", "mic-2"}, std::vector<std::uint32_t> {3}, look};
    EXPECT_EQ(list, (StudioPresetList {{expected}, "preset-1", ""}));
    EXPECT_EQ(StudioPresetEdit::load(paths(), FileManager::standard()), list);
}

TEST(StudioPresetEdit, NewIdsFollowTheCounterPastTakenIdsUpToFivePresets)
{
    const auto file = catalogFile();
    // The counter stands at 4, so the next id would be preset-5, which a row already has. It is
    // skipped, and the counter is saved as 6 to match the id given out.
    testing::writeText(file, json {{"seq", 4}, {"presets", json::array({{{"id", "preset-5"}}})}}.dump());
    EXPECT_EQ(addPreset("Next").activeID, "preset-6");
    EXPECT_EQ(readCatalog(file)["seq"], 6);

    // The limit counts rows, not readable presets: four objects and the bare 7 make five, so the
    // add is refused although load would skip the 7.
    testing::writeText(file, json {{"presets", json::array({7, {{"id", "a"}}, {{"id", "b"}}, {{"id", "c"}}, {{"id", "d"}}})}}.dump());
    const std::string before = testing::readText(file);
    EXPECT_THAT([] { (void)addPreset("Sixth"); }, ThrowsError<StudioPresetError>("Five presets is the limit."));
    EXPECT_EQ(testing::readText(file), before);
}

// One row of "presets" at a time, read back through load.
TEST(StudioPresetEdit, ReadsRowsLeniently)
{
    const auto file = catalogFile();
    // The fit decides whether a frame is read at all. Given one, in whatever case and spacing, an
    // unknown crop falls back to center and a missing aspect to source; with an unknown fit even a
    // valid crop is ignored.
    LookSetup frameOnly;
    frameOnly.frame = FramePicture {FrameFit::fit, FillCrop::center, FillAspect::source};
    // Numbers out of range are pulled to the nearest limit, size 5 to 0.6 and outline -3 to 0,
    // while a colour or shape that is not accepted stays unset.
    LookSetup bubble;
    bubble.bubbleSize = 0.6;
    bubble.outlineWidth = 0;
    bubble.background = CameraBackground::replaced("");
    // Rates are sorted into two steps: 45 becomes 60 and 44 becomes 30. A long edge of 1921
    // matches no output, so that field stays unset.
    LookSetup pace;
    pace.rate = RecordRate::fps60;
    pace.codec = RecordCodec::hevc;
    LookSetup slowStandard;
    slowStandard.rate = RecordRate::fps30;
    slowStandard.quality = RecordQuality::standard;

    struct Case {
        const char* label;
        const char* row;
        // Holds nullopt when the row is to be skipped, in which case the list comes back empty.
        std::optional<StudioPresetRecord> preset;
    };
    // Ids may be numbers or booleans and are turned into text, so 7 gives "7" and true gives "1",
    // while null is skipped. Of the smart screens, the zero, the repeated 3, -1, the text "4" and
    // 4294967296, one past the 32-bit range, are dropped, which leaves 3 and 2 in their given
    // order.
    const std::vector<Case> cases {
        {"numeric id", R"({"id": 7, "name": "Seven"})", StudioPresetRecord {.id = "7", .name = "Seven"}},
        {"no id", R"({"name": "x"})", std::nullopt},
        {"empty id", R"({"id": ""})", std::nullopt},
        {"not an object", R"(12)", std::nullopt},
        {"blank layout", R"({"id": "p", "layout": "   ", "scene": ""})", StudioPresetRecord {.id = "p"}},
        {"camel-case names win even empty", R"({"id": "p", "displayNames": {}, "display_names": {"k": "Old"}})",
            StudioPresetRecord {.id = "p"}},
        {"older spellings", R"({"id": "p", "display_names": {"k": "Old"}, "camera_id": " cam ", "microphone_ids": ["m"]})",
            StudioPresetRecord {.id = "p", .displayNames = {{"k", "Old"}}, .cameraID = "cam", .microphoneIDs = {"m"}}},
        {"microphones", R"({"id": "p", "microphoneIds": ["usb", 5, " usb ", true, null]})",
            StudioPresetRecord {.id = "p", .microphoneIDs = {"usb", "5", "1"}}},
        {"smart screens", R"({"id": "p", "displays": [0, 3, 3, -1, 4294967296, 2, "4"]})",
            StudioPresetRecord {.id = "p", .smartScreens = std::vector<std::uint32_t> {3, 2}}},
        {"pace and codec", R"({"id": "p", "longEdge": 1921, "fps": 45, "codec": " HEVC "})",
            StudioPresetRecord {.id = "p", .setup = pace}},
        {"slow and unknown codec", R"({"id": "p", "fps": 44, "highQuality": false, "codec": "standard"})",
            StudioPresetRecord {.id = "p", .setup = slowStandard}},
        {"no rate at 0 fps, no flag from 1", R"({"id": "p", "fps": 0, "showCursor": 1, "highQuality": 1})",
            StudioPresetRecord {.id = "p"}},
        {"bubble limits", R"({"id": "p", "bubble": {"size": 5, "outlineWidth": -3, "outlineColor": "#abc",
            "backgroundMode": "replace", "shape": "oval"}})", StudioPresetRecord {.id = "p", .setup = bubble}},
        {"frame in capitals", R"({"id": "p", "frame": {"fit": " FIT ", "crop": "diagonal"}})",
            StudioPresetRecord {.id = "p", .setup = frameOnly}},
        {"unknown fit", R"({"id": "p", "frame": {"fit": "zoom", "crop": "top"}})", StudioPresetRecord {.id = "p"}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.label);
        testing::writeText(file, json {{"presets", json::array({json::parse(item.row)})}, {"active_preset", 7}}.dump());
        const auto list = StudioPresetEdit::load(paths(), FileManager::standard());
        // The active mark is read as text too, and is passed on even when no row has that id.
        EXPECT_EQ(list.activeID, "7");
        EXPECT_EQ(list.presets, item.preset ? std::vector {*item.preset} : std::vector<StudioPresetRecord> {});
    }
}

TEST(StudioPresetEdit, UpdateWritesOnlyTheLookKeysItIsGiven)
{
    const auto file = catalogFile();
    testing::writeText(file, json::parse(R"({"seq": 9, "projects": [{"id": "project-1"}], "presets": [
        {"id": "blurred", "name": "Blurred", "fps": 60, "showCursor": true,
         "bubble": {"backgroundMode": "blur", "backgroundBlur": 0.3, "shape": "circle"}},
        {"id": "shaped", "name": "Shaped", "bubble": {"shape": "circle"}, "cameraId": "cam"}]})").dump());
    // Sets one field of the look, so the checks below show what happens to the stored keys of the
    // fields left unset.
    LookSetup codecOnly;
    codecOnly.codec = RecordCodec::hevc;

    (void)StudioPresetEdit::update(paths(), "blurred", StudioLayout::fullCamera, true, std::nullopt, std::nullopt,
        std::nullopt, codecOnly, std::nullopt, FileManager::standard());
    const auto list = StudioPresetEdit::update(paths(), "shaped", StudioLayout::grid, false, Names {}, std::string(" "),
        std::nullopt, codecOnly, std::nullopt, FileManager::standard());

    const json catalog = readCatalog(file);
    // An unset background does not mean leave it alone: the stored blur is switched off and its
    // strength goes back to 0.5. The unset rate, cursor flag and shape keep their stored values.
    EXPECT_EQ(catalog["presets"][0], json::parse(R"({"id": "blurred", "name": "Blurred", "fps": 60, "showCursor": true,
        "layout": "full_camera", "scene": "camera", "codec": "hevc",
        "bubble": {"backgroundMode": "off", "backgroundBlur": 0.5, "backgroundImage": "", "shape": "circle"}})"));
    // This row had no background keys, so none are added to its bubble. A camera id that is blank
    // after trimming removes the stored cameraId, and an empty map of names writes no key.
    EXPECT_EQ(catalog["presets"][1], json::parse(R"({"id": "shaped", "name": "Shaped", "bubble": {"shape": "circle"},
        "layout": "grid", "scene": "screen", "codec": "hevc"})"));
    EXPECT_EQ(catalog["projects"], json::parse(R"([{"id": "project-1"}])"));
    // An update hands out no id, so the counter must not move.
    EXPECT_EQ(catalog["seq"], 9);
    // Updating a preset also makes it the active one.
    EXPECT_EQ(list.activeID, "shaped");

    (void)StudioPresetEdit::update(paths(), "shaped", StudioLayout::pip, true, std::nullopt, std::nullopt, std::nullopt,
        std::nullopt, std::nullopt, FileManager::standard());
    EXPECT_EQ(readCatalog(file)["presets"][1]["codec"], "hevc") << "an update without a look keeps the look";
}

// Every refusal leaves the file byte for byte as it was.
TEST(StudioPresetEdit, RefusesBadInputInTheStudiosWordsAndWritesNothing)
{
    const auto file = catalogFile();
    // The settings value is a string, which stops saveSmartScreens because it has to write into
    // that object. The rename at the end of the test still works with it.
    testing::writeText(file, json {{"presets", json::array({{{"id", "preset-1"}, {"name", "One"}}})},
                                 {"settings", "not an object"}}.dump());
    const std::string before = testing::readText(file);
    auto& files = FileManager::standard();
    struct Case {
        const char* label;
        std::function<void()> edit;
        const char* message;
    };
    // Ids are compared with their case, so Preset-1 does not find preset-1. A name with a line
    // feed inside is refused with the same message as one that is too long.
    const std::vector<Case> cases {
        {"blank name", [] { (void)addPreset(" \t "); }, "a preset needs a name"},
        {"41 letters", [] { (void)addPreset(std::string(41, 'a')); }, "a preset name is at most 40 letters"},
        {"line feed", [&] { (void)StudioPresetEdit::rename(paths(), "preset-1", "two\nlines", files); },
            "a preset name is at most 40 letters"},
        {"rename unknown", [&] { (void)StudioPresetEdit::rename(paths(), "preset-2", "Two", files); },
            "that preset is not in the list"},
        {"update unknown",
            [&] {
                (void)StudioPresetEdit::update(paths(), "Preset-1", StudioLayout::pip, true, std::nullopt, std::nullopt,
                    std::nullopt, std::nullopt, std::nullopt, files);
            },
            "that preset is not in the list"},
        {"delete unknown", [&] { (void)StudioPresetEdit::remove(paths(), "preset-9", files); },
            "that preset is not in the list"},
        {"activate unknown", [&] { (void)StudioPresetEdit::activate(paths(), "", files); }, "that preset is not in the list"},
        {"name unknown", [&] { (void)StudioPresetEdit::setDisplayName(paths(), "preset-9", "k", "n", files); },
            "that preset is not in the list"},
        {"blank display key", [&] { (void)StudioPresetEdit::setDisplayName(paths(), "preset-1", " ", "n", files); },
            "Display id is missing."},
        {"81 characters",
            [&] { (void)StudioPresetEdit::setDisplayName(paths(), "preset-1", "k", std::string(81, 'n'), files); },
            "Use 80 characters or fewer."},
        {"settings not an object", [&] { StudioPresetEdit::saveSmartScreens({1}, paths(), "", files); },
            "could not read the studio catalog"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.label);
        EXPECT_THAT(item.edit, ThrowsError<StudioPresetError>(item.message));
        EXPECT_EQ(testing::readText(file), before);
    }
    // The length is measured after trimming: 42 characters come in, 40 remain, and that is just
    // within the limit.
    EXPECT_EQ(StudioPresetEdit::rename(paths(), "preset-1", " " + std::string(40, 'a') + " ", files).presets[0].name,
        std::string(40, 'a'));
}

TEST(StudioPresetEdit, DamagedCatalogIsRefusedAndLeftByteForByte)
{
    const auto file = catalogFile();
    auto& files = FileManager::standard();
    // A missing catalog is created by the first add, but one that is there and has the wrong shape
    // is refused, since writing a fresh one would lose whatever it still holds.
    for (const std::string damaged : {"{\"presets\": [", "[]", "", R"({"presets": {"id": "preset-1"}})"}) {
        SCOPED_TRACE(damaged);
        testing::writeText(file, damaged);
        // Loading does not throw here; the message travels in the last field of an otherwise empty
        // list.
        EXPECT_EQ(StudioPresetEdit::load(paths(), files), (StudioPresetList {{}, "", "could not read the studio catalog"}));
        const std::vector<std::function<void()>> edits {
            [] { (void)addPreset("New"); },
            [&] { (void)StudioPresetEdit::remove(paths(), "preset-1", files); },
            [&] { (void)StudioPresetEdit::activate(paths(), "preset-1", files); },
            [&] { StudioPresetEdit::saveSmartScreens({1}, paths(), "preset-1", files); },
        };
        for (const auto& edit : edits) {
            EXPECT_THAT(edit, ThrowsError<StudioPresetError>("could not read the studio catalog"));
            EXPECT_EQ(testing::readText(file), damaged);
        }
    }
}

TEST(StudioPresetEdit, FailedWriteOrLockLeavesTheCatalogWhole)
{
    const auto file = catalogFile();
    (void)addPreset("One");
    const std::string before = testing::readText(file);
    FakeFileManager files;
    files.fail(FileOperation::write, "studio-catalog");
    // A failed write surfaces as the file system's own error, not as a StudioPresetError.
    EXPECT_THROW((void)StudioPresetEdit::rename(paths(), "preset-1", "Two", files), std::filesystem::filesystem_error);
    EXPECT_EQ(testing::readText(file), before);

    // A directory where the lock file belongs makes the lock fail. The fake still refuses catalog
    // writes, so getting the lock's message shows that the lock is taken before the write. A lock
    // file left by the add has to go first, or the directory could not be created.
    std::filesystem::remove(file.parent_path() / "catalog.lock");
    std::filesystem::create_directory(file.parent_path() / "catalog.lock");
    EXPECT_THAT([&] { (void)StudioPresetEdit::rename(paths(), "preset-1", "Two", files); },
        ThrowsError<StudioPresetError>("could not save: Is a directory"));
    EXPECT_EQ(testing::readText(file), before);
}

TEST(StudioPresetEdit, DeleteRemovesEveryRowWithTheIdAndTheActiveMark)
{
    const auto file = catalogFile();
    testing::writeText(file, json::parse(R"({"active_preset": "twice", "presets": [
        {"id": "twice"}, "note", {"id": "kept"}, {"id": "twice", "name": "again"}]})").dump());
    const auto list = StudioPresetEdit::remove(paths(), "twice", FileManager::standard());
    // No other preset takes over when the active one is deleted, so the active id ends up empty.
    // The stray text row is not listed, yet it stays in the file.
    EXPECT_EQ(list, (StudioPresetList {{StudioPresetRecord {.id = "kept"}}, "", ""}));
    EXPECT_EQ(readCatalog(file)["presets"], json::parse(R"(["note", {"id": "kept"}])"));
}

TEST(StudioPresetEdit, SmartScreensTravelBetweenPresetsAndTheCatalogSettings)
{
    const auto file = catalogFile();
    auto& files = FileManager::standard();
    testing::writeText(file, json::parse(R"({"settings": {"displays": [5], "camera_default": "x"}, "presets": [
        {"id": "plain"}, {"id": "smart", "displays": [2, 2, 0]}]})").dump());

    (void)StudioPresetEdit::activate(paths(), "plain", files);
    // The preset plain has no screens of its own, so activating it leaves the selection in the
    // settings alone.
    EXPECT_EQ(readCatalog(file)["settings"]["displays"], json::array({5}));
    EXPECT_EQ(StudioPresetEdit::activate(paths(), "smart", files).activeID, "smart");
    // The preset smart does have screens: 2, 2, 0 is cleaned to 2 and replaces the 5, while the
    // neighbouring setting is kept.
    EXPECT_EQ(readCatalog(file)["settings"], json::parse(R"({"displays": [2], "camera_default": "x"})"));

    // Saves to the settings and to the named preset alike. The given order counts: without the
    // zero and the second 4, the result is 4, 1 and not 1, 4.
    StudioPresetEdit::saveSmartScreens({0, 4, 1, 4}, paths(), "smart", files);
    EXPECT_EQ(readCatalog(file)["settings"]["displays"], json::parse("[4, 1]"));
    EXPECT_EQ(readCatalog(file)["presets"][1]["displays"], json::parse("[4, 1]"));
    // Unlike rename or activate, this call accepts an id that has no row: the settings take the 7
    // and the preset smart keeps its screens.
    StudioPresetEdit::saveSmartScreens({7}, paths(), "gone", files);
    EXPECT_EQ(readCatalog(file)["settings"]["displays"], json::parse("[7]"));
    EXPECT_EQ(readCatalog(file)["presets"][1]["displays"], json::parse("[4, 1]"));

    // A new preset takes the catalog's selection when it is given none.
    EXPECT_EQ(addPreset("Third").presets[2].smartScreens, (std::vector<std::uint32_t> {7}));
}

TEST(StudioPresetEdit, DisplayNamesOfAPresetAreCleanedAndRemoved)
{
    const auto file = catalogFile();
    auto& files = FileManager::standard();
    testing::writeText(file, json::parse(R"({"presets": [{"id": "p", "display_names": {"old": "Old"}}]})").dump());

    auto list = StudioPresetEdit::setDisplayName(paths(), "p", " edid-1 ", " Big\tscreen ", files);
    EXPECT_EQ(list.presets[0].displayNames, (Names {{"edid-1", "Big screen"}, {"old", "Old"}}));
    // The first edit moves the names from the older key to displayNames. Since the newer key wins
    // on reading, a leftover older one would only hold stale names.
    EXPECT_FALSE(readCatalog(file)["presets"][0].contains("display_names"));
    (void)StudioPresetEdit::setDisplayName(paths(), "p", "old", "", files);
    // A name that is blank after trimming removes the entry.
    list = StudioPresetEdit::setDisplayName(paths(), "p", "edid-1", " ", files);
    EXPECT_TRUE(list.presets[0].displayNames.empty());
    // With the last name gone the key goes as well, so the row is back to its id alone.
    EXPECT_EQ(readCatalog(file)["presets"][0], json::parse(R"({"id": "p"})"));
}

TEST(StudioPresetEdit, DevicesAreTheCameraAndTheFirstMicrophone)
{
    EXPECT_EQ(StudioPresetEdit::devices({.displayNames = {{"k", "n"}}, .cameraID = "cam", .microphoneIDs = {"m1", "m2"}}),
        (PresetDeviceChoice {"cam", "m1", {{"k", "n"}}}));
    // A preset may have no microphones, so the first one cannot be taken without a check.
    EXPECT_EQ(StudioPresetEdit::devices({}), (PresetDeviceChoice {}));
}

// A preset edit and a library edit in two processes at once: each holds `catalog.lock` for its
// whole read-modify-write, so neither loses the other's changes.
TEST(StudioPresetEdit, PresetAndLibraryEditsInTwoProcessesLoseNothing)
{
    const auto file = catalogFile();
    (void)addPreset("Shared");
    constexpr int edits = 60;
    const std::vector<std::function<void(int)>> writers {
        [](int index) {
            (void)StudioPresetEdit::setDisplayName(paths(), "preset-1", "key-" + std::to_string(index), "Name",
                FileManager::standard());
        },
        [](int index) {
            (void)LibraryDesk::edit(paths(), FileManager::standard(), {}, [&](json& catalog) {
                catalog["folders"].push_back({{"id", "folder-" + std::to_string(index)}, {"name", "F"}, {"project_id", ""}});
            });
        },
    };
    // Both start together, so their transactions overlap.
    int start[2];
    // The pipe is a starting gate. No byte is ever sent: both children block in read until the
    // last write end is closed, which the parent does after the second fork.
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> children;
    for (const auto& writer : writers) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child has to close its own copy of the write end first, or the pipe would never
        // reach its end and the read would not return. A read result of 0 is the start signal;
        // anything else makes the child report failure.
        if (pid == 0) {
            ::close(start[1]);
            char byte = 0;
            int status = ::read(start[0], &byte, 1) == 0 ? 0 : 1;
            // An exception that escaped here would carry the child into the parent's part of the
            // test, so it becomes exit status 1. Ending with _exit also skips the exit handlers
            // inherited from the test runner.
            try {
                for (int index = 0; index < edits; ++index)
                    writer(index);
            } catch (const std::exception&) {
                status = 1;
            }
            ::_exit(status);
        }
        children.push_back(pid);
    }
    ::close(start[0]);
    ::close(start[1]);
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // The exit status has a meaning only for a child that ended by itself, so a death by
        // signal is ruled out first.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const json catalog = readCatalog(file);
    // Each edit used its own display key, so a single overwritten change would leave fewer than 60
    // names.
    EXPECT_EQ(catalog["presets"][0]["displayNames"].size(), static_cast<std::size_t>(edits));
    // A set, so that a folder stored twice cannot make up for one that was lost.
    std::set<std::string> folders;
    for (const auto& folder : catalog["folders"])
        folders.insert(folder["id"].get<std::string>());
    EXPECT_EQ(folders.size(), static_cast<std::size_t>(edits));
}

} // namespace
} // namespace ostrel
