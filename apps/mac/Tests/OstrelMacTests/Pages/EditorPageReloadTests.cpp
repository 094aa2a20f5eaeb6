// The editor page's reload: the whole-library pass (the take-layout migration, the list of takes)
// runs off the calling thread and only the latest pass is shown.
#include "Pages/Editor/EditorPageModel.hpp"
#include "Support/FakeBackgroundTasks.hpp"
#include "Support/FakeMainExecutor.hpp"
#include "Support/FileManager.hpp"

#include "QtTestApplication.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using testing::TestHome;

TEST(EditorPageReload, ThePassRunsOffTheCallingThreadAndOnlyTheLatestIsShown)
{
    const fs::path root = TestHome::path() / ".ostrel";
    const fs::path older = root / "take-2024-03-07-0915.mp4";
    testing::writeText(older, "older take");
    const fs::path placed = root / "takes/2024/03/07/take-2024-03-07-0915/take-2024-03-07-0915.mp4";
    FakeBackgroundTasks background;
    FakeMainExecutor main;
    EditorPageModel model(TestHome::path(), FileManager::standard());
    model.setRunners(&background, &main);
    const auto settle = [&] {
        while (background.runAll() + main.drain() > 0) {
        }
    };

    model.reload();
    EXPECT_TRUE(model.reloading());
    EXPECT_TRUE(fs::exists(older)) << "the migration does not run on the calling thread";
    // Asked again while the pass runs: that pass's takes are dropped, a fresh pass follows.
    model.reload();
    EXPECT_EQ(background.pending(), 1U);
    ASSERT_TRUE(background.runNext());
    (void)main.drain();
    EXPECT_TRUE(fs::exists(placed)) << "the first pass moved the take";
    EXPECT_TRUE(model.state().takes.empty()) << "but its list came after the second request";
    EXPECT_FALSE(model.state().takesRead) << "so the picker still says the takes are being read";
    EXPECT_TRUE(model.reloading());
    settle();
    EXPECT_FALSE(model.reloading());
    EXPECT_TRUE(model.state().takesRead);
    ASSERT_EQ(model.state().takes.size(), 1U);
    EXPECT_EQ(model.state().takes.front().url, placed);

    // The open take is shown at once; its file going away drops it when the next pass lands.
    model.pick(model.state().takes.front());
    EXPECT_EQ(model.state().selected, placed);
    settle();
    EXPECT_EQ(model.state().selected, placed);
    fs::remove(placed);
    model.reload();
    settle();
    EXPECT_FALSE(model.state().selected);
    EXPECT_TRUE(model.state().takes.empty());
    EXPECT_TRUE(model.state().takesRead) << "no takes, and the picker says so";
}

// The page's periodic reload reads nothing while nothing it looks at has changed, however many
// takes the library holds; a take added to the folder, or a side file of the open take replaced
// (as every write replaces one), and it reads again.
TEST(EditorPageReload, APeriodicReloadReadsNothingUntilAFileItLooksAtChanges)
{
    const fs::path root = TestHome::path() / ".ostrel";
    const fs::path take = root / "takes/2024/03/07/take-2024-03-07-0915/take-2024-03-07-0915.mp4";
    testing::writeText(take, "a take");
    FakeBackgroundTasks background;
    FakeMainExecutor main;
    EditorPageModel model(TestHome::path(), FileManager::standard());
    model.setRunners(&background, &main);
    // Ticks until one finds nothing to read (a pass may itself write what the next one looks at).
    const auto quietens = [&] {
        for (int tick = 0; tick < 3; ++tick) {
            model.reloadWhenChanged();
            if (!model.reloading())
                return true;
            while (background.runAll() + main.drain() > 0) {
            }
        }
        return false;
    };
    ASSERT_TRUE(quietens());
    ASSERT_EQ(model.state().takes.size(), 1U);
    model.pick(model.state().takes.front());
    ASSERT_TRUE(quietens());
    model.reloadWhenChanged();
    EXPECT_FALSE(model.reloading());
    EXPECT_EQ(background.pending(), 0U);

    for (const auto& [label, change] : std::vector<std::pair<std::string, std::function<void()>>> {
             {"a side file of the open take replaced",
                 [&] {
                     testing::writeText(take.parent_path() / "written.tmp", "{}");
                     fs::rename(take.parent_path() / "written.tmp", take.parent_path() / "captions.json");
                 }},
             {"a new take in the folder", [&] { testing::writeText(root / "take-2024-03-08-1000.mp4", "new take"); }},
         }) {
        SCOPED_TRACE(label);
        change();
        model.reloadWhenChanged();
        EXPECT_TRUE(model.reloading());
        EXPECT_TRUE(quietens());
    }
}

} // namespace
} // namespace ostrel
