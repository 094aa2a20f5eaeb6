/*
 * Checks the editor's small calculations against literal values: player seconds to milliseconds, a
 * pin that masks the player's position after a seek, load numbering, watched paths and the preview
 * height. Time is passed in as an argument, so the pin is tested without waiting. The path watch
 * is a shared object that outlives a test, while the preview height goes through a JSON file under
 * the test home.
 */
#include "Editor/EditorPlayhead.hpp"
#include "Editor/EditorPreview.hpp"
#include "Editor/LatestLoad.hpp"
#include "Editor/PlayheadPin.hpp"
#include "Takes/EditorWatch.hpp"
#include "Support/FakeFileManager.hpp"
#include "Support/FileManager.hpp"

#include "TestHome.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using testing::readText;
using testing::TestHome;
using testing::writeText;

TEST(EditorPlayhead, TurnsPlayerSecondsIntoWholeMilliseconds)
{
    // 1.2345 s is 1234.5 ms and rounds up to 1235. The second argument is an upper limit, 12 s
    // being cut to 5000, and 0 there means no limit.
    EXPECT_EQ(EditorPlayhead::ms(1.2345, 0), 1235u);
    EXPECT_EQ(EditorPlayhead::ms(12.0, 5000), 5000u);
    EXPECT_EQ(EditorPlayhead::ms(-3, 0), 0u);
    EXPECT_EQ(EditorPlayhead::ms(std::nan(""), 0), 0u);
    EXPECT_EQ(EditorPlayhead::ms(1e300, 0), std::numeric_limits<std::uint64_t>::max());
    EXPECT_TRUE(EditorPlayhead::landed(1000, 1040, 40));
    EXPECT_FALSE(EditorPlayhead::landed(1000, 1041, 40));
    // Equal second and third values keep the first, 700. When they differ, 900 against 500, the
    // second value wins and the flag is set.
    EXPECT_EQ(EditorPlayhead::afterReload(700, 900, 900), (EditorPlayhead::AfterReload{700, false}));
    EXPECT_EQ(EditorPlayhead::afterReload(700, 900, 500), (EditorPlayhead::AfterReload{900, true}));
    EXPECT_EQ(EditorPlayhead::afterReload(900, 900, std::nullopt), (EditorPlayhead::AfterReload{900, false}));
}

TEST(EditorPlayhead, APinHoldsTheSoughtTimeUntilThePlayerArrivesOrTimeRunsOut)
{
    const auto start = std::chrono::steady_clock::time_point{} + 100s;
    PlayheadPin pin;
    pin.hold(10000, start);
    EXPECT_EQ(pin.shown(4000, start + 1s), 10000u);
    // 9970 is 30 ms short of 10000 and counts as arrival. The pin then clears itself, which is why
    // it equals a fresh one.
    EXPECT_EQ(pin.shown(9970, start + 1100ms), 9970u);
    EXPECT_EQ(pin, PlayheadPin{});

    pin.hold(10000, start);
    // The time limit is inclusive: at 1500 ms the pin still holds, one millisecond later the
    // player's own position shows through.
    EXPECT_EQ(pin.shown(4000, start + 1500ms), 10000u);
    EXPECT_EQ(pin.shown(4000, start + 1501ms), 4000u);
    EXPECT_EQ(pin.shown(4100, start + 1600ms), 4100u);
}

TEST(EditorPlayhead, OnlyTheLatestLoadIsCurrent)
{
    LatestLoad loads;
    EXPECT_EQ(loads.begin(300), 1);
    EXPECT_EQ(loads.begin(500), 2);
    EXPECT_FALSE(loads.isCurrent(1));
    EXPECT_TRUE(loads.isCurrent(2));
    loads.want(800);
    EXPECT_EQ(loads.playheadMs(), 800u);
}

TEST(EditorWatch, HoldsStandardizedPathsPerTokenAndForgetsBlankOnes)
{
    auto& watch = EditorWatch::shared();
    watch.replace("A", std::string(" /takes/x/../a.mp4\n"));
    watch.replace("B", std::string("/takes/a.mp4"));
    EXPECT_TRUE(watch.paths().contains("/takes/a.mp4"));
    // Both tokens hold the same path after trimming and resolving "x/..", so it disappears only
    // once each is forgotten, by a blank string or by no value.
    watch.replace("A", std::string("   "));
    watch.replace("B", std::nullopt);
    EXPECT_FALSE(watch.paths().contains("/takes/a.mp4"));
}

TEST(EditorPreview, ClampsDragsNudgesAndRemembersTheHeight)
{
    EXPECT_EQ(EditorStage::clampPreview(139.5), 140);
    EXPECT_EQ(EditorStage::clampPreview(420.5), 421);
    EXPECT_EQ(EditorStage::clampPreview(1e9), 900);
    // Finite heights are held within 140 to 900, but an infinite one has no nearest sensible
    // height and gives the default, 420.
    EXPECT_EQ(EditorStage::clampPreview(INFINITY), 420);
    // A stored height of zero or less counts as nothing stored and gives 420, where clamping -5
    // would give 140.
    EXPECT_EQ(EditorStage::storedPreview(0), 420);
    EXPECT_EQ(EditorStage::storedPreview(-5), 420);
    EXPECT_EQ(EditorStage::clampPreview(-5), 140);
    EXPECT_EQ(EditorStage::draggedPreview(420, -300), 140);
    EXPECT_EQ(EditorStage::draggedPreview(420, NAN), 420);
    EXPECT_EQ(EditorStage::nudgedPreview(890, true, false), 900);
    EXPECT_EQ(EditorStage::nudgedPreview(150, false, true), 140);
    // With the last flag set the step is 48, so 420 becomes 468.
    EXPECT_EQ(EditorStage::nudgedPreview(420, true, true), 468);

    const auto file = TestHome::path() / ".ostrel/editor-preview.json";
    EXPECT_EQ(EditorStage::readPreview(file, FileManager::standard()), 420);
    EditorStage::writePreview(2000, file, FileManager::standard());
    EXPECT_EQ(readText(file), "{\"px\":900}");
    // Reading clamps as well, 1200 to 900, since the file may hold anything. A number in quotes or
    // an empty file falls back to 420.
    for (const auto& [text, height] : std::vector<std::pair<std::string, int>>{{"{\"px\": 1200}", 900}, {"{\"px\": \"300\"}", 420}, {"", 420}}) {
        SCOPED_TRACE(text);
        writeText(file, text);
        EXPECT_EQ(EditorStage::readPreview(file, FileManager::standard()), height);
    }
    FakeFileManager failing;
    failing.fail(FileOperation::write, "editor-preview", -1);
    // A failed write reaches the caller as an exception, and the file keeps the empty text from
    // the last round of the loop.
    EXPECT_THROW(EditorStage::writePreview(500, file, failing), std::filesystem::filesystem_error);
    EXPECT_EQ(readText(file), "");
}

} // namespace
} // namespace ostrel
