// The settings page's panes offscreen, as a person drives them: the real page with its widgets
// found by name over the test's home, the stores on real files, and fakes for the permissions,
// keychain, browser, folder dialog and main loop.
#include "Pages/Settings/SettingsPage.hpp"

#include "App/GlobalShortcuts.hpp"
#include "App/PermissionProbe.hpp"
#include "App/SettingsDesk.hpp"
#include "Capture/SourceBoard.hpp"
#include "Kit/BusyIndicator.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/KitField.hpp"
#include "Kit/KitToggle.hpp"
#include "Kit/ShareAccountControls.hpp"
#include "Kit/StatusDisplays.hpp"
#include "Library/BrandKit.hpp"
#include "Library/BrandKitStore.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/LibrarySettings.hpp"
#include "Library/LibraryShortcut.hpp"
#include "Library/LibraryView.hpp"
#include "Library/ShortcutEdit.hpp"
#include "LoopbackModelHub.hpp"
#include "Pages/Settings/SettingsBrandPane.hpp"
#include "Pages/Settings/SettingsCloudPane.hpp"
#include "Pages/Settings/SettingsGeneralPane.hpp"
#include "Pages/Settings/SettingsRecordingPane.hpp"
#include "Pages/Settings/SettingsShortcutsPane.hpp"
#include "Pages/Settings/SettingsTranscriptionPane.hpp"
#include "Pages/Settings/SpeechDownloads.hpp"
#include "Pages/Settings/VirtualCameraSettingsSection.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Kit/ZephylTheme.hpp"
#include "Platform/HotKeys/FakeHotKeys.hpp"
#include "Platform/Keychain/FakeKeychain.hpp"
#include "Platform/Permissions/FakePermissions.hpp"
#include "Platform/Workspace/FakeWorkspace.hpp"
#include "QtTestApplication.hpp"
#include "Share/ShareDeskSession.hpp"
#include "Share/ShareTransport.hpp"
#include "Speech/ParakeetHub.hpp"
#include "Controllers/StudioMenu.hpp"
#include "StudioRig.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/FakeBackgroundTasks.hpp"
#include "Support/FakeMainExecutor.hpp"
#include "Support/FileManager.hpp"
#include "Support/HomeDisplay.hpp"
#include "Support/NotificationCenter.hpp"
#include "TestHome.hpp"
#include "Update/UpdateTransport.hpp"
#include "UpdateSession.hpp"
#include "VirtualCamera/VirtualCameraInstaller.hpp"
#include "VirtualCamera/VirtualCameraSettings.hpp"
#include "Wait.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace fs = std::filesystem;

namespace ostrel {
namespace {

using namespace std::chrono_literals;

class NoFeed final : public UpdateTransport {
public:
    // No network and no waiting: a check that is started ends as soon as its background work is
    // run.
    std::string fetch(const std::string&) override { return {}; }
};

// The share service says every saved session is live.
class LiveSession final : public ShareTransport {
public:
    // The request is not looked at, so any call gets status 200 and this account. The cloud pane
    // test expects the same address in its account line.
    ShareResponse send(const ShareRequest&) override { return {200, R"({"user":{"email":"ada@example.com"}})"}; }
};

// The real file manager, counting the catalog's atomic writes (each ends in one rename), its
// reads, and every look into the folder of takes under `takes`.
class CountingFiles final : public FileManager {
public:
    // Counted by the name of the target, whatever folder it is in, since the temporary file it
    // comes from may be called anything. The count goes up before the rename is tried, so a rename
    // that throws is counted as well.
    void rename(const fs::path& from, const fs::path& to) override
    {
        if (to.filename() == "studio-catalog.json")
            ++catalogWrites;
        FileManager::rename(from, to);
    }
    std::string readFile(const fs::path& path, std::uintmax_t limit) const override
    {
        // Reads of other files, such as settings.json, pass through uncounted.
        if (path.filename() == "studio-catalog.json")
            ++catalogReads;
        return FileManager::readFile(path, limit);
    }
    // This and the next three overrides count a look and then do the real work, so the page sees
    // the disk as it is. Calls that are not overridden here leave no trace in the count.
    std::vector<Name> namesInDirectory(const fs::path& path) const override
    {
        look(path);
        return FileManager::namesInDirectory(path);
    }
    std::vector<FolderEntry> entriesOfDirectory(const fs::path& path) const override
    {
        look(path);
        return FileManager::entriesOfDirectory(path);
    }
    std::vector<fs::path> contentsOfDirectory(const fs::path& path) const override
    {
        look(path);
        return FileManager::contentsOfDirectory(path);
    }
    fs::file_type entryType(const fs::path& path) const override
    {
        look(path);
        return FileManager::entryType(path);
    }
    int catalogWrites = 0;
    // Mutable because reading and listing are const in the base class and must still be counted.
    mutable int catalogReads = 0;
    fs::path takes; // none: no look is counted
    mutable int takeLooks = 0;

private:
    // Compares path text and resolves nothing: with takes at /h/takes, both /h/takes itself and
    // /h/takes/2024 count, while the same folder reached by another spelling does not. The empty
    // check comes first because each path starts with an empty one, which would count every look.
    void look(const fs::path& path) const
    {
        if (!takes.empty() && path.native().starts_with(takes.native()))
            ++takeLooks;
    }
};

// Worked out anew at each call. The tests use it to seed the stores before a page opens and to
// read back what the page wrote.
LegacyPaths paths()
{
    return LegacyPaths {SourceBoard::defaultHome()};
}

// Everything that must outlive a page lives here, and a page only points to it. So a test declares
// its rig first and lets its pages go before the rig does, and two pages made from one rig share
// the tab, the stores and the downloads.
struct Rig {
    testing::StudioRig studio;
    FakeHotKeys hotKeys;
    // Runs on the studio's main executor, not on `main` below, so settle() does not drain what the
    // hot keys post.
    GlobalShortcuts globalShortcuts {hotKeys, studio.main};
    // Its initializer calls menuServices(), which reads `studio` and `globalShortcuts`; both have
    // to be declared above this line.
    StudioMenu menu {menuServices()};
    FakeMainExecutor main;
    FakeBackgroundTasks background;
    std::shared_ptr<NotificationCenter> notifications = NotificationCenter::make(main);
    UpdateSession updates {UpdateSession::Services {settings(), main, background, FileManager::standard(), {},
        [] { return std::make_unique<NoFeed>(); }, {}}};
    SettingsTab tab = SettingsTab::updates;
    FakePermissions permissions;
    FakeKeychain keychain;
    FakeWorkspace workspace;
    // Handed to the page alone. The tests seed and check the stores through the standard file
    // manager, so their own reads and writes do not disturb the counts.
    CountingFiles files;
    // Owned by the rig rather than by a page, which is why a download goes on after its page is
    // destroyed.
    SpeechDownloads downloads {std::make_shared<ParakeetDownloads>()};
    // Looked up each time the page asks for the hub, so a value set after the page was made still
    // takes effect.
    std::optional<ParakeetHub> hub;
    // The folder dialog's answer. It is read when the dialog would open, so a test can change it
    // between clicks; empty means no folder was chosen.
    std::optional<fs::path> chosen;
    // Addresses the page asked to open in a browser, kept in order instead of being opened.
    std::vector<std::string> opened;
    int resumed = 0;
    BackgroundTasks* downloadThreads = nullptr; // the page's background work, when not `background`

