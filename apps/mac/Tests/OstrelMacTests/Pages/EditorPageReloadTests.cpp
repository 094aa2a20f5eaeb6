// The editor page's reload: the whole-library pass (the take-layout migration, the list of takes)
// runs off the calling thread and only the latest pass is shown.
#include "Pages/Editor/EditorPageModel.hpp"
#include "Support/FakeBackgroundTasks.hpp"
#include "Support/FakeMainExecutor.hpp"
#include "Support/FileManager.hpp"

#include "QtTestApplication.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>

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
    EXPECT_TRUE(model.reloading());
    settle();
    EXPECT_FALSE(model.reloading());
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
}

} // namespace
} // namespace ostrel
