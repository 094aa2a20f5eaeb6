/*
 * Checks how a text or a folder becomes a ParakeetBundlePlan: ready with one folder, missing, or
 * refused as a remote address. The tests lay out real folders with modelFolder and compare whole
 * plans, so a ready plan has to carry the right folder too. Text goes through plan, which also
 * trims it and reads file addresses; planFolder takes a path or nothing.
 */
#include "ParakeetPlan/ParakeetModelLocator.hpp"

#include "TestHome.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

namespace fs = std::filesystem;

namespace ostrel {
namespace {

using testing::TestHome;
using testing::writeText;

// A folder holding every required path, except those named in `without`.
fs::path modelFolder(const fs::path& folder, const std::vector<std::string>& without = {})
{
    fs::create_directories(folder);
    for (std::string_view relative : ParakeetModelLocator::requiredRelativePaths) {
        // A name in `without` has to match a required path exactly; a misspelt one leaves nothing
        // out and the folder comes out complete.
        if (std::find(without.begin(), without.end(), relative) == without.end())
            writeText(folder / relative, "x");
    }
    return folder;
}

// Runs `body` with the working directory set to `folder`, and puts the old one back.
template<typename Body>
void inFolder(const fs::path& folder, Body body)
{
    // The working directory belongs to the whole process. A failed EXPECT_ still returns from
    // `body`, so the old directory comes back; a `body` that throws would skip that.
    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    body();
    fs::current_path(previous);
}

TEST(ParakeetModelLocator, TextsThatNameNoFolderOrARemoteAddress)
{
    const fs::path home = TestHome::path();
    // This folder is complete on disk, so the refusal expected for it below has to come from the
    // `://` in the text and outrank what the disk holds.
    modelFolder(home / "weird://name");
    const struct {
        const char* label;
        std::string text;
        ParakeetBundlePlan expected;
    } cases[] = {
        {"empty", "", ParakeetBundlePlan::missing()},
        {"only blanks", " \n\t \u3000", ParakeetBundlePlan::missing()},
        {"network share", "smb://server/models", ParakeetBundlePlan::refusedRemoteURL()},
        {"upper-case scheme", "HTTPS://example.org/model", ParakeetBundlePlan::refusedRemoteURL()},
        {"local path with a scheme mark inside", (home / "weird://name").string(), ParakeetBundlePlan::refusedRemoteURL()},
        {"file address of another host", "file://server/share/model", ParakeetBundlePlan::refusedRemoteURL()},
        {"folder that does not exist", (home / "absent").string(), ParakeetBundlePlan::missing()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ParakeetModelLocator::plan(c.text), c.expected);
    }
    EXPECT_EQ(ParakeetModelLocator::planFolder(std::nullopt), ParakeetBundlePlan::missing());
}

TEST(ParakeetModelLocator, CandidatesAreTheFolderThenItsTwoSubfoldersInOrder)
{
    const fs::path home = TestHome::path();
    const fs::path direct = modelFolder(home / "direct");
    // `direct` and this subfolder are both complete, so only the order of the candidates decides.
    modelFolder(direct / ParakeetModelLocator::folderName);
    const fs::path both = home / "both";
    modelFolder(both / ParakeetModelLocator::folderName);
    modelFolder(both / ParakeetModelLocator::onnxFolderName);
    const fs::path onnxOnly = home / "onnx-only";
    modelFolder(onnxOnly / ParakeetModelLocator::onnxFolderName);
    // The plain subfolder exists but lacks one file, so a search that stopped at the first
    // existing subfolder would not reach the onnx one.
    modelFolder(onnxOnly / ParakeetModelLocator::folderName, {"joiner.int8.onnx"});
    const fs::path noTokens = home / "no-tokens";
    modelFolder(noTokens, {"tokens.txt"});
    modelFolder(noTokens / ParakeetModelLocator::folderName, {"tokens.txt"});
    modelFolder(noTokens / ParakeetModelLocator::onnxFolderName, {"tokens.txt"});

    const struct {
        const char* label;
        fs::path folder;
        ParakeetBundlePlan expected;
    } cases[] = {
        {"the folder itself wins over complete subfolders", direct, ParakeetBundlePlan::ready(direct)},
        {"the plain subfolder wins over the onnx one", both, ParakeetBundlePlan::ready(both / ParakeetModelLocator::folderName)},
        {"an incomplete subfolder is passed over", onnxOnly, ParakeetBundlePlan::ready(onnxOnly / ParakeetModelLocator::onnxFolderName)},
        {"one file lacking in every candidate", noTokens, ParakeetBundlePlan::missing()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ParakeetModelLocator::plan(c.folder.string()), c.expected);
        EXPECT_EQ(ParakeetModelLocator::planFolder(c.folder), c.expected);
    }
}

TEST(ParakeetModelLocator, OnlyPresenceCountsAndBrokenLinksAreAbsent)
{
    const fs::path home = TestHome::path();
    const fs::path folders = modelFolder(home / "folders", {"tokens.txt"});
    // A directory stands where the tokens file belongs, and the plan is still ready: the path has
    // to exist, whatever its kind.
    fs::create_directories(folders / "tokens.txt");
    EXPECT_EQ(ParakeetModelLocator::plan(folders.string()), ParakeetBundlePlan::ready(folders));

    const fs::path dangling = modelFolder(home / "dangling", {"tokens.txt"});
    // The link itself exists but its target does not, so the check has to follow links.
    fs::create_symlink(home / "nowhere.txt", dangling / "tokens.txt");
    EXPECT_EQ(ParakeetModelLocator::plan(dangling.string()), ParakeetBundlePlan::missing());
}

TEST(ParakeetModelLocator, TrimsTheTextAndResolvesRelativePathsAgainstTheWorkingDirectory)
{
    const fs::path home = TestHome::path();
    const fs::path folder = modelFolder(home / "my models");
    EXPECT_EQ(ParakeetModelLocator::plan("\n  " + folder.string() + " \t\n"), ParakeetBundlePlan::ready(folder));
    inFolder(home, [&] { EXPECT_EQ(ParakeetModelLocator::plan(" my models "), ParakeetBundlePlan::ready(folder)); });
    // From inside the folder the same text means `my models/my models`, which does not exist.
    inFolder(folder, [&] { EXPECT_EQ(ParakeetModelLocator::plan("my models"), ParakeetBundlePlan::missing()); });
}

TEST(ParakeetModelLocator, FileAddressesOfThisMachineNameTheirPath)
{
    const fs::path folder = modelFolder(TestHome::path() / "my models");
    std::string escaped = folder.string();
    // `my models` becomes `my%20models`. The folder name guarantees a blank to find; without one,
    // replace would throw.
    escaped.replace(escaped.find(' '), 1, "%20");
    EXPECT_EQ(ParakeetModelLocator::plan("FILE://" + escaped), ParakeetBundlePlan::ready(folder));
    EXPECT_EQ(ParakeetModelLocator::plan("file://localhost" + folder.string()), ParakeetBundlePlan::ready(folder));
}

} // namespace
} // namespace ostrel
