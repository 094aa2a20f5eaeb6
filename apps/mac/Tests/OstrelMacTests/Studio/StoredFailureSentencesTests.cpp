// What every page that saves a file says when the save fails: the data folder moved away while the
// studio runs, or a full disk. Each page's store is driven as the page drives it and its sentence
// made as the page makes it, so a page that words a failure of its own, glues two sentences or
// doubles a stop is caught here.
#include "Composite/BackgroundLibrary.hpp"
#include "Capture/ProjectSourceList.hpp"
#include "Controllers/PrompterController.hpp"
#include "Home/LegacyPaths.hpp"
#include "Library/BrandKit.hpp"
#include "Library/BrandKitStore.hpp"
#include "Library/LibraryProjects.hpp"
#include "Library/LibraryView.hpp"
#include "Library/LibrarySettings.hpp"
#include "Library/PrompterStore.hpp"
#include "Library/RecoveryOffers.hpp"
#include "Live/StreamPresetEdit.hpp"
#include "Pages/Settings/SettingsPaneKit.hpp"
#include "Platform/Keychain/FakeKeychain.hpp"
#include "Share/UploadDeskBookkeeping.hpp"
#include "Studio/BubbleLayouts.hpp"
#include "Studio/PreviewStill.hpp"
#include "Studio/RecordDeck.hpp"
#include "Studio/StudioPresetEdit.hpp"
#include "Support/FileManager.hpp"
#include "Support/HeldFolder.hpp"
#include "Support/StoredFile.hpp"
#include "TestHome.hpp"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>

namespace ostrel {
namespace {

namespace fs = std::filesystem;

// The disk as it is, but every file written finds it full.
class FullDisk final : public FileManager {
public:
    void writeFile(const fs::path& path, std::string_view, std::optional<fs::perms>) override
    {
        throw fs::filesystem_error("cannot write", path, std::make_error_code(std::errc::no_space_on_device));
    }
};

// The sentence a page shows for the failure of `step`, made as StoredFile makes it.
std::string failureOf(const std::function<void()>& step)
{
    try {
        step();
    } catch (const std::exception& error) {
        return StoredFile::failure(error);
    }
    return {};
}

std::size_t countOf(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

struct Page {
    const char* label;
    // Saves through `files` as the page does and returns the page's sentence.
    std::function<std::string(FileManager& files)> save;
};

std::vector<Page> pages(const fs::path& image)
{
    const fs::path home = testing::TestHome::path();
    const LegacyPaths paths {home};
    const PrompterAnchor anchor {paths.dotOstrel() / HomeFiles::catalog, "talk"};
    const fs::path movie = home / "take.mp4";
    return {
        {"the bubble's Remember per layout",
            [=](FileManager& files) {
                return failureOf([&] { BubbleLayouts::set(true, 1, "pip", {0, 0}, home, files); });
            }},
        {"a new preset",
            [=](FileManager& files) {
                return failureOf([&] {
                    (void)StudioPresetEdit::add(paths, "Desk", StudioLayout::pip, true, {}, "camera-1", {}, {},
                        std::nullopt, files);
                });
            }},
        {"the prompter's closing save",
            [=](FileManager& files) {
                const std::string note = failureOf([&] { (void)LibraryDesk::savePrompter(PrompterScript::standard, anchor, files); });
                return PrompterController::keptNote({anchor, PrompterScript::standard}, note);
            }},
        {"a still of the preview",
            [=](FileManager& files) { return PreviewStill::save("jpeg", home, 1, PreviewStill::noPicture, files).error; }},
        {"a background image",
            [=](FileManager& files) { return failureOf([&] { (void)BackgroundLibrary(home).importImage(image, files); }); }},
        {"a brand kit on Settings",
            [=](FileManager& files) {
                try {
                    (void)LibraryDesk::saveBrand(paths, BrandKit::ostrel, files);
                } catch (const std::exception& error) {
                    return SettingsPaneKit::sentence(error).toStdString();
                }
                return std::string();
            }},
        {"the recording folder on Settings",
            [=](FileManager& files) {
                FakeKeychain keychain;
                try {
                    (void)LibraryDesk::setStorageFolder(paths, (home / "Takes").string(), files, keychain);
                } catch (const std::exception& error) {
                    return SettingsPaneKit::sentence(error).toStdString();
                }
                return std::string();
            }},
        {"automatic upload on Settings",
            [=](FileManager& files) {
                FakeKeychain keychain;
                return UploadDesk::saveAutoUpload(true, paths, files, keychain).value_or("");
            }},
        {"a project's list of sources",
            [=](FileManager& files) { return ProjectSourceList {{}, true}.save(home, files).value_or(""); }},
        {"a saved take the library notes",
            [=](FileManager& files) {
                return RecordDeck::savedNote(failureOf([&] { (void)LibraryDesk::finishRecovery(paths, movie.string(), files); }));
            }},
    };
}

// A folder with what the pages find there before the failure: a project for the prompter, a
// take's open recovery entry, and a picture to import.
fs::path preparedHome()
{
    const LegacyPaths paths {testing::TestHome::path()};
    (void)LibraryDesk::noteProject(paths, "talk", "Talk", FileManager::standard());
    (void)LibraryDesk::noteRecovery(paths, "recording", (testing::TestHome::path() / "take.mp4").string(), FileManager::standard());
    const fs::path image = testing::TestHome::path() / "backdrop.png";
    QImage picture(16, 9, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    EXPECT_TRUE(picture.save(QString::fromStdString(image.string()), "PNG"));
    return image;
}

// Whole, once, with one full stop at the end: no sentence glued to a clause, and no stop doubled.
void expectOneWholeSaying(const std::string& said, const std::string& reason)
{
    EXPECT_EQ(countOf(said, reason), 1u) << said;
    EXPECT_TRUE(said.ends_with('.')) << said;
    EXPECT_EQ(said.find(".."), std::string::npos) << said;
    EXPECT_EQ(said.find(". could"), std::string::npos) << said;
}

TEST(StoredFailureSentencesTests, EveryPageSaysTheDataFolderWentAwayOnceAndWhole)
{
    const fs::path image = preparedHome();
    const fs::path data = LegacyPaths {testing::TestHome::path()}.dotOstrel();
    HeldFolder::hold(data);
    fs::rename(data, testing::TestHome::path() / "moved-away");
    const std::string lost = HeldFolder::lostSentence(data);
    for (const Page& page : pages(image)) {
        SCOPED_TRACE(page.label);
        expectOneWholeSaying(page.save(FileManager::standard()), lost);
        EXPECT_FALSE(fs::exists(data)) << "not made again";
    }
    // The Live page's destinations are written where the studio keeps them, whatever the disk.
    std::string destinations;
    try {
        (void)StreamPresetEdit::save(LegacyPaths {testing::TestHome::path()}.streamPresetsFile(), "Main", "rtmp://h/app");
    } catch (const StreamPresetError& error) {
        destinations = error.what();
    }
    expectOneWholeSaying(destinations, lost);
    HeldFolder::hold(testing::TestHome::path() / "none");
}

TEST(StoredFailureSentencesTests, EveryPageSaysAFullDiskOnceAndWhole)
{
    const fs::path image = preparedHome();
    FullDisk files;
    for (const Page& page : pages(image)) {
        SCOPED_TRACE(page.label);
        const std::string said = page.save(files);
        expectOneWholeSaying(said, "No space left on device");
        EXPECT_NE(said.find("could not be written"), std::string::npos) << "what could not be done: " << said;
    }
}

} // namespace
} // namespace ostrel
