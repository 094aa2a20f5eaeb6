/*
 * Drives the device choice store through static load, save and cast calls against a real file
 * under the test home, then checks both what comes back and what is on disk. Most tests write raw
 * JSON text first and read the file again afterwards, so a save is judged by the file and not by
 * its return value alone. A save that succeeds returns no message; a refused or failed one returns
 * the words to show. The tests share one file path below the test home.
 */
#include "Capture/DeviceChoiceStore.hpp"

#include "Support/FakeFileManager.hpp"
#include "Support/FileManager.hpp"
#include "TestHome.hpp"
#include "Support/StoredFile.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using testing::TestHome;

std::filesystem::path choiceFile()
{
    return DeviceChoiceStore::file(TestHome::path());
}

TEST(DeviceChoiceStore, LoadPrefersCamelCaseTakesNumbersAndCleansIds)
{
    // The numeric cameraId wins over camera_id "A" and is read as the text "7". The microphone id
    // is found under its older key and loses its outer spaces and newline, giving "M1". The id of
    // 300 characters comes back empty.
    testing::writeText(choiceFile(),
        R"({"camera_id": "A", "cameraId": 7, "microphone_id": "  M1 \n", "cameraBId": ")" + std::string(300, 'x') + R"("})");
    EXPECT_EQ(DeviceChoiceStore::load(TestHome::path(), FileManager::standard()), (RememberedDevices {"7", "M1", ""}));

    // A boolean is no usable id, so the camel-case key is passed over and the older key supplies
    // the value. A number in the same place would have been taken.
    testing::writeText(choiceFile(), R"({"cameraId": true, "camera_id": "legacy"})");
    EXPECT_EQ(DeviceChoiceStore::load(TestHome::path(), FileManager::standard()).cameraID, "legacy");
}

TEST(DeviceChoiceStore, SaveMergesIntoTheFileAndWritesSortedKeys)
{
    // The file starts with an unknown key, an older key and a stored cast, none of which this save
    // is given. All three must survive the merge. The automatic camera is written as an empty
    // string, and " mic " is trimmed before it is written.
    testing::writeText(choiceFile(),
        R"({"zeta": 1, "camera_id": "old", "cameraCasts": {"pip": {"active": "c1", "members": ["c1"], "second": ""}}})");
    EXPECT_EQ(DeviceChoiceStore::save(DeviceChoice::automatic(), DeviceChoice::chosen(" mic "), "cam-b",
                  TestHome::path(), FileManager::standard()),
        std::nullopt);
    const std::string text = testing::readText(choiceFile());
    const auto written = nlohmann::json::parse(text);
    EXPECT_EQ(written["cameraId"], "");
    EXPECT_EQ(written["microphoneId"], "mic");
    EXPECT_EQ(written["cameraBId"], "cam-b");
    EXPECT_EQ(written["camera_id"], "old");
    EXPECT_EQ(written["zeta"], 1);
    EXPECT_EQ(written["cameraCasts"]["pip"]["active"], "c1");
    EXPECT_LT(text.find("\"cameraBId\""), text.find("\"cameraCasts\""));
    EXPECT_LT(text.find("\"cameraCasts\""), text.find("\"cameraId\""));
    EXPECT_LT(text.find("\"cameraId\""), text.find("\"microphoneId\""));
}

TEST(DeviceChoiceStore, DamagedFileKeepsDefaultsAndIsLeftAlone)
{
    // The first and last texts are valid JSON but not objects, the empty file holds no JSON and
    // the third breaks off early. All four count as damaged, so loading gives defaults while both
    // kinds of save refuse to write.
    for (const std::string bytes : {"[1, 2]", "", "{\"cameraId\": ", "\"text\""}) {
        SCOPED_TRACE(bytes);
        testing::writeText(choiceFile(), bytes);
        EXPECT_EQ(DeviceChoiceStore::load(TestHome::path(), FileManager::standard()), RememberedDevices {});
        EXPECT_TRUE(DeviceChoiceStore::loadCasts(TestHome::path(), FileManager::standard()).empty());
        EXPECT_EQ(DeviceChoiceStore::save(DeviceChoice::chosen("c"), DeviceChoice::automatic(), "", TestHome::path(),
                      FileManager::standard()),
            "The device choice file is damaged. It was left alone.");
        EXPECT_EQ(DeviceChoiceStore::saveCast("pip", {"c", {"c"}, ""}, TestHome::path(), FileManager::standard()),
            "The device choice file is damaged. It was left alone.");
        EXPECT_EQ(testing::readText(choiceFile()), bytes);
    }
}

TEST(DeviceChoiceStore, CastsAreStoredPerLayoutKeyAndAnEmptySeatRemovesIt)
{
    const auto home = TestHome::path();
    // An unknown layout is ignored without a message, and no file is created for it. The check on
    // the file needs a home that has no choice file yet.
    EXPECT_EQ(DeviceChoiceStore::saveCast("no such layout", {"c", {"c"}, ""}, home, FileManager::standard()), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(choiceFile()));

    // The key is trimmed, lowered and joined with underscores, so " Side-By Side " is stored as
    // "side_by_side". The active camera "a" is missing from the members {"b"} and is put in front
    // of them, giving {"a", "b"}.
    EXPECT_EQ(DeviceChoiceStore::saveCast(" Side-By Side ", {"a", {"b"}, "b"}, home, FileManager::standard()), std::nullopt);
    const CameraCast::Cast casts = DeviceChoiceStore::loadCasts(home, FileManager::standard());
    ASSERT_EQ(casts.count("side_by_side"), 1u);
    EXPECT_EQ(casts.at("side_by_side"), (CameraSeat {"a", {"a", "b"}, "b"}));

    // A seat with no camera removes its entry, but the cameraCasts object itself stays in the
    // file, now empty.
    EXPECT_EQ(DeviceChoiceStore::saveCast("side_by_side", {}, home, FileManager::standard()), std::nullopt);
    EXPECT_EQ(nlohmann::json::parse(testing::readText(choiceFile()))["cameraCasts"], nlohmann::json::object());
}

TEST(DeviceChoiceStore, FailedWriteLeavesTheOldFileAndSaysWhy)
{
    testing::writeText(choiceFile(), R"({"cameraId": "old"})");
    FakeFileManager files;
    // The save goes through the fake that fails the write, while the last load uses the standard
    // manager and so sees what is really on disk.
    files.fail(FileOperation::write, "device-choice");
    const auto message = DeviceChoiceStore::save(DeviceChoice::chosen("new"), DeviceChoice::automatic(), "",
        TestHome::path(), files);
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(*message, StoredFile::named(TestHome::path() / ".ostrel" / "device-choice.json")
        + " could not be written: Input/output error.");
    EXPECT_EQ(DeviceChoiceStore::load(TestHome::path(), FileManager::standard()).cameraID, "old");
}

} // namespace
} // namespace ostrel