    // The studio's usual services with the global shortcuts added, so limits and triggers set on
    // the fake hot keys reach the Shortcuts pane through the menu.
    StudioMenu::Services menuServices()
    {
        StudioMenu::Services services = studio.services();
        services.hotKeys = &globalShortcuts;
        return services;
    }

    // Static, because the update session is built from it while the rig itself is still under
    // construction.
    static UpdateSettings settings()
    {
        UpdateSettings settings;
        settings.installedVersion = "0.2.32";
        settings.feeds = {"https://feeds.test/latest.json"};
        settings.platform = "linux-x86_64";
        settings.paths = LegacyPaths {testing::TestHome::path() / "data"};
        return settings;
    }

    // The page comes back shown and settled, so its panes already hold what the stores held.
    // Whatever has to be seen by the opening, such as `tab`, the permissions or a hot key limit,
    // must be set before the call.
    [[nodiscard]] std::unique_ptr<SettingsPage> page()
    {
        SettingsPage::Services services {{menu.captures(), menu.virtualCamera(), menu.catalog(), menu}, updates, tab, notifications,
            [this](const std::string& url) { opened.push_back(url); }, &files};
        services.permissions = &permissions;
        services.keychain = &keychain;
        // Decided once, while the page is built: a runner set later does not reach a page that
        // already exists.
        services.background = downloadThreads ? downloadThreads : &background;
        services.main = &main;
        services.chooseFolder = [this](const QString&, bool) { return chosen; };
        services.workspace = &workspace;
        services.downloads = &downloads;
        // Without a hub of its own a test gets one on the local machine, so no model is ever asked
        // for from a real host.
        services.hub = [this] { return hub.value_or(ParakeetHub {"http://127.0.0.1:9", "none/none"}); };
        services.share.notifications = notifications;
        // Sharing stays on the fake runner even when the page's other work goes to real threads,
        // so settle() still covers it.
        services.share.background = &background;
        services.share.mainExecutor = &main;
        services.share.makeTransport = [] { return std::make_shared<LiveSession>(); };
        // Counts the calls and resumes nothing; the cloud test checks when the count moves.
        services.share.resumeUploads = [this](const LegacyPaths&) { ++resumed; };
        auto made = std::make_unique<SettingsPage>(std::move(services));
        made->resize(1100, 900);
        made->show();
        // With `downloadThreads` set, the page's own background work is not in the fake runner,
        // and this does not wait for it.
        settle();
        return made;
    }

