/*
 * Checks how prompter settings are normalised, limited and stored in a project of the catalog. The
 * first test calls the rule functions on plain strings. The others use a fixture that writes a
 * catalog with one current project to the test home, then change its script through `LibraryDesk`
 * and look at the returned value, the file, or both. An anchor obtained from `openPrompter` tells
 * `savePrompter` which catalog file and project to write to.
 */
#include "Library/PrompterStore.hpp"

#include "Home/LegacyPaths.hpp"
#include "Library/LibraryDesk.hpp"
#include "Home/LibraryError.hpp"
#include "Library/LibraryView.hpp"
#include "Support/FileManager.hpp"

#include "ErrorMatchers.hpp"
#include "TestHome.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using nlohmann::json;
using testing::ThrowsError;

TEST(PrompterStore, NormalFormsOfAlignFontAndColor)
{
    EXPECT_EQ(LibraryRules::prompterAlign(" Middle "), "center");
    EXPECT_EQ(LibraryRules::prompterAlign("RIGHT"), "right");
    EXPECT_EQ(LibraryRules::prompterFont("SYSTEM"), "");
    EXPECT_EQ(LibraryRules::prompterFont(" Mono "), "mono");
    // A font list keeps its capitals, while the known name " Mono " is trimmed and lowercased.
    EXPECT_EQ(LibraryRules::prompterFont("Helvetica Neue, Arial"), "Helvetica Neue, Arial");
    // Three digits are doubled one by one: A, B, C become aa, bb, cc. The leading # is optional on
    // input and present in the result.
    EXPECT_EQ(LibraryRules::prompterColor("ABC"), "#aabbcc");
    EXPECT_EQ(LibraryRules::prompterColor("#FfFfFf"), "#ffffff");
    EXPECT_EQ(LibraryRules::prompterColor("F0a"), "#ff00aa");

    const std::string align = "prompter alignment is left, center, or right";
    const std::string font = "prompter font uses letters, numbers, spaces, commas, or a hyphen";
    const std::string color = "prompter color is a hex color such as #ffffff";
    EXPECT_THAT([] { (void)LibraryRules::prompterAlign("justify"); }, ThrowsError<LibraryError>(align));
    EXPECT_THAT([] { (void)LibraryRules::prompterFont("Café"); }, ThrowsError<LibraryError>(font));
    // Each letter here is allowed, so it is the length of 65 that is refused, with the same
    // message.
    EXPECT_THAT([] { (void)LibraryRules::prompterFont(std::string(65, 'a')); }, ThrowsError<LibraryError>(font));
    // Five digits fit neither the short nor the long form; the next value has the right length but
    // no hex digits.
    EXPECT_THAT([] { (void)LibraryRules::prompterColor("abcde"); }, ThrowsError<LibraryError>(color));
    EXPECT_THAT([] { (void)LibraryRules::prompterColor("gggggg"); }, ThrowsError<LibraryError>(color));
}

// The project starts without a `prompter` object, so tests can see what the first write fills in.
// GoogleTest builds a new fixture for each test and runs `SetUp` before its body.
class PrompterDesk : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::writeText(paths.dotOstrel() / "studio-catalog.json",
            json{{"current_project", "p1"}, {"projects", {{{"id", "p1"}, {"name", "Launch"}}}}}.dump());
    }

    // Reads the file again on each call, so it shows what was written and not what a call
    // returned.
    json storedPrompter() const
    {
        return json::parse(testing::readText(paths.dotOstrel() / "studio-catalog.json"))["projects"][0]["prompter"];
    }

    LegacyPaths paths{testing::TestHome::path()};
    FileManager& files = FileManager::standard();
};

TEST_F(PrompterDesk, SetPrompterClampsSizesAndKeepsWhatIsNotGiven)
{
    (void)LibraryDesk::setPrompter(paths, "p1", "Hello", 150, std::string(" Left "), std::nullopt, std::string("F0A"), 8, 1000,
        true, std::nullopt, files);
    auto row = storedPrompter();
    // The size 8 is raised to 12 and the margin 1000 lowered to 240. Settings that were not given
    // are written too, with their standard values.
    EXPECT_EQ(row, (json{{"text", "Hello"}, {"speed", 150}, {"font_size", 12}, {"mirror", true}, {"paused", false},
                       {"align", "left"}, {"font", ""}, {"color", "#ff00aa"}, {"margin", 240}, {"excluded_from_capture", true}}));

    const auto view = LibraryDesk::setPrompter(paths, "p1", "Again", 90, std::nullopt, std::nullopt, std::nullopt, 500,
        std::nullopt, std::nullopt, std::nullopt, files);
    // The size 500 is capped at 160. Alignment and mirroring were passed as `nullopt` and keep the
    // values of the first call.
    EXPECT_EQ(view.prompter.fontSize, 160U);
    EXPECT_EQ(view.prompter.align, "left");
    EXPECT_TRUE(view.prompter.mirror);
}

TEST_F(PrompterDesk, SpeedZeroFailsFirstAndUnknownProjectsAreRefused)
{
    const std::string speed = "the prompter speed must be at least 1 word per minute";
    // Both the speed and the project are wrong here, and the speed error must win.
    EXPECT_THAT([&] { (void)LibraryDesk::setPrompter(paths, "nope", "", 0, std::nullopt, std::nullopt, std::nullopt,
                          std::nullopt, std::nullopt, std::nullopt, std::nullopt, files); },
        ThrowsError<LibraryError>(speed));
    PrompterScript script = PrompterScript::standard;
    script.speed = 0;
    const PrompterAnchor anchor{paths.dotOstrel() / "studio-catalog.json", "nope"};
    EXPECT_THAT([&] { (void)LibraryDesk::savePrompter(script, anchor, files); }, ThrowsError<LibraryError>(speed));
    script.speed = 120;
    // With a valid speed the same anchor gets as far as the project check.
    EXPECT_THAT([&] { (void)LibraryDesk::savePrompter(script, anchor, files); },
        ThrowsError<LibraryError>("that project is not in the list"));
}

TEST_F(PrompterDesk, SavePrompterStoresTheNormalisedScriptInTheAnchorsProject)
{
    PrompterScript script = PrompterScript::standard;
    script.text = "Welcome";
    script.align = "centre";
    script.color = "ABC";
    script.fontSize = 300;
    const auto open = LibraryDesk::openPrompter(paths, files);
    EXPECT_EQ(open.anchor.projectID, "p1");
    const auto stored = LibraryDesk::savePrompter(script, open.anchor, files);
    EXPECT_EQ(stored.align, "center");
    EXPECT_EQ(stored.color, "#aabbcc");
    EXPECT_EQ(stored.fontSize, 160U);
    // The returned script is the stored form, with "centre" as "center" and 300 as 160, so reading
    // it back must give an equal one.
    EXPECT_EQ(LibraryDesk::openPrompter(paths, files).script, stored);
}

TEST_F(PrompterDesk, ToggleStartsPausedOnAProjectWithoutAScript)
{
    // The standard script is not paused, so the first toggle pauses it, and the second starts from
    // the stored result.
    EXPECT_TRUE(LibraryDesk::togglePrompter(paths, files).prompter.paused);
    EXPECT_FALSE(LibraryDesk::togglePrompter(paths, files).prompter.paused);
    // Toggling stored a whole script, including the standard speed, and not just the pause flag.
    EXPECT_EQ(storedPrompter()["speed"], 140);
}

} // namespace
} // namespace ostrel
