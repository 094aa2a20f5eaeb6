// The platform words and the written keys, as the pages show them.
#include "App/PlatformWords.hpp"

#include "App/MenuKeys.hpp"

#include <gtest/gtest.h>

#include <tuple>

namespace ostrel {
namespace {

// A phrase is replaced only where it stands as whole words, and at each place it stands. A longer
// phrase has to win over the words inside it: "Hide Finder windows" gets a small "file manager",
// while "Finder windows" alone gets a capital. In the privacy footer the opening sentences change
// as one piece and the closing sentence comes through untouched.
TEST(PlatformWordsTests, TheOtherPlatformsWordsBecomeThisSystemsAndEverythingElseStays)
{
    struct Case {
        const char* label;
        const char* text;
        const char* said;
    };
    const Case cases[] = {
        {"the reveal button", "Reveal in Finder", "Show in Files"},
        {"a sentence naming it", "Reveal in Finder selects the open take.", "Show in Files selects the open take."},
        {"the keep-out switch", "Finder windows", "File manager windows"},
        {"its accessible name", "Hide Finder windows", "Hide file manager windows"},
        {"the machine, twice", "The server address is saved on this Mac. Words stay on this Mac.",
            "The server address is saved on this computer. Words stay on this computer."},
        {"the secret store", "The stream key is saved in the Keychain.", "The stream key is saved in the keyring."},
        {"the privacy footer", "Allow asks macOS. Open Settings opens that Privacy pane. Ostrel does not change the setting itself.",
            "Linux asks nobody: Open Settings says what to change, such as the video group or the sound server. Ostrel does "
            "not change the setting itself."},
        {"a device that is off", "Camera is off for OstrelMac. The preview stays on the display until macOS allows this app.",
            "Camera is off for OstrelMac. The preview stays on the display until this user has access (Settings › General "
            "says what to change)."},
        {"the installed copy", "The app in Applications could not be replaced.", "The app in its install folder could not be replaced."},
        {"the edition", "Native Mac · Stable", "Native Linux · Stable"},
        {"the zoom tip", "Zoom in (Command-scroll or pinch on the lanes)", "Zoom in (Ctrl+scroll or pinch on the lanes)"},
        {"a text without them", "Saved the recording.", "Saved the recording."},
        {"a word that only looks alike", "Machine, Macintosh and Finders keepers", "Machine, Macintosh and Finders keepers"},
        {"the empty text", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(PlatformWords::said(c.text), c.said);
    }
    // Feeding in each table phrase by itself finds an entry that another entry would rewrite
    // first, since its own words would then not come out.
    for (const PlatformWords::Word& word : PlatformWords::table()) {
        SCOPED_TRACE(std::string(word.theirs));
        EXPECT_EQ(PlatformWords::said(word.theirs), word.ours) << "every phrase is reached";
    }
}

TEST(PlatformWordsTests, KeysAreWrittenAsLinuxDesktopsWriteThemAndReadBack)
{
    struct Case {
        const char* stored;
        const char* shown;
        const char* readBack;
    };
    // Ctrl stands for Command in the shown keys, so a stored Control needs another name and is
    // shown as Super. The third case has both: it shows Ctrl for Command and Super for Control,
    // and reading back gives CommandOrControl and Control again, with Option now spelled Alt.
    // Modifiers come out in one fixed order whatever order was stored.
    const Case cases[] = {
        {"CommandOrControl+Shift+R", "Ctrl+Shift+R", "CommandOrControl+Shift+R"},
        {"Shift+CommandOrControl+p", "Ctrl+Shift+P", "CommandOrControl+Shift+P"},
        {"Command+Option+Control+Shift+K", "Ctrl+Alt+Shift+Super+K", "CommandOrControl+Alt+Shift+Control+K"},
        {"F", "F", "F"},
        {"CommandOrControl+Space", "Ctrl+Space", "CommandOrControl+Space"},
        {"ArrowLeft", "Left", "ArrowLeft"},
        {"Shift+ArrowDown", "Shift+Down", "Shift+ArrowDown"},
        {"Hyper+R", "Hyper+R", "Hyper+R"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(PlatformWords::keys(c.stored), c.shown);
        EXPECT_EQ(PlatformWords::storedKeys(c.shown), c.readBack);
        const auto stored = MenuKeys::parse(c.stored);
        const auto readBack = MenuKeys::parse(c.readBack);
        // Either both strings parse or neither does. This has to end the test on a mismatch,
        // because the comparison below reads readBack after asking only about stored.
        ASSERT_EQ(stored.has_value(), readBack.has_value());
        if (stored) {
            // Comparing the parsed parts and not the strings lets p and P, or Option and Alt,
            // count as one chord.
            EXPECT_EQ(std::tie(stored->character, stored->command, stored->option, stored->shift, stored->control),
                std::tie(readBack->character, readBack->command, readBack->option, readBack->shift, readBack->control))
                << "the same chord as stored";
        }
    }
    // Super and Meta both read back as Control, and the repeated modifier is kept, not merged.
    EXPECT_EQ(PlatformWords::storedKeys("Super+Meta+X"), "Control+Control+X");
}

} // namespace
} // namespace ostrel
