/*
 * Checks how a stored studio preset reaches a Compositor, first directly through apply and then
 * through resume, which looks up the active preset in a catalog file. The catalog is found by way
 * of settings.json, so that file has to be written before resume runs. Both tests read the outcome
 * back from the compositor, and the second also compares the file text.
 */
#include "Composite/StudioPresetApply.hpp"

#include "Composite/Compositor.hpp"
#include "Home/LegacyPaths.hpp"
#include "Support/FileManager.hpp"

#include "TestHome.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using nlohmann::json;
using testing::TestHome;

LegacyPaths paths() { return LegacyPaths {TestHome::path()}; }

// The catalog of a recording folder that settings.json names, as the library finds it.
std::filesystem::path catalogFile()
{
    const auto folder = TestHome::path() / "Recordings";
    testing::writeText(paths().settingsFile(), json {{"folder", folder.string()}}.dump());
    return folder / "studio-catalog.json";
}

TEST(StudioPresetEdit, ApplySwitchesNoiseReductionCameraAndLayoutOnly)
{
    LookSetup quiet;
    quiet.micNoiseReduction = true;
    struct Case {
        const char* label;
        StudioPresetRecord preset;
        StudioLayout layout;
        bool camera;
        bool noiseReduction;
    };
    const std::vector<Case> cases {
        {"camera scene wins over the layout", {.layout = "grid", .scene = "camera", .setup = quiet},
            StudioLayout::fullCamera, true, true},
        {"both turns the camera on", {.layout = "threeWay", .scene = "both"}, StudioLayout::threeWay, true, false},
        {"unknown layout and scene keep them", {.layout = "mosaic", .scene = "stage"}, StudioLayout::smart, false,
            false},
        {"screen turns the camera off", {.layout = "full", .scene = "screen"}, StudioLayout::full, false, false},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.label);
        Compositor compositor;
        // The start state differs from what the cases expect wherever it can: noise reduction
        // begins on, so the three cases that end with it off show that a preset without a setup
        // still writes its value. An unknown layout must leave smart in place, and an unknown
        // scene must leave the camera off.
        compositor.setLayout(StudioLayout::smart);
        compositor.setCameraEnabled(false);
        compositor.setMicNoiseReduction(true);
        StudioPresetEdit::apply(item.preset, compositor);
        EXPECT_EQ(compositor.layout(), item.layout);
        EXPECT_EQ(compositor.isCameraEnabled(), item.camera);
        EXPECT_EQ(compositor.micNoiseReduction(), item.noiseReduction);
    }
}

TEST(StudioPresetEdit, ResumeAppliesOnlyTheActivePresetAndWritesNothing)
{
    const auto file = catalogFile();
    // The active id matches no preset in the list, so resume must return nothing and leave the
    // compositor with the pip layout it was built with.
    testing::writeText(file, json::parse(R"({"active_preset": "gone", "presets": [{"id": "grid", "layout": "grid"}]})").dump());
    const std::string before = testing::readText(file);
    Compositor compositor;
    EXPECT_EQ(StudioPresetEdit::resume(paths(), compositor, FileManager::standard()), std::nullopt);
    EXPECT_EQ(compositor.layout(), StudioLayout::pip);
    EXPECT_EQ(testing::readText(file), before);

    // Same compositor, now with a matching id, so the change from pip to grid can only come from
    // this second resume.
    testing::writeText(file, json::parse(R"({"active_preset": "grid", "presets": [{"id": "grid", "layout": "grid"}]})").dump());
    const auto resumed = StudioPresetEdit::resume(paths(), compositor, FileManager::standard());
    ASSERT_TRUE(resumed.has_value());
    EXPECT_EQ(resumed->id, "grid");
    EXPECT_EQ(compositor.layout(), StudioLayout::grid);
    EXPECT_FALSE(compositor.isCameraEnabled());
}

} // namespace
} // namespace ostrel