    // Runs the two queues until neither has anything left. Background work posts results to the
    // main side, and those may queue more background work, so one pass is not enough.
    void settle()
    {
        // Both calls run on each round, in an order the language leaves open. That does no harm:
        // if the drain goes first and finds 0 while the runner then does 1 piece of work, the sum
        // is 1 and the next round drains its result.
        while (background.runAll() + main.drain() > 0) {
        }
    }
};

// Finds a widget by name at any depth. A missing one is recorded with its name and then ends the
// test by the throw, since a reference cannot be null. Where a widget is expected to be absent,
// the tests call findChild themselves and compare with nullptr.
template<typename Widget>
Widget& child(const QWidget& parent, const char* name)
{
    auto* found = parent.findChild<Widget*>(name);
    EXPECT_NE(found, nullptr) << name;
    if (!found)
        throw std::runtime_error(name);
    return *found;
}

// Looks the button up at each click, so a button that was drawn anew since the last one is still
// found. A disabled button ignores the click.
void click(const QWidget& page, const char* name)
{
    child<QAbstractButton>(page, name).click();
}

// Replaces the whole text, leaving the focus in the field. Selecting everything first is what
// makes an empty text clear it. Saving is left to the caller, which submits, clicks a save button
// or moves the focus away.
void type(KitField& field, const QString& text)
{
    field.setFocus();
    field.selectAll();
    field.insert(text);
}

// The picture has the same size as the page made by the rig, so the layout in it is the one the
// test worked with.
void shot(SettingsPage& page, const char* name)
{
    testing::saveScreenshot(testing::render(page, QSize(1100, 900)), name);
}

TEST(SettingsPanesTests, ThePaneComesBackThroughTheWindowsTabButCloudAndSharingIsNotKept)
{
    Rig rig;
    {
        const auto page = rig.page();
        // This choice writes the rig's tab, the one thing that reaches the page of the next block.
        click(*page, "settingsNav-shortcuts");
        EXPECT_FALSE(child<QWidget>(*page, "settingsPane-shortcuts").isHidden());
        EXPECT_TRUE(child<QWidget>(*page, "settingsPane-general").isHidden());
    }
    {
        const auto page = rig.page();
        EXPECT_TRUE(child<QAbstractButton>(*page, "settingsNav-shortcuts").isChecked());
        EXPECT_FALSE(child<QWidget>(*page, "settingsPane-shortcuts").isHidden());
        click(*page, "settingsNav-cloud");
        // Cloud is shown, but the tab still says Shortcuts; the last page below opens there for
        // that reason.
        EXPECT_FALSE(child<QWidget>(*page, "settingsPane-cloud").isHidden());
    }
    const auto page = rig.page();
    EXPECT_EQ(page->pane(), SettingsPane::shortcuts);
    EXPECT_TRUE(child<QAbstractButton>(*page, "settingsNav-shortcuts").isChecked());
}

TEST(SettingsPanesTests, ShortcutsAreSavedOnReturnRefusedWithTheStoresSentenceAndResetInOneWrite)
{
    Rig rig;
    // Set before the page is made, so it opens on Shortcuts and the drafts are loaded when page()
    // returns.
    rig.tab = SettingsTab::shortcuts;
    const auto page = rig.page();
    auto& editor = child<KitField>(*page, "settingsShortcut-editor");
    EXPECT_EQ(editor.text(), "Ctrl+Shift+E") << "no shortcut record: the defaults, as this desktop writes them";

    // Record holds this chord by default, so the store has to turn it down for the editor.
    type(editor, "Ctrl+Shift+R");
    emit editor.submitted();
    EXPECT_EQ(page->shortcuts().note(), "that shortcut is already used by Record") << "the action by its row's title";
    // Reads the label's colour at the time of the call, so the same check serves the refusal here
    // and the confirmation after the reset.
    const auto ink = [&page] { return child<QLabel>(*page, "settingsShortcuts-note").palette().color(QPalette::WindowText); };
    EXPECT_EQ(ink(), ZephylTheme::amber()) << "a refusal, as every other";
    EXPECT_EQ(editor.text(), "Ctrl+Shift+E") << "nothing was saved: the field shows the chord that holds";
    EXPECT_EQ(rig.files.catalogWrites, 0);
    // The fixed chords' refusals write their keys as the fields do.
    const struct {
        const char* field;
        const char* typed;
        const char* note;
    } fixed[] = {
        {"settingsShortcut-pause", "Ctrl+Shift+L", "Ctrl+Shift+L keeps Go live"},
        {"settingsShortcut-go_live", "Ctrl+Shift+G", "Ctrl+Shift+L keeps Go live"},
        {"settingsShortcut-editor", "Left", "Left keeps the previous player step"},
        {"settingsShortcut-player_next", "Up", "Right keeps the next player step"},
        {"settingsShortcut-library", "Z", "Z keeps the zoom toggle"},
    };
    // The refusals come from two sides. Pause asks for a chord that Go live keeps, so the note
    // names the chord typed; go_live and player_next are themselves bound to fixed chords, so
    // typing Up for the next step is answered with Right, the chord it cannot leave.
    for (const auto& refused : fixed) {
        auto& field = child<KitField>(*page, refused.field);
        type(field, refused.typed);
        emit field.submitted();
        EXPECT_EQ(page->shortcuts().note(), refused.note) << refused.field;
    }
    // Still zero after six refusals in all: the chord is judged before anything is written.
    EXPECT_EQ(rig.files.catalogWrites, 0);

    auto& zoom = child<KitField>(*page, "settingsShortcut-zoom_nearest");
    // The saved chord is Z, and the spaces go before the comparison. As nothing is saved, the
    // field is not rewritten either and keeps its spaces.
    type(zoom, "  Z  ");
    emit zoom.submitted();
    EXPECT_EQ(rig.files.catalogWrites, 0) << "trimmed, it is the saved chord";
    EXPECT_EQ(zoom.text(), "  Z  ");

    // Taken before the save, because only a rise is checked: a saved shortcut has to move the
    // menu's tick, by whatever amount.
    const std::int64_t tick = rig.menu.tick();
    type(editor, "Ctrl+Shift+K");
    emit editor.submitted();
    EXPECT_EQ(page->shortcuts().note(), "");
    EXPECT_EQ(rig.files.catalogWrites, 1);
    EXPECT_EQ(editor.text(), "Ctrl+Shift+K");
    EXPECT_GT(rig.menu.tick(), tick);
    // Leaving a field also saves it, so after Return the same chord could be written twice. Events
    // are processed before counting, so a save that came late would be seen.
    child<KitField>(*page, "settingsShortcut-library").setFocus();
    QApplication::processEvents();
    EXPECT_EQ(rig.files.catalogWrites, 1) << "leaving a field saved by Return writes nothing more";

    // Moving from one field to the next saves the first; a chord typed in the store's words is
    // taken as it is.
    auto& pause = child<KitField>(*page, "settingsShortcut-pause");
    type(pause, "CommandOrControl+Shift+J");
    child<KitField>(*page, "settingsShortcut-library").setFocus();
    QApplication::processEvents();
    EXPECT_EQ(rig.files.catalogWrites, 2);
    // Read back from disk and not from the pane, so a chord that was shown but never stored would
    // fail.
    const std::vector<LibraryShortcut> saved = LibraryDesk::load(paths(), FileManager::standard()).shortcuts;
    EXPECT_NE(std::find(saved.begin(), saved.end(), LibraryShortcut {"pause", "CommandOrControl+Shift+J"}), saved.end());
    // The field said Ctrl+Shift+K. The store keeps one spelling for its modifier, so the
    // comparison uses that one.
    EXPECT_NE(std::find(saved.begin(), saved.end(), LibraryShortcut {"editor", "CommandOrControl+Shift+K"}), saved.end())
        << "Ctrl is the store's CommandOrControl";

    // Reset with an edit pending in the focused field: the reset is the only write.
    auto& bubble = child<KitField>(*page, "settingsShortcut-bubble_hide");
    type(bubble, "Ctrl+Shift+B");
    ASSERT_TRUE(bubble.hasFocus());
    // Starts the count again, so the one write expected below can only be the reset's own.
    rig.files.catalogWrites = 0;
    click(*page, "settingsShortcuts-reset");
    // The pending chord would be saved by a focus change. Letting events run before the checks
    // gives such a stray write the chance to show itself in the count.
    QApplication::processEvents();
    EXPECT_EQ(page->shortcuts().note(), "Shortcuts reset.");
    EXPECT_EQ(ink(), ZephylTheme::muted()) << "what was done";
    EXPECT_EQ(rig.files.catalogWrites, 1);
    EXPECT_EQ(bubble.text(), "Ctrl+Shift+H");
    // Saved as Ctrl+Shift+J further up, so this shows that the reset reaches stored chords and not
    // just the one being edited.
    EXPECT_EQ(child<KitField>(*page, "settingsShortcut-pause").text(), "Ctrl+Shift+P");
    shot(*page, "settings-shortcuts");
}

TEST(SettingsPanesTests, NewKitCopiesTheWorkingCopyUnderAFreshIdAndSavesKeepTheirRefusals)
{
    Rig rig;
    // Starts from the built-in kit and takes a new id and name, so it is stored beside that kit
    // and not in its place.
    BrandKit cafe = BrandKit::ostrel;
    cafe.id = "cafe";
    cafe.name = "Café Brand";
    (void)LibraryDesk::saveBrand(paths(), cafe, FileManager::standard());
    rig.tab = SettingsTab::brand;
    const auto page = rig.page();
    SettingsBrandPane& brand = page->brand();
    // The built-in kit and the café kit; the order matters below, where the stored kits are read
    // by position.
    ASSERT_EQ(brand.kits().size(), 2u);
    brand.setKitID("cafe");
    auto& accent = child<KitField>(*page, "settingsBrand-accent");
    EXPECT_EQ(accent.text(), "#F5C400");
    type(accent, "#00ff00");
    // The signal tells the pane about the edit, which goes into its working copy. The store is
    // untouched until a button is clicked.
    emit accent.textEdited(accent.text());

    click(*page, "settingsBrand-new");
    rig.settle();
    EXPECT_EQ(brand.note(), "Saved a new brand kit. Choose it on the Project tab.");
    ASSERT_TRUE(brand.kit());
    // The id is made from the new name: "Café Brand copy" goes to lower case, the é falls out and
    // the spaces become hyphens, which gives caf-brand-copy.
    EXPECT_EQ(brand.kit()->id, "caf-brand-copy");
    EXPECT_EQ(brand.kit()->name, "Café Brand copy");
    EXPECT_EQ(brand.kit()->accent, "#00ff00") << "the copy carries the edits";
    EXPECT_EQ(child<QComboBox>(*page, "settingsBrand-picker").currentText(), "Café Brand copy");
    const std::vector<BrandKit> stored = LibraryDesk::load(paths(), FileManager::standard()).kits;
    // Built-in, café and the copy, in that order, so index 1 is the kit the copy was made from.
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[1].accent, "#F5C400") << "the source kit keeps its stored fields";

    auto& name = child<KitField>(*page, "settingsBrand-name");
    // Three spaces are not empty text, so this shows that the name is judged without its blanks.
    // The refused save leaves them in the working copy as typed.
    type(name, "   ");
    emit name.textEdited(name.text());
    click(*page, "settingsBrand-save");
    EXPECT_EQ(brand.note(), "a brand kit needs a name");
    EXPECT_EQ(brand.kit()->name, "   ") << "the edits remain";
    shot(*page, "settings-brand");

