/*
 * Checks the rules that turn recording state into what the record tab shows: hidden app names,
 * which controls are usable, prompter buttons, the script preview and the sliders for the camera
 * bubble. Each rule is called with plain values and compared with the exact words or flags it
 * returns, so no test here depends on another.
 */
#include "App/BubbleControlRows.hpp"
#include "App/RecordTabRules.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Names = std::vector<std::string>;

// Names are compared whole with letter case folded, so "Mailer" does not match "mail". Toggling
// removes a name that matches and otherwise appends it at the end.
TEST(RecordTabRulesTests, HiddenAppsMatchWhateverTheirLetterCase)
{
    const Names hidden {"Slack", "mail", "Éditeur"};
    EXPECT_TRUE(RecordTabRules::isHidden(hidden, "MAIL"));
    EXPECT_TRUE(RecordTabRules::isHidden(hidden, "éditeur")) << "case folding is not ASCII only";
    EXPECT_FALSE(RecordTabRules::isHidden(hidden, "Mailer"));
    EXPECT_EQ(RecordTabRules::toggled({"Slack", "Mail", "MAIL", "Notes"}, "mail"), (Names {"Slack", "Notes"}))
        << "every matching entry goes, the others keep their order";
    EXPECT_EQ(RecordTabRules::toggled(hidden, "Notes"), (Names {"Slack", "mail", "Éditeur", "Notes"}));
    EXPECT_EQ(RecordTabRules::hiddenValue({}), "None");
    EXPECT_EQ(RecordTabRules::hiddenValue({"Slack", "Mail"}), "Slack, Mail");
}

TEST(RecordTabRulesTests, BusyAndCapturingDisableDifferentControls)
{
    using E = RecordTabRules::Enablement;
    // The three answers do not move together. Being live turns off only the first, a recording
    // phase turns off the other two, and with the first and last inputs both set nothing stays
    // usable.
    EXPECT_EQ(RecordTabRules::enablement(false, false, false), (E {true, true, true}));
    EXPECT_EQ(RecordTabRules::enablement(false, true, false), (E {false, true, true}))
        << "while only live the format stays usable";
    EXPECT_EQ(RecordTabRules::enablement(true, false, true), (E {false, false, false}));
    EXPECT_EQ(RecordTabRules::enablement(false, false, true), (E {true, false, false}))
        << "saving a stopped take: the compositor is free, the phase still records";
}

// The first flag decides the open button and whether pausing is possible, so just one of the two
// buttons is enabled at a time. The second flag decides only between "Pause" and "Resume".
TEST(RecordTabRulesTests, PrompterButtonsSwapWithTheWindow)
{
    EXPECT_EQ(RecordTabRules::prompterButtons(false, false),
        (RecordTabRules::PrompterButtons {"Open prompter", true, "Pause", false}));
    EXPECT_EQ(RecordTabRules::prompterButtons(true, true),
        (RecordTabRules::PrompterButtons {"Prompter is open", false, "Resume", true}));
    EXPECT_EQ(RecordTabRules::prompterButtons(false, true).pauseTitle, "Resume")
        << "the title follows the stored flag while the window is closed";
}

TEST(RecordTabRulesTests, ScriptPreviewKeepsFourteenLines)
{
    PrompterScript script;
    for (int line = 1; line <= 16; ++line)
        script.text += "line " + std::to_string(line) + "\n";
    const std::string shown = RecordTabRules::scriptPreview(script);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 13);
    EXPECT_TRUE(shown.ends_with("line 14"));
    // A script of blanks is handed back as it is, not trimmed away.
    script.text = " ";
    EXPECT_EQ(RecordTabRules::scriptPreview(script), " ");
    EXPECT_EQ(RecordTabRules::speedText(PrompterScript {}), "140 wpm");
    EXPECT_EQ(RecordTabRules::textSizeText(PrompterScript {}), "48 pt");
}

// Sliders are listed per shape and in display order. Rounded square trades the two pan sliders for
// corners, and widescreen and portrait have none, so an empty list is a normal answer.
TEST(BubbleControlRowsTests, ShapesShowTheirLookSliders)
{
    const auto titles = [](BubbleShape shape) {
        std::vector<std::string> shown;
        for (const BubbleControlRows::Slider& slider : BubbleControlRows::lookSliders(shape))
            shown.emplace_back(slider.title);
        return shown;
    };
    using Titles = std::vector<std::string>;
    EXPECT_EQ(titles(BubbleShape::circle), (Titles {"Crop", "Scale", "Pan X", "Pan Y"}));
    EXPECT_EQ(titles(BubbleShape::square), (Titles {"Crop", "Scale", "Pan X", "Pan Y"}));
    EXPECT_EQ(titles(BubbleShape::roundedSquare), (Titles {"Crop", "Scale", "Corners"}));
    EXPECT_EQ(titles(BubbleShape::cutout), (Titles {"Feather", "Opacity", "Edge", "Threshold", "Scale"}));
    EXPECT_EQ(titles(BubbleShape::widescreen), Titles {});
    EXPECT_EQ(titles(BubbleShape::portrait), Titles {});
    // A shape can lack a place in the bar, and then nothing is selected instead of a wrong
    // neighbour.
    EXPECT_EQ(BubbleControlRows::barSelection(BubbleShape::widescreen), std::nullopt);
    EXPECT_EQ(BubbleControlRows::barSelection(BubbleShape::cutout), 3);
}

TEST(BubbleControlRowsTests, ValueTextsFollowTheirField)
{
    using BubbleShapeLook::Field;
    EXPECT_EQ(BubbleControlRows::valueText(Field::crop, 1), "1.00×");
    EXPECT_EQ(BubbleControlRows::valueText(Field::feather, 12), "12 px");
    EXPECT_EQ(BubbleControlRows::valueText(Field::panX, -0.5), "-0.50");
    EXPECT_EQ(BubbleControlRows::positionText({1, 1}), "1.0, 1.0");
    // One decimal is kept, and -0.25 lies exactly between two results; the tie goes to the even
    // digit, giving -0.2 and not -0.3.
    EXPECT_EQ(BubbleControlRows::positionText({-0.25, 1.5}), "-0.2, 1.5") << "values outside 0 to 1 as they are";
}

} // namespace
} // namespace ostrel
