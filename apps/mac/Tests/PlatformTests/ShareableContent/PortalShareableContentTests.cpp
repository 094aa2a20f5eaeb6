// The Wayland catalogue from the stored screen-cast choices: the desktop's chooser per kind and
// the restored choices by name, and how a new token of a share is kept among them.
#include "Platform/Displays/PortalMainDisplay.hpp"
#include "Platform/ScreenCapture/ScreenCastChoices.hpp"
#include "Platform/ShareableContent/PortalShareableContent.hpp"
#include "Platform/UserDefaults/FakeUserDefaults.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Kind = ScreenContentFilter::Kind;
using nlohmann::json;

// Both chooser ids are reserved for the desktop's own picker and never name a stored choice. A
// stored key that carries such an id is passed over, as the damaged case below shows.
constexpr std::uint32_t chooserDisplay = ScreenCastChoices::chooserDisplayID;
constexpr std::uint32_t chooserWindow = ScreenCastChoices::chooserWindowID;

// Screens and windows are flattened into this one shape so that a single matcher compares id, name
// and frame together.
struct Entry {
    std::uint32_t id;
    std::string name;
    ShareableRect frame;
    bool operator==(const Entry&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Entry.
// A failed match then reads like 12 "Display 1280 × 720 at 1920, 0" 1920,0 1280x720 instead of raw
// bytes.
void PrintTo(const Entry& entry, std::ostream* out)
{
    *out << entry.id << " \"" << entry.name << "\" " << entry.frame.x << "," << entry.frame.y << " "
         << entry.frame.width << "x" << entry.frame.height;
}

// The order of the catalogue is kept, since the tests match element by element and newest first is
// part of what they check.
std::vector<Entry> displaysOf(ShareableContent& content)
{
    std::vector<Entry> entries;
    for (const ShareableScreen& screen : content.screens())
        entries.push_back({screen.displayID, screen.name, screen.frame});
    return entries;
}

// A window without a title becomes an empty name here, so these entries can't tell a missing title
// from an empty one.
std::vector<Entry> windowsOf(ShareableContent& content)
{
    std::vector<Entry> entries;
    for (const ShareableWindow& window : content.snapshot().windows)
        entries.push_back({window.windowID, window.title.value_or(""), window.frame});
    return entries;
}

// The main display is the one the automatic pick takes: the newest display shared, else the chooser.
TEST(PortalShareableContent, OffersTheDesktopsChooserAndTheRestoredChoicesByNameNewestFirst)
{
    // Differs on purpose from the 1920 × 1080 used when no output is known, so an entry with this
    // frame shows that the output callback was asked.
    const ShareableRect output {0, 0, 2560, 1440};
    struct Case {
        const char* what;
        // A null value means the key is never written, while an empty object is written as such.
        // The two start from different settings but give the same catalogue.
        json stored;
        // A set of bits as the portal reports them: 1 is monitors, 3 is monitors and windows. An
        // empty optional stands for a desktop without a portal.
        std::optional<std::uint32_t> sourceTypes;
        std::vector<Entry> displays;
        std::vector<Entry> windows;
        std::uint32_t mainDisplay;
    };
    // The inner braces become JSON objects only because each element is a pair that starts with a
    // string. In the restored case the window choice stays listed although the desktop shares
    // monitors only: the source types decide about the chooser, not about stored choices. Among
    // the damaged values only display 6 survives, because it has a token. Its width is text and it
    // has no name, so it falls back to the output's frame and the general name.
    const std::vector<Case> cases = {
        {"nothing stored, a desktop sharing both kinds", json(), 3u,
            {{chooserDisplay, "Display chosen on the desktop", output}},
            {{chooserWindow, "Window chosen on the desktop", output}}, chooserDisplay},
        {"a desktop sharing monitors only offers no window chooser", json::object(), 1u,
            {{chooserDisplay, "Display chosen on the desktop", output}}, {}, chooserDisplay},
        {"no portal: both choosers, the capture says what is missing", json::object(), std::nullopt,
            {{chooserDisplay, "Display chosen on the desktop", output}},
            {{chooserWindow, "Window chosen on the desktop", output}}, chooserDisplay},
        {"restored choices with their places, the newest first, before the chooser",
            {{"display:11", {{"token", "t1"}, {"name", "Display 1920 × 1080"}, {"x", 0}, {"y", 0}, {"width", 1920},
                                {"height", 1080}, {"used", 1}}},
                {"display:12", {{"token", "t2"}, {"name", "Display 1280 × 720 at 1920, 0"}, {"x", 1920}, {"y", 0},
                                   {"width", 1280}, {"height", 720}, {"used", 2}}},
                {"window:13", {{"token", "t3"}, {"name", "Window 800 × 600"}, {"width", 800}, {"height", 600},
                                  {"used", 3}}}},
            1u,
            {{12, "Display 1280 × 720 at 1920, 0", {1920, 0, 1280, 720}}, {11, "Display 1920 × 1080", {0, 0, 1920, 1080}},
                {chooserDisplay, "Display chosen on the desktop", output}},
            {{13, "Window 800 × 600", {0, 0, 800, 600}}}, 12},
        {"a plain token of an older version is a choice shared earlier, at the output's size",
            {{"display:83", "old-token"}, {"window:90", "old-window"}}, 3u,
            {{83, "Display shared earlier", output}, {chooserDisplay, "Display chosen on the desktop", output}},
            {{90, "Window shared earlier", output}, {chooserWindow, "Window chosen on the desktop", output}}, 83},
        {"damaged values and keys are passed over",
            {{"display:1", 5}, {"display:2", {{"name", "no token"}}}, {"display:3", ""}, {"screen:4", "t"},
                {"display:x5", "t"}, {"display:4294967280", "a chooser is never stored"}, {"display:6", {{"token", "t6"}, {"width", "wide"}}}},
            1u,
            {{6, "Display shared earlier", output}, {chooserDisplay, "Display chosen on the desktop", output}}, {}, 6},
        {"a value that is not an object stores nothing", json::array({"display:1"}), 1u,
            {{chooserDisplay, "Display chosen on the desktop", output}}, {}, chooserDisplay},
    };
    // Settings are built anew for each case, so no choice leaks from one into the next.
    for (const Case& c : cases) {
        FakeUserDefaults settings;
        if (!c.stored.is_null())
            settings.setValue(ScreenCastChoices::settingsKey, c.stored);
        // Declared before the content, because the callback holds a reference to it and must not
        // outlive it.
        int asked = 0;
        PortalShareableContent content(settings, [&] { return std::optional(output); },
            [&] {
                ++asked;
                return c.sourceTypes;
            });
        EXPECT_THAT(displaysOf(content), ::testing::ElementsAreArray(c.displays)) << c.what;
        EXPECT_THAT(windowsOf(content), ::testing::ElementsAreArray(c.windows)) << c.what;
        // Holds for each case, even those whose window list is empty.
        EXPECT_TRUE(content.canListWindows());
        (void)windowsOf(content);
        // The catalogue has been read three times by now, once for displays and twice for windows.
        // A count of one means the answer is remembered, and that includes the empty answer of a
        // missing portal.
        EXPECT_EQ(asked, 1) << c.what << ": the portal is asked once";
        // Built from the settings alone, yet it has to agree with the first entry of the display
        // list above.
        EXPECT_EQ(PortalMainDisplay(settings).id(), c.mainDisplay) << c.what << ": the newest display is the main one";
    }
}

// With neither an output nor a stored size to go by, the chooser still needs a usable frame, and
// 1920 × 1080 at the origin is that fallback.
TEST(PortalShareableContent, WithoutAnOutputTheChooserHasAFullHDFrame)
{
    FakeUserDefaults settings;
    PortalShareableContent content(settings, [] { return std::nullopt; }, [] { return 1u; });
    EXPECT_THAT(displaysOf(content),
        ::testing::ElementsAre(Entry {chooserDisplay, "Display chosen on the desktop", {0, 0, 1920, 1080}}));
}

// The steps share one settings object and build on each other, so their order matters. The id that
// keep returns is where the token now lives, which may differ from the id passed in.
TEST(ScreenCastChoices, KeepsEachNewTokenUnderTheChoiceOfWhatWasShared)
{
    // The two shares differ in place as well as size. One at the origin is named by its size
    // alone, the other also gets "at 1920, 0".
    const ScreenCastShared fullHD {0, 0, 1920, 1080};
    const ScreenCastShared side {1920, 0, 1280, 720};

    FakeUserDefaults settings;
    // Chosen on the desktop: a new choice, named by what was shared.
    const std::uint32_t first = ScreenCastChoices::keep(settings, Kind::display, chooserDisplay, fullHD, "t1");
    // A caller that went on using the chooser's id would not find the stored token, so the new id
    // must differ from it, and from zero.
    EXPECT_NE(first, chooserDisplay);
    EXPECT_NE(first, 0u);
    // The same thing chosen again replaces the token of that choice rather than adding one.
    EXPECT_EQ(ScreenCastChoices::keep(settings, Kind::display, chooserDisplay, fullHD, "t2"), first);
    // Restored again: the token is replaced in place.
    EXPECT_EQ(ScreenCastChoices::keep(settings, Kind::display, first, fullHD, "t3"), first);
    const std::uint32_t second = ScreenCastChoices::keep(settings, Kind::display, chooserDisplay, side, "t4");
    EXPECT_NE(second, first);
    std::vector<ScreenCastChoice> choices = ScreenCastChoices::load(settings);
    // Four calls to keep leave two choices: t1, t2 and t3 went to the first in turn, t4 to the
    // second. This is an assertion because the lines below index into the list.
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[0].id, second) << "the newest first";
    EXPECT_EQ(choices[0].name, "Display 1280 × 720 at 1920, 0");
    EXPECT_EQ(choices[1].token, "t3");
    EXPECT_EQ(choices[1].name, "Display 1920 × 1080");

    // A restored choice for which the desktop asked again and something else was picked: its
    // token is spent, and the new one goes to the choice of what was shared.
    EXPECT_EQ(ScreenCastChoices::keep(settings, Kind::display, first, side, "t5"), second);
    choices = ScreenCastChoices::load(settings);
    // The first choice is gone with its spent token, and t5 has taken the place of t4 in the
    // second.
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0].token, "t5");

    // A token kept by an older version stays under its id, and now has a name.
    settings.setValue(ScreenCastChoices::settingsKey, json {{"display:83", "old"}, {"window:9", "w"}});
    // Writing the whole key above dropped the earlier choices, so only the two plain tokens
    // remain. Keeping a token under 83 turns its plain string into a full entry with name and
    // size.
    EXPECT_EQ(ScreenCastChoices::keep(settings, Kind::display, 83, fullHD, "new"), 83u);
    const auto kept = ScreenCastChoices::find(settings, Kind::display, 83);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->token, "new");
    EXPECT_EQ(kept->name, "Display 1920 × 1080");
    EXPECT_EQ(kept->width, 1920);
    ASSERT_TRUE(ScreenCastChoices::find(settings, Kind::window, 9)) << "another kind is left alone";

    // A desktop that told nothing of the stream.
    EXPECT_EQ(ScreenCastChoices::name(Kind::window, {}), "Window shared on the desktop");
    // A window's name leaves out its position: the 5, 5 passed in doesn't appear, whereas a
    // display away from the origin shows its own.
    EXPECT_EQ(ScreenCastChoices::name(Kind::window, {5, 5, 800, 600}), "Window 800 × 600");

    ScreenCastChoices::forget(settings, Kind::display, 83);
    // Forgetting goes by kind and id together, so the window choice must still be found
    // afterwards.
    EXPECT_FALSE(ScreenCastChoices::find(settings, Kind::display, 83));
    EXPECT_TRUE(ScreenCastChoices::find(settings, Kind::window, 9));
}

} // namespace
} // namespace ostrel