    struct Case {
        const char* text;
        QColor shown;
    };
    const QColor accentColor(0xF5, 0xC4, 0x00);
    // Spaces and every # are dropped, and letter case does not matter: "#F5#C4#00" becomes F5C400
    // and gives the colour. What is left must be six hex digits, so F5C40 with five, F5C4000 with
    // seven, an empty text and "gold" all fall back to the raised surface colour.
    for (const Case& each : {Case {"F5C400", accentColor}, Case {" #f5c400 ", accentColor}, Case {"#F5#C4#00", accentColor},
             Case {"F5C40", ZephylTheme::raised()}, Case {"F5C4000", ZephylTheme::raised()}, Case {"", ZephylTheme::raised()},
             Case {"gold", ZephylTheme::raised()}}) {
        SCOPED_TRACE(each.text);
        EXPECT_EQ(SettingsBrandPane::swatch(each.text), each.shown);
    }
}

TEST(SettingsPanesTests, TheRecordingFolderIsSavedTrimmedAndAFileIsRefused)
{
    Rig rig;
    rig.tab = SettingsTab::recording;
    const auto page = rig.page();
    SettingsRecordingPane& recording = page->recording();
    // With no folder stored, the draft is filled with the default one, written out in full.
    EXPECT_EQ(recording.folderDraft().toStdString(), paths().dotOstrel().string());
    EXPECT_EQ(child<QLabel>(*page, "settingsRecording-hint").text(),
        "The default folder is in your home directory. A new folder keeps its own catalog; takes already recorded stay "
        "where they are.");

    // Has a space inside its name, so trimming may take the ends and nothing else. Neither this
    // folder nor its parent has been made by the test; the save creates them.
    const fs::path folder = testing::TestHome::path() / "takes" / "new one";
    auto& path = child<KitField>(*page, "settingsRecording-path");
    type(path, QString::fromStdString("  " + folder.string() + "\n"));
    emit path.submitted();
    EXPECT_EQ(recording.folderDraft().toStdString(), folder.string());
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(LibraryDesk::load(paths(), FileManager::standard()).storageFolder, folder.string());

    // The row shows the folder shortened for display, while the draft keeps the full path. The
    // expected text goes through the same helper.
    const QString inForce = QString::fromStdString(HomeDisplay::abbreviated(folder.string()));
    EXPECT_EQ(recording.shownFolder(), inForce);

    // A refusal is drawn in amber, and the row keeps the folder in force while the field keeps
    // what was typed.
    testing::writeText(testing::TestHome::path() / "plain.txt", "x");
    struct Refusal {
        const char* label;
        fs::path typed;
        const char* settings; // written over settings.json first when set
        const char* note;
    };
    // One refusal is about the folder itself and the other about the file the choice is stored in.
    // In the second the typed folder would do, so only the damaged settings can be the cause.
    for (const Refusal& each : {Refusal {"a file", testing::TestHome::path() / "plain.txt", nullptr,
                                    "The recording folder is missing. Choose a folder that is still connected."},
             Refusal {"a damaged settings file", testing::TestHome::path() / "takes" / "other", "{ damaged",
                 "settings.json is damaged and was not replaced"}}) {
        SCOPED_TRACE(each.label);
        // Keeps the sound settings with the folder in force, so each round can put them back and
        // the next one starts from the same state.
        const std::string settings = testing::readText(paths().settingsFile());
        if (each.settings)
            testing::writeText(paths().settingsFile(), each.settings);
        type(path, QString::fromStdString(each.typed.string()));
        click(*page, "settingsRecording-save");
        const auto& note = child<QLabel>(*page, "settingsRecording-note");
        // Only part of the note is compared, which leaves room for words around the sentence.
        EXPECT_THAT(note.text().toStdString(), ::testing::HasSubstr(each.note));
        EXPECT_EQ(note.palette().color(QPalette::WindowText), ZephylTheme::amber());
        EXPECT_EQ(recording.shownFolder(), inForce);
        EXPECT_EQ(child<RowValue>(*page, "settingsRecording-folder").shownText(), inForce);
        EXPECT_EQ(recording.folderDraft().toStdString(), each.typed.string());
        shot(*page, "settings-recording-refused");
        // Restored before the load below, which could not give the stored folder from a damaged
        // file.
        testing::writeText(paths().settingsFile(), settings);
        EXPECT_EQ(LibraryDesk::load(paths(), FileManager::standard()).storageFolder, folder.string());
    }
    type(path, "");
    EXPECT_EQ(recording.shownFolder(), inForce) << "a draft is not the folder in force";

    auto& countdown = child<KitToggle>(*page, "settingsRecording-countdown");
    EXPECT_TRUE(countdown.isOn());
    countdown.click();
    // The click goes through to the studio's captures, so the choice is held there and not merely
    // in the switch.
    EXPECT_FALSE(rig.menu.captures().quickCountdown());
    EXPECT_FALSE(countdown.isOn());
    // Reads the folder settings again, which must not put the countdown back to its default of on.
    recording.reloadFolder();
    EXPECT_FALSE(countdown.isOn()) << "a reload keeps the stored choice";
    // The switch eases to its new end; the picture is taken once the knob is there.
    EXPECT_GT(countdown.knobPosition(), 0.0) << "still on its way when the click returns";
    // The knob moves only while events are processed, so the wait has to turn the event loop
    // itself. It ends when the knob is exactly at 0.0, the off end, or after five seconds.
    EXPECT_TRUE(testing::until([&] {
        QApplication::processEvents();
        return countdown.knobPosition() == 0.0;
    }, 5s));
    shot(*page, "settings-recording");
}

// The panes that show the catalog's kits, the recording folder and the shortcuts read them on the
// background runner, from the catalog alone: neither the page's opening nor a change of pane reads
// the catalog on the main thread or looks at a take on disk, however many the library holds.
TEST(SettingsPanesTests, ThePanesReadTheCatalogAloneOffTheMainThread)
{
    Rig rig;
    // A take at the depth where a library keeps one, under folders for year, month and day, so any
    // walk through the takes would touch the counted folder.
    const fs::path take = paths().dotOstrel() / "takes" / "2024" / "01" / "01" / "take-2024-01-01-0900" / "take-2024-01-01-0900.mp4";
    testing::writeText(take, "m");
    BrandKit cafe = BrandKit::ostrel;
    cafe.id = "cafe";
    cafe.name = "Café Brand";
    (void)LibraryDesk::saveBrand(paths(), cafe, FileManager::standard());
    (void)LibraryDesk::setShortcut(paths(), "editor", "CommandOrControl+Shift+K", FileManager::standard());
    // Set before the page is made, because the opening is the first thing checked. From here on a
    // look at the folder or at anything below it counts.
    rig.files.takes = paths().dotOstrel() / "takes";
    const auto page = rig.page();
    EXPECT_EQ(rig.files.takeLooks, 0) << "the opening looked at the takes on disk";

    // Each row holds the button to click, a function that reads the widget at the time of asking,
    // and the stored value. In the kit picker, entry 0 is the built-in kit, so the café kit is
    // entry 1.
    const struct {
        const char* nav;
        std::function<QString()> shown;
        QString stored;
    } panes[] = {
        {"settingsNav-brand", [&] { return child<QComboBox>(*page, "settingsBrand-picker").itemText(1); }, "Café Brand"},
        {"settingsNav-recording", [&] { return page->recording().folderDraft(); },
            QString::fromStdString(paths().dotOstrel().string())},
        {"settingsNav-shortcuts", [&] { return child<KitField>(*page, "settingsShortcut-editor").text(); }, "Ctrl+Shift+K"},
    };
    for (const auto& pane : panes) {
        SCOPED_TRACE(pane.nav);
        // Goes by way of General so that the click below is a real change of pane; choosing the
        // pane already shown loads nothing. Settling here keeps this move's own reads out of the
        // count.
        click(*page, "settingsNav-general");
        rig.settle();
        // Empties all three widgets, so a value left from the opening cannot pass for one read
        // now.
        child<QComboBox>(*page, "settingsBrand-picker").clear();
        child<KitField>(*page, "settingsRecording-path").clear();
        child<KitField>(*page, "settingsShortcut-editor").clear();
        rig.files.catalogReads = 0;
        click(*page, pane.nav);
        // Between the click and settle() nothing on the fake runner has run, so any read counted
        // at this point was made directly by the click.
        EXPECT_EQ(rig.files.catalogReads, 0) << "the catalog was read on the main thread";
        rig.settle();
        // At least one, and no exact number: what matters is that the read happened once the
        // background work ran.
        EXPECT_GE(rig.files.catalogReads, 1) << "the pane read nothing";
        EXPECT_EQ(pane.shown(), pane.stored);
        EXPECT_EQ(rig.files.takeLooks, 0) << "the pane looked at the takes on disk";
    }
}

TEST(SettingsPanesTests, TheCloudFormKeepsASavedSecretAndARefusedUploadChoiceTurnsTheSwitchBack)
{
    Rig rig;
    // Stored before the page opens, so the Cloud pane finds a session and starts out signed in.
    ShareDesk::storeSession("https://share.test", "desk", "token", "ada@example.com", paths(), FileManager::standard());
    const auto page = rig.page();
    click(*page, "settingsNav-cloud");
    rig.settle();
    SettingsCloudPane& cloud = page->cloud();
    EXPECT_TRUE(cloud.signedIn());
    // No share address is built in: the bar shows the one the saved session is signed in to.
    EXPECT_EQ(child<KitField>(*page, "shareAccount-address").text(), "https://share.test");
    EXPECT_EQ(child<QLabel>(*page, "shareAccount-account").text(), "Signed in as ada@example.com");
    EXPECT_TRUE(child<KitToggle>(*page, "settingsCloud-upload").isOn()) << "on while nothing is stored";

    auto& endpoint = child<KitField>(*page, "settingsCloud-endpoint");
    // The blanks at both ends go when the form is saved; the field then shows the address as it
    // was stored.
    type(endpoint, "  https://r2.test  ");
    emit endpoint.textEdited(endpoint.text());
    auto& region = child<KitField>(*page, "settingsCloud-region");
    // An empty region is not refused: the save fills in "auto" and shows it in the field.
    type(region, "");
    emit region.textEdited(region.text());
    auto& key = child<KitField>(*page, "settingsCloud-accessKey");
    type(key, "AKID");
    emit key.textEdited(key.text());
    auto& secret = child<KitField>(*page, "settingsCloud-secret");
    type(secret, "hush");
    click(*page, "settingsCloud-save");
    EXPECT_EQ(child<QLabel>(*page, "settingsCloud-note").text(), "Saved R2.");
    EXPECT_EQ(endpoint.text(), "https://r2.test");
    EXPECT_EQ(region.text(), "auto");
    // The field is emptied once the secret is in the keychain. From then on the placeholder is the
    // only sign on the form that one is stored.
    EXPECT_EQ(secret.text(), "");
    EXPECT_EQ(secret.placeholderText(), "Saved. Leave blank to keep it");
    EXPECT_EQ(rig.keychain.items().at(std::string(LibraryDesk::cloudSecretAccount)), "hush");

    // A blank secret and a blank access key keep the stored ones.
    type(key, "");
    // The access key field is rewritten with the stored AKID after this save, while the secret's
    // field stays blank; both keep their stored value.
    emit key.textEdited(key.text());
    click(*page, "settingsCloud-save");
    EXPECT_EQ(rig.keychain.items().at(std::string(LibraryDesk::cloudSecretAccount)), "hush");
    EXPECT_EQ(key.text(), "AKID");
    EXPECT_TRUE(cloud.cloud().secretSaved);

    click(*page, "settingsNav-recording");
    EXPECT_EQ(child<QLabel>(*page, "settingsRecording-note").text(), "Saved R2.") << "the two panes share the note";
    click(*page, "settingsNav-cloud");
    shot(*page, "settings-cloud");

    auto& upload = child<KitToggle>(*page, "settingsCloud-upload");
    upload.click();
    EXPECT_FALSE(cloud.autoUpload());
    EXPECT_EQ(rig.resumed, 0) << "turning it off resumes nothing";
    // The switch is off by now, so the next click asks for on. The save has to fail on this file,
    // and the switch must return to off without uploads being resumed.
    testing::writeText(paths().dotOstrel() / "settings.json", "{ damaged");
    child<KitToggle>(*page, "settingsCloud-upload").click();
    EXPECT_FALSE(cloud.autoUpload());
    EXPECT_FALSE(child<KitToggle>(*page, "settingsCloud-upload").isOn()) << "nothing was stored";
    EXPECT_EQ(child<QLabel>(*page, "settingsCloud-note").text(), "settings.json is damaged and was not replaced");
    EXPECT_EQ(rig.resumed, 0);
    // With the damaged file out of the way the same click can be stored. The pane still holds off
    // from the first click, so this one turns uploads on.
    fs::remove(paths().dotOstrel() / "settings.json");
    child<KitToggle>(*page, "settingsCloud-upload").click();
    EXPECT_TRUE(cloud.autoUpload());
    EXPECT_EQ(rig.resumed, 1) << "uploads resume only after a save that held";
    // The sentence of the failed try must not outlast a save that worked.
    EXPECT_EQ(child<QLabel>(*page, "settingsCloud-note").text(), "");

    struct Case {
        QString typed;
        QString note;
    };
    // An empty address and one without a scheme are stopped by different checks, each with its own
    // sentence. Both happen before the browser is involved, as the last line of the test confirms.
    for (const Case& each : {Case {"", "Enter the base URL first."}, Case {"example", "Enter an https:// address."}}) {
        SCOPED_TRACE(each.typed.toStdString());
        cloud.account().setBaseURL(each.typed);
        cloud.signIn();
        EXPECT_EQ(child<QLabel>(*page, "settingsCloud-note").text(), each.note);
    }
    EXPECT_TRUE(rig.opened.empty());
}

TEST(SettingsPanesTests, PermissionRowsComeFromThePlatformAndOpenSettingsSaysWhatToChange)
{
    Rig rig;
    // The second value is the camera's; it is the one row here with something left to grant.
    rig.permissions.setStates({AccessState::granted, AccessState::denied, AccessState::granted, AccessState::granted,
        AccessState::granted});
    const auto page = rig.page();
    EXPECT_EQ(child<StatusLabel>(*page, "settingsPermission-state-camera").text(), "Denied");
    EXPECT_EQ(child<StatusLabel>(*page, "settingsPermission-state-screen").text(), "Granted");
    // A granted row has no button at all, as opposed to a hidden one, so the search has to come
    // back with nothing.
    EXPECT_EQ(page->findChild<QWidget*>("settingsPermission-grant-screen"), nullptr);
    EXPECT_TRUE(child<QWidget>(*page, "settingsPermissions-restart").isHidden());
    // The footer's words depend on the rows: it offers to grant while one is denied, and says
    // "Check again" at the end of the test, when all five are granted.
    EXPECT_EQ(child<KitButton>(*page, "settingsPermissions-footer").text(), "Grant permissions");
    auto& open = child<KitButton>(*page, "settingsPermission-grant-camera");
    EXPECT_EQ(open.text(), "Open Settings");
    open.click();
    EXPECT_EQ(page->general().help().toStdString(), SettingsDesk::permissionHelp("camera"));
    EXPECT_NE(page->general().help().indexOf("video group"), -1);
    shot(*page, "settings-permissions");

    // A read that a later one overtook is dropped.
    SettingsGeneralPane& general = page->general();
    rig.permissions.setStates({});
    general.currentPermissions();
    // Runs just the older read, whose result now waits on the main side. The second read is asked
    // for before that result is delivered, so the drain below finds it out of date and the camera
    // stays denied, as the opening had it. Draining before the second request would show the older
    // read instead.
    ASSERT_TRUE(rig.background.runNext());
    rig.permissions.setStates({AccessState::granted, AccessState::granted, AccessState::granted, AccessState::granted,
        AccessState::granted});
    general.currentPermissions();
    rig.main.drain();
    // Index 1 is the camera's row, in the same order as the states given to the fake.
    EXPECT_EQ(general.permissions()[1].state, ConsentMark::denied) << "the older read is not shown";
    rig.settle();
    EXPECT_EQ(general.permissions()[1].state, ConsentMark::granted);
    EXPECT_EQ(child<KitButton>(*page, "settingsPermissions-footer").text(), "Check again");
}

TEST(SettingsPanesTests, WhereHotKeysReachOnlyTheStudiosWindowsTheShortcutsPaneAndTheInputRowSayWhy)
{
    const std::string limit = "This desktop's portal offers no global shortcuts, so the record, bubble and prompter "
                              "chords work only while an Ostrel window has the focus.";
    Rig rig;
    rig.permissions.setStates({AccessState::granted, AccessState::granted, AccessState::granted, AccessState::granted,
        AccessState::granted});
    {
        // A first page without a limit gives the plain case. It is gone before the limit is set,
        // and the second page meets the limit at its opening.
        const auto page = rig.page();
        EXPECT_EQ(child<StatusLabel>(*page, "settingsPermission-state-input").text(), "Granted");
        EXPECT_EQ(page->shortcuts().hotKeyLimit(), "") << "hot keys that reach the studio need no word";
    }
    rig.hotKeys.setLimit(limit);
    const auto page = rig.page();
    // The platform still reports this permission as granted. The limit on the hot keys outweighs
    // it, since a granted permission would promise chords that do not reach the studio.
    EXPECT_EQ(child<StatusLabel>(*page, "settingsPermission-state-input").text(), "Unsupported");
    EXPECT_EQ(page->findChild<QWidget*>("settingsPermission-grant-input"), nullptr);
    EXPECT_TRUE(child<QWidget>(*page, "settingsPermissions-restart").isHidden())
        << "no restart brings hot keys the desktop does not offer";
    // The detail may be broken into several lines, so it is joined with spaces before it is
    // compared with the sentence given to the fake.
    EXPECT_EQ(child<SettingsRow>(*page, "settingsPermission-input").shownDetail().join(" ").toStdString(), limit);
    // The limit changes the input row alone; the others keep what the platform said.
    EXPECT_EQ(child<StatusLabel>(*page, "settingsPermission-state-screen").text(), "Granted");
    shot(*page, "settings-permissions-no-global-shortcuts");

    click(*page, "settingsNav-shortcuts");
    EXPECT_EQ(page->shortcuts().hotKeyLimit().toStdString(), limit);
    EXPECT_FALSE(child<QWidget>(*page, "settingsShortcuts-limit").isHidden());
    shot(*page, "settings-shortcuts-no-global-shortcuts");
}

// A desktop whose portal has not answered yet decides the screen and key rows: they read not
// determined with the reason and nothing to allow, no restart is asked for (nothing on Linux needs
// one), and within a second of the desktop's answer the rows and the Shortcuts note follow it. On
// Wayland the desktop binds the keys itself, so the input row says no key is read.
TEST(SettingsPanesTests, TheRowsAndTheShortcutsNoteFollowTheDesktopsAnswerAndNoRestartIsAskedFor)
{
    const std::string asking = "Ostrel is asking the desktop for global shortcuts; until it answers, the record, "
                               "bubble and prompter chords work only while an Ostrel window has the focus.";
    Rig rig;
    // The first value is the screen's and the last the input's, the two rows that wait for the
    // desktop. Those between them are already decided.
    AccessStates states {AccessState::notDetermined, AccessState::granted, AccessState::granted,
        AccessState::unsupported, AccessState::notDetermined};
    states.clicks = ClickSources {ClickSources::Buttons::absent, {}};
    states.desktopUnanswered = true;
    rig.permissions.setStates(states);
    rig.hotKeys.setLimit(asking);
    const auto page = rig.page();
    // Builds the row's name from its id, so "screen" finds settingsPermission-screen. The
    // temporary string lives until the whole expression ends, so the pointer from c_str() holds
    // for the search.
    const auto detail = [&](const char* id) {
        return child<SettingsRow>(*page, (std::string("settingsPermission-") + id).c_str()).shownDetail().join(" ").toStdString();
    };
    for (const char* id : {"screen", "input"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(child<StatusLabel>(*page, (std::string("settingsPermission-state-") + id).c_str()).text(), "Not determined");
        EXPECT_EQ(page->findChild<QWidget*>(QString("settingsPermission-grant-") + id), nullptr) << "nothing to allow";
    }
    // The two rows wait for the same answer but get their reasons from different places: the
    // screen row from the permission probe, the input row from the limit on the hot keys.
    EXPECT_EQ(detail("screen"), PermissionProbe::desktopUnansweredDetail);
    EXPECT_EQ(detail("input"), asking);
    EXPECT_TRUE(child<QWidget>(*page, "settingsPermissions-restart").isHidden()) << "no restart is needed";
    shot(*page, "settings-permissions-desktop-unanswered");
    click(*page, "settingsNav-shortcuts");
    EXPECT_EQ(page->shortcuts().hotKeyLimit().toStdString(), asking);

    states.screen = AccessState::granted;
    states.input = AccessState::granted;
    states.desktopUnanswered = false;
    // Nothing on the page is told about the new states. It has to notice them by itself, which is
    // what the waits below measure.
    rig.permissions.setStates(states);
    rig.hotKeys.setLimit(std::nullopt);
    // Polls for up to a second. Qt's events and the rig's fake runners are separate queues, so
    // each turn has to serve both before the condition is asked.
    const auto follows = [&](const std::function<bool()>& shown) {
        return testing::until([&] {
            QApplication::processEvents();
            rig.settle();
            // Rows drawn anew replace the old ones, which go at the next turn of the event loop.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // Asked last, after the deferred deletions: until they are done an old row and its
            // successor carry the same name, and a search could return the old one.
            return shown();
        }, 1s);
    };
    EXPECT_TRUE(follows([&] { return page->shortcuts().hotKeyLimit().isEmpty(); }))
        << page->shortcuts().hotKeyLimit().toStdString();
    // The wait above ran with Shortcuts shown. The rows are on General, so the pane changes first
    // and a second wait follows.
    click(*page, "settingsNav-general");
    EXPECT_TRUE(follows([&] {
        return child<StatusLabel>(*page, "settingsPermission-state-screen").text() == "Granted"
            && child<StatusLabel>(*page, "settingsPermission-state-input").text() == "Granted";
    }));
    QApplication::processEvents();
    EXPECT_EQ(detail("screen"), SettingsDesk::permissionDetail("screen"));
    // The rows now give their ordinary details. For the input row that is the sentence for a
    // desktop that binds the keys itself, no longer the limit.
    EXPECT_EQ(detail("input"), PermissionProbe::desktopKeysDetail);
    EXPECT_TRUE(child<QWidget>(*page, "settingsPermissions-restart").isHidden());
    shot(*page, "settings-permissions-desktop-answered");
}

// A desktop that picks the keys itself: the pane names what it bound for each action, and follows
// when the desktop changes them while the pane is shown.
TEST(SettingsPanesTests, TheShortcutsPaneShowsTheKeysTheDesktopBoundAndFollowsTheirChanges)
{
    Rig rig;
    const auto page = rig.page();
    click(*page, "settingsNav-shortcuts");
    EXPECT_EQ(page->shortcuts().desktopKeys(), "") << "chords held as asked need no word";

    // The desktop knows the actions by ids and the pane shows their titles: pause-prompter is
    // listed as Pause. Record was given first and is still listed second.
    rig.hotKeys.setDesktopTriggers({{"record", "Ctrl+Alt+R"}, {"pause-prompter", "Super+F5"}});
    // This first change is fetched by an explicit reload; the later one gets none, so the pane has
    // to find it on its own.
    page->shortcuts().reloadDrafts();
    EXPECT_EQ(page->shortcuts().desktopKeys().toStdString(),
        "The desktop bound these keys, which work in any application:\nPause: Super+F5\nRecord: Ctrl+Alt+R");
    shot(*page, "settings-shortcuts-desktop-keys");

    rig.hotKeys.setDesktopTriggers({{"record", "Ctrl+Alt+Return"}, {"hide", "Super+B"}});
    // Turns only the event loop, with no reload and no settling, for up to five seconds. The whole
    // text is compared, so the Pause line, which is no longer bound, must be gone too.
    EXPECT_TRUE(testing::until([&] {
        QApplication::processEvents();
        return page->shortcuts().desktopKeys().toStdString()
            == "The desktop bound these keys, which work in any application:\nBubble hide: Super+B\nRecord: Ctrl+Alt+Return";
    }, 5s)) << page->shortcuts().desktopKeys().toStdString();
}

TEST(SettingsPanesTests, WhereClicksCannotBeRecordedTheAccessibilityRowSaysWhatIsMissing)
{
    Rig rig;
    // Everything granted first, which shows the row's ordinary detail before the same states are
    // changed for the second page.
    AccessStates states {AccessState::granted, AccessState::granted, AccessState::granted, AccessState::granted,
        AccessState::granted};
    rig.permissions.setStates(states);
    {
        const auto page = rig.page();
        EXPECT_EQ(child<SettingsRow>(*page, "settingsPermission-accessibility").shownDetail().join(" ").toStdString(),
            "Records clicks and keys for auto-zoom");
    }
    states.accessibility = AccessState::unsupported;
    // Names the group that may read the pointer devices. The name reappears in the row's sentence,
    // both in the reason and in the command.
    states.clicks = ClickSources {ClickSources::Buttons::unreadable, "input"};
    rig.permissions.setStates(states);
    const auto page = rig.page();
    EXPECT_EQ(child<StatusLabel>(*page, "settingsPermission-state-accessibility").text(), "Unsupported");
    EXPECT_EQ(page->findChild<QWidget*>("settingsPermission-grant-accessibility"), nullptr);
    EXPECT_EQ(child<SettingsRow>(*page, "settingsPermission-accessibility").shownDetail().join(" ").toStdString(),
        "Clicks are not recorded: the desktop gives no pointer position, and only the input group may read the "
        "pointer devices (sudo usermod -aG input $USER, then sign in again).");
    // The missing clicks concern one row; the camera's detail stays as it was.
    EXPECT_EQ(child<SettingsRow>(*page, "settingsPermission-camera").shownDetail().join(" ").toStdString(), "For the bubble");
    shot(*page, "settings-permissions-wayland-clicks");
}

TEST(SettingsPanesTests, CancelDuringADownloadEndsItWithItsSentenceAndTheDownloadOutlivesThePage)
{
    Rig rig;
    // The four files of a model, served by the local hub here and written to a folder near the end
    // of the test. The encoder is by far the largest, and it is the one that is held up.
    std::map<std::string, std::string> files {{"encoder.int8.onnx", std::string(300000, 'e')},
        {"decoder.int8.onnx", std::string(20000, 'd')}, {"joiner.int8.onnx", std::string(10000, 'j')},
        {"tokens.txt", "a 0\n"}};
    testing::LoopbackModelHub hub(files);
    // Held for 20 seconds, longer than the 15 a single wait below may last, so the download stays
    // under way until it is cancelled.
    hub.stallBody("encoder.int8.onnx", 20s);
    rig.hub = ParakeetHub {hub.base(), testing::LoopbackModelHub::repo, std::nullopt, 60s};
    // Real threads, because the held transfer blocks the thread it runs on; on the fake runner it
    // would block the test. It must be set before the first page is made.
    rig.downloadThreads = &BackgroundTasks::detached();
    rig.tab = SettingsTab::about;
    // Takes the place of the rig's settle(): with real threads an empty queue does not mean that
    // the work is done, so this drains the main side again and again until the condition holds.
    auto settle = [&rig](const std::function<bool()>& condition) {
        return testing::until([&] {
            rig.main.drain();
            return condition();
        }, 15s);
    };
    {
        auto page = rig.page();
        click(*page, "settingsNav-transcription");
        // The model's status is determined in the background. Until then the pane cannot tell a
        // missing model from one not looked for yet.
        ASSERT_TRUE(settle([&] { return rig.downloads.current().checked; }));
        EXPECT_FALSE(child<QWidget>(*page, "settingsModel-missing").isHidden());
        EXPECT_TRUE(child<QWidget>(*page, "settingsModel-redownload").isHidden()) << "no model to download again";
        click(*page, "settingsModel-download");
        EXPECT_TRUE(rig.downloads.current().busy);
        EXPECT_FALSE(child<QWidget>(*page, "settingsModel-cancel").isHidden());
        // Waits until the hub has been asked for the encoder, so the page is destroyed while a
        // transfer is really in progress and not before it began.
        ASSERT_TRUE(settle([&] { return !hub.requestsFor("GET", "encoder.int8.onnx").empty(); }));
    }
    // The page is gone; the download is not, and a new page shows it.
    auto page = rig.page();
    click(*page, "settingsNav-transcription");
    EXPECT_TRUE(rig.downloads.current().busy);
    EXPECT_FALSE(child<QWidget>(*page, "settingsModel-progress").isHidden());
    // isVisible() is also false when a parent is hidden, whereas isHidden() reads the widget's own
    // flag. Here it only matters that the button cannot be seen.
    EXPECT_FALSE(child<QWidget>(*page, "settingsModel-download").isVisible());
    shot(*page, "settings-transcription-downloading");
    click(*page, "settingsModel-cancel");
    // The wait is shorter than the hub's hold, so the cancel has to break into the held transfer
    // and cannot simply follow its end.
    ASSERT_TRUE(settle([&] { return !rig.downloads.current().busy; }));
    EXPECT_EQ(child<QLabel>(*page, "settingsModel-note").text(), "Download cancelled");
    EXPECT_TRUE(rig.downloads.current().checked) << "the status is determined again";
    EXPECT_FALSE(child<QWidget>(*page, "settingsModel-missing").isHidden());
    EXPECT_TRUE(child<QWidget>(*page, "settingsModel-download").isVisible());
    shot(*page, "settings-transcription");

    // The test's home exists but holds no model, so the folder is refused for its contents. The
    // dialog gives this answer at the next click on locate.
    rig.chosen = testing::TestHome::path();
    click(*page, "settingsModel-locate");
    ASSERT_TRUE(settle([&] { return rig.downloads.current().note == "That folder is not a Parakeet model"; }));
    EXPECT_FALSE(child<QWidget>(*page, "settingsModel-missing").isHidden()) << "the status line stays";

    // A model found: now it can be downloaded again.
    const auto model = testing::TestHome::path() / "located-model";
    // The same names and contents the hub serves are enough for the folder to count as a model.
    for (const auto& [name, body] : files)
        testing::writeText(model / name, body);
    rig.chosen = model;
    click(*page, "settingsModel-locate");
    ASSERT_TRUE(settle([&] { return rig.downloads.current().status.ready; })) << rig.downloads.current().note;
    EXPECT_FALSE(child<QWidget>(*page, "settingsModel-redownload").isHidden());
    EXPECT_TRUE(child<QWidget>(*page, "settingsModel-download").isHidden());
}

// The service manager of a machine without the camera service; activations wait for the test.
class WaitingRunner final : public VirtualCameraRequestRunner {
public:
    // An inspect request is answered before run() returns, so the section knows the install state
    // from the start. The callback of any other request is parked, which lets a test look at the
    // section while that request is open.
    void run(VirtualCameraRequest request, std::function<void(VirtualCameraRequestEvent)> event) override
    {
        requests.push_back(request);
        if (request == VirtualCameraRequest::inspect)
            event(VirtualCameraRequestEvent {VirtualCameraRequestEvent::Kind::found});
        else
            pending = std::move(event);
    }
    // Holds one callback, the latest; a further request that waits takes its place. Tests must not
    // call it before such a request has been made, as an empty function throws.
    std::function<void(VirtualCameraRequestEvent)> pending;
    std::vector<VirtualCameraRequest> requests;
};

TEST(SettingsPanesTests, TheCameraSectionOffersWhatTheInstallStateAllows)
{
    // Built by hand and without the rig above, because the menu has to be given a virtual camera
    // through its services. The settings come before the menu and the section, which both refer to
    // them.
    testing::StudioRig studio;
    auto runner = std::make_shared<WaitingRunner>();
    // The program's path counts here: from this folder an install may start, while the next test
    // uses one under /tmp and is refused.
    VirtualCameraSettings settings(studio.defaults,
        std::make_shared<VirtualCameraInstaller>(true, "/opt/ostrel/OstrelMac", VirtualCameraVersion {"1", "1"}, runner));
    StudioMenu::Services services = studio.services();
    services.virtualCamera = &settings;
    StudioMenu menu(services);
    // The controller follows the camera switch once a studio window is attached.
    menu.attach("A", studio.window());
    // The section is given a function that reads this variable by reference. The text is set from
    // the start, so whether it shows depends on the state of the camera alone.
    std::string problem = "The camera output stalled.";
    VirtualCameraSettingsSection section(menu.virtualCamera(), settings, [&problem] { return problem; });
    testing::render(section, QSize(720, 320));
    EXPECT_EQ(child<QLabel>(section, "virtualCamera-state").text(),
        "Install Ostrel Camera to use the program picture in call apps.");
    EXPECT_NE(section.findChild<QWidget*>("virtualCamera-install"), nullptr);
    EXPECT_EQ(section.findChild<QWidget*>("virtualCamera-settings"), nullptr) << "no system page to open";

    // One click turns the setting on and asks for the install. The activation is parked in the
    // runner, so the checks that follow see the section midway.
    child<KitToggle>(section, "virtualCamera-enabled").click();
    EXPECT_TRUE(settings.enabled());
    EXPECT_NE(section.findChild<BusyIndicator*>("virtualCamera-busy"), nullptr) << "the switch started the install";
    EXPECT_EQ(section.findChild<QWidget*>("virtualCamera-install"), nullptr);
    // The problem's text is already there, but it stays hidden until the camera is installed.
    EXPECT_TRUE(child<QLabel>(section, "virtualCamera-problem").isHidden());
    testing::saveScreenshot(testing::render(section, QSize(720, 320)), "settings-camera-installing");

    // Plays the service manager's answer. The callback runs inside this call, so the section has
    // changed by the next line and no event loop is needed.
    runner->pending(VirtualCameraRequestEvent {VirtualCameraRequestEvent::Kind::completed});
    EXPECT_EQ(child<QLabel>(section, "virtualCamera-state").text(), "Ostrel Camera is installed. Choose it in your call app.");
    EXPECT_FALSE(child<QLabel>(section, "virtualCamera-problem").isHidden());
    EXPECT_EQ(child<QLabel>(section, "virtualCamera-problem").text().toStdString(), problem);
    // Removing also turns the setting off, at once and without waiting for an answer from the
    // runner. With the camera off, its problem is hidden again.
    click(section, "virtualCamera-remove");
    EXPECT_FALSE(settings.enabled());
    EXPECT_TRUE(child<QLabel>(section, "virtualCamera-problem").isHidden());
}

TEST(SettingsPanesTests, TheCameraSwitchGoesBackOffWhenTheInstallIsRefused)
{
    testing::StudioRig studio;
    auto runner = std::make_shared<WaitingRunner>();
    // The same set-up as before except for the folder: a program running from the temporary folder
    // may not install the service.
    VirtualCameraSettings settings(studio.defaults,
        std::make_shared<VirtualCameraInstaller>(true, "/tmp/unpacked/OstrelMac", VirtualCameraVersion {"1", "1"}, runner));
    StudioMenu::Services services = studio.services();
    services.virtualCamera = &settings;
    StudioMenu menu(services);
    menu.attach("A", studio.window());
    VirtualCameraSettingsSection section(menu.virtualCamera(), settings, [] { return std::string(); });
    testing::render(section, QSize(720, 320));

    auto& toggle = child<KitToggle>(section, "virtualCamera-enabled");
    toggle.click();
    EXPECT_EQ(child<QLabel>(section, "virtualCamera-state").text(),
        "Move Ostrel out of the temporary folder, then try again.");
    // The toggle was clicked on and went back off before click() returned, since the refusal needs
    // no answer from the runner.
    EXPECT_FALSE(toggle.isOn()) << "nothing is sent, so the switch shows off";
    EXPECT_FALSE(settings.deliversFrames());
    // Asks about activation alone, because an inspect request may well have been recorded and
    // would be no fault.
    EXPECT_TRUE(std::none_of(runner->requests.begin(), runner->requests.end(),
        [](VirtualCameraRequest request) { return request == VirtualCameraRequest::activate; }));
    testing::saveScreenshot(testing::render(section, QSize(720, 320)), "settings-camera-refused");
}

} // namespace
} // namespace ostrel
