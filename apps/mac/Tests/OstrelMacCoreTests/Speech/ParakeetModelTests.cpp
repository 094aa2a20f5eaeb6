// Finding the speech model: which folders count as a model, the order of the places searched, and
// the remembered folder that a later search starts from.
#include "Speech/ParakeetModel.hpp"
#include "Speech/ParakeetError.hpp"
#include "Support/FakeFileManager.hpp"

#include "ErrorMatchers.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace fs = std::filesystem;

namespace ostrel {
namespace {

using testing::readText;
using testing::TestHome;
using testing::ThrowsError;
using testing::writeText;

// The fixtures below loop over this list both to write real files and to create links, so a name
// changed here changes every folder the tests build.
const std::vector<std::string> modelFiles = {"encoder.int8.onnx", "decoder.int8.onnx", "joiner.int8.onnx", "tokens.txt"};

// A complete model folder, or one where `empty` files hold nothing and `absent` ones are missing.
fs::path model(const fs::path& folder, const std::vector<std::string>& absent = {}, const std::vector<std::string>& empty = {})
{
    // A folder that already exists is no error here, so a model can be built inside another one,
    // as the first test does with a subfolder of "direct".
    fs::create_directories(folder);
    for (const std::string& file : modelFiles) {
        if (std::find(absent.begin(), absent.end(), file) != absent.end())
            continue;
        const bool isEmpty = std::find(empty.begin(), empty.end(), file) != empty.end();
        writeText(folder / file, isEmpty ? "" : "bytes of " + file);
    }
    return folder;
}

// The user's home sits one level below the test's own folder, which leaves room for models outside
// the home, such as "chosen" and "downloads".
fs::path home()
{
    return TestHome::path() / "user";
}

std::string rememberedPath()
{
    // Text that is not JSON, or that has no "path", throws here, so a bad memory fails the test
    // instead of comparing as an empty path.
    return nlohmann::json::parse(readText(home() / ".ostrel/parakeet-model.json")).at("path");
}

TEST(ParakeetModel, ValidatesAFolderOrItsModelSubfolders)
{
    const fs::path root = TestHome::path() / "models";
    const fs::path direct = model(root / "direct");
    model(direct / "parakeet-tdt-0.6b-v3");
    const fs::path onnxOnly = root / "onnx-only";
    model(onnxOnly / "parakeet-tdt-0.6b-v3", {"joiner.int8.onnx"});
    model(onnxOnly / "parakeet-tdt-0.6b-v3-onnx");
    const fs::path emptyTokens = model(root / "empty-tokens", {}, {"tokens.txt"});
    const fs::path folderTokens = model(root / "folder-tokens", {"tokens.txt"});
    // The name "tokens.txt" exists but is a directory, so a check for mere existence would wrongly
    // accept this folder.
    fs::create_directories(folderTokens / "tokens.txt");
    const fs::path linked = root / "linked";
    fs::create_directories(linked);
    for (const std::string& file : modelFiles)
        fs::create_symlink(direct / file, linked / file);
    const fs::path dangling = root / "dangling";
    fs::create_directories(dangling);
    // Creating a link does not require its target to exist; "nowhere" is never made, so each of
    // these names is present but leads to no file.
    for (const std::string& file : modelFiles)
        fs::create_symlink(root / "nowhere" / file, dangling / file);
    writeText(root / "a-file", "not a folder");

    const FileManager& files = FileManager::standard();
    const struct {
        const char* label;
        fs::path folder;
        std::optional<fs::path> expected;
    } cases[] = {
        {"the folder itself wins over a complete subfolder", direct, direct},
        {"an incomplete first subfolder gives way to the onnx one", onnxOnly, onnxOnly / "parakeet-tdt-0.6b-v3-onnx"},
        {"an empty token list is no model", emptyTokens, std::nullopt},
        {"a folder in a file's place is no model", folderTokens, std::nullopt},
        {"files behind links count", linked, linked},
        {"dangling links do not", dangling, std::nullopt},
        {"a file is not a folder", root / "a-file", std::nullopt},
        {"nothing at all", root / "absent", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // No match is an empty optional, not an error, so a missing folder and a plain file go
        // through the same comparison as the valid ones.
        EXPECT_EQ(ParakeetModel::validated(c.folder, files), c.expected);
    }
}

TEST(ParakeetModel, SearchRootsFollowTheEnvironmentInOrder)
{
    const fs::path h = "/h";
    // The blank HUGGINGFACE_HUB_CACHE gives no root at all, while the empty HF_HOME still yields
    // one.
    const auto roots = ParakeetModel::searchRoots(h, {{"HUGGINGFACE_HUB_CACHE", "  \n"}, {"HF_HOME", ""}, {"XDG_CACHE_HOME", " /x "}});
    const std::vector<fs::path> expected = {
        "/h/.ostrel/models/parakeet-tdt-0.6b-v3",
        "/hub", // HF_HOME + "/hub", the empty value itself adding nothing
        "/x /huggingface/hub",
        "/h/.cache/huggingface/hub",
        "/h/.cache/sherpa-onnx",
        "/h/.cache/parakeet-mlx",
        "/h/.cache/parakeet",
        "/h/Library/Application Support/sherpa-onnx",
        "/h/Library/Caches/sherpa-onnx",
        "/h/Library/Caches/huggingface",
        "/h/Library/Caches/sherpa-onnx",
        "/h/models",
        "/h/Library/Application Support",
        "/h/Library/Caches",
    };
    // Comparing the vectors checks order and repeats as well as content. Order matters because the
    // first root that holds a model wins.
    EXPECT_EQ(roots, expected);
    EXPECT_EQ(ParakeetModel::searchRoots(h, {}).size(), 12u);
    // With all three variables set, the 12 fixed roots grow by four: one for
    // HUGGINGFACE_HUB_CACHE, two for HF_HOME (the folder and its "hub") and one for
    // XDG_CACHE_HOME.
    EXPECT_EQ(ParakeetModel::searchRoots(h, {{"HUGGINGFACE_HUB_CACHE", "/c"}, {"HF_HOME", "/f"}, {"XDG_CACHE_HOME", "/x"}}).size(), 16u);
}

TEST(ParakeetModel, SearchFindsHubCachesAndEntersBroadFoldersOnlyByName)
{
    // A hub cache keeps a model three levels down, its files links into "blobs".
    const fs::path hub = home() / ".cache/huggingface/hub";
    const fs::path blobs = hub / "models--someone--parakeet/blobs";
    // This folder is a complete model in its own right, so a search that entered "blobs" could
    // return it instead of the snapshot.
    model(blobs);
    const fs::path snapshot = hub / "models--someone--parakeet/snapshots/0123abcd";
    fs::create_directories(snapshot);
    for (const std::string& file : modelFiles)
        fs::create_symlink(blobs / file, snapshot / file);
    // Hidden folders and "blobs" themselves are never entered, even when they hold a model.
    model(home() / "models/.hidden");
    // Under Library/Caches only names that promise a model are entered.
    model(home() / "Library/Caches/Assorted/model");
    // The capitals show that names are matched without regard to case. The model lies two levels
    // below Library/Caches.
    const fs::path promising = model(home() / "Library/Caches/My PARAKEET Models/v3");

    FileManager& files = FileManager::standard();
    EXPECT_EQ(ParakeetModel::search(hub, 6, false, files), snapshot);
    EXPECT_EQ(ParakeetModel::search(home() / "models", 6, false, files), std::nullopt);
    EXPECT_EQ(ParakeetModel::search(home() / "Library/Caches", 6, true, files), promising);
    // The second argument is the number of levels to descend. With 0 only the starting folder is
    // examined, and the model below it stays unfound.
    EXPECT_EQ(ParakeetModel::search(home() / "Library/Caches", 0, true, files), std::nullopt);

    // Both the snapshot and the promising folder are valid now; the hub comes earlier in the
    // search roots, so it wins and is written to the memory.
    EXPECT_EQ(ParakeetModel::locate(home(), {}, {}, files), snapshot);
    EXPECT_EQ(rememberedPath(), snapshot.string());
    // This removes the snapshot together with the blobs its links point to, so the remembered path
    // no longer validates and the search has to run again.
    fs::remove_all(hub);
    EXPECT_EQ(ParakeetModel::locate(home(), {}, {}, files), promising);
    EXPECT_EQ(rememberedPath(), promising.string()) << "a remembered folder that broke is replaced";
}

TEST(ParakeetModel, SearchStopsSixLevelsDown)
{
    FileManager& files = FileManager::standard();
    const fs::path root = TestHome::path() / "deep";
    const fs::path six = model(root / "1/2/3/4/5/6");
    EXPECT_EQ(ParakeetModel::search(root, 6, false, files), six);
    // A folder cannot be moved into itself, so "1" steps aside as "0" before it goes below a new
    // "1". The model ends at 1/0/2/3/4/5/6, seven levels down and one past the limit.
    fs::rename(root / "1", root / "0");
    fs::create_directories(root / "1");
    fs::rename(root / "0", root / "1/0");
    EXPECT_EQ(ParakeetModel::search(root, 6, false, files), std::nullopt);
}

TEST(ParakeetModel, TheRememberedFolderWinsWhileItStillValidates)
{
    FileManager& files = FileManager::standard();
    const fs::path chosen = model(TestHome::path() / "chosen");
    const fs::path executable = TestHome::path() / "app/bin/OstrelMac";
    const fs::path bundled = model(executable.parent_path() / "Parakeet");
    const fs::path installed = model(ParakeetModel::modelsFolder(home()));
    // The extra "other" key serves as a marker: it survives only as long as nobody rewrites the
    // file.
    writeText(home() / ".ostrel/parakeet-model.json", R"({"other": 1, "path": ")" + chosen.string() + R"("})");

    const auto bundle = ParakeetModel::bundleCandidates(executable);
    // Paths compare by their spelling, so the ".." has to stay in the second candidate unresolved.
    EXPECT_EQ(bundle, (std::vector<fs::path> {bundled, executable.parent_path() / ".." / "Resources" / "Parakeet"}));
    EXPECT_EQ(ParakeetModel::locate(home(), bundle, {}, files), chosen);
    EXPECT_EQ(readText(home() / ".ostrel/parakeet-model.json"), R"({"other": 1, "path": ")" + chosen.string() + R"("})")
        << "a folder found in the file is not written again";

    // One missing file is enough to break the remembered folder. The bundled model then comes
    // before the installed one, and the rewritten memory keeps only "path".
    fs::remove(chosen / "joiner.int8.onnx");
    EXPECT_EQ(ParakeetModel::status(home(), bundle, {}, files), (ParakeetModel::Status {true, bundled.string(), ""}));
    EXPECT_EQ(readText(home() / ".ostrel/parakeet-model.json"), R"({"path":")" + bundled.string() + R"("})");

    // Without an executable path there are no bundle candidates, so the bundled folder can only
    // come from the memory. Once that file is gone, the installed model is found instead.
    EXPECT_EQ(ParakeetModel::statusForApp(home(), std::nullopt, {}, files).path, bundled.string());
    fs::remove_all(home() / ".ostrel/parakeet-model.json");
    EXPECT_EQ(ParakeetModel::statusForApp(home(), std::nullopt, {}, files).path, installed.string());
}

TEST(ParakeetModel, DamagedMemoriesAreLeftAloneAndNoModelIsMissing)
{
    FakeFileManager files;
    // In turn: text that is not JSON, JSON that is not an object, a path that is not a string, and
    // an empty file. None may throw, and a search that finds nothing must not overwrite them.
    for (const std::string& text : {std::string("not json"), std::string("[1]"), std::string(R"({"path": 3})"), std::string()}) {
        SCOPED_TRACE(text);
        writeText(home() / ".ostrel/parakeet-model.json", text);
        EXPECT_EQ(ParakeetModel::status(home(), {}, {}, files), ParakeetModel::Status::missing());
        EXPECT_EQ(readText(home() / ".ostrel/parakeet-model.json"), text);
    }
    EXPECT_EQ(ParakeetModel::Status::missing().message, "Transcription model not detected");

    // A folder found while the memory cannot be written is still used.
    const fs::path installed = model(ParakeetModel::modelsFolder(home()));
    files.fail(FileOperation::write, "parakeet-model.json", -1);
    EXPECT_EQ(ParakeetModel::locate(home(), {}, {}, files), installed);
    // The empty text is what the last round of the loop left behind, so the refused write changed
    // nothing.
    EXPECT_EQ(readText(home() / ".ostrel/parakeet-model.json"), "");
}

TEST(ParakeetModel, AcceptRemembersTheModelInsideTheChosenFolder)
{
    FileManager& files = FileManager::standard();
    const fs::path parent = TestHome::path() / "downloads";
    const fs::path inner = model(parent / "parakeet-tdt-0.6b-v3-onnx");
    // The parent holds no model files itself; the status and the memory both name the inner
    // folder, not the one chosen.
    EXPECT_EQ(ParakeetModel::accept(parent, home(), files), (ParakeetModel::Status {true, inner.string(), ""}));
    EXPECT_EQ(rememberedPath(), inner.string());

    const fs::path broken = model(TestHome::path() / "broken", {}, {"tokens.txt"});
    EXPECT_THAT([&] { (void)ParakeetModel::accept(broken, home(), files); },
        ThrowsError<ParakeetError>("That folder is not a Parakeet model"));
    // A refused folder leaves the earlier choice in place, so validation has to come before the
    // memory is written.
    EXPECT_EQ(rememberedPath(), inner.string());
}

} // namespace
} // namespace ostrel
