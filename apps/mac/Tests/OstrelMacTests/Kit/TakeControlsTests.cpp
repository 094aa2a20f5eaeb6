// The small take-player controls: speed and play, volume, marker legend chips, file actions.
#include "Kit/KitButton.hpp"
#include "Kit/KitSymbols.hpp"
#include "Kit/MarkerLegendToggles.hpp"
#include "Kit/TakeFileActions.hpp"
#include "Kit/TakeSpeedControls.hpp"
#include "Kit/TakeVolumeControls.hpp"
#include "Kit/ValueControls.hpp"
#include "Platform/Clipboard/FakeClipboard.hpp"
#include "Platform/Media/FakePlayer.hpp"
#include "Platform/Workspace/FakeWorkspace.hpp"
#include "Support/FileManager.hpp"

#include "QtTestApplication.hpp"
#include "TestHome.hpp"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::TestHome;

// Titles come in menu order, so a test can check where an added rate lands as well as that it is
// there.
QStringList menuTitles(const TakeSpeedControls& controls)
{
    QStringList titles;
    for (const QAction* action : controls.menu()->actions())
        titles << action->text();
    return titles;
}

TEST(TakeSpeedControls, ShowsRealPlaybackAndReportsPresses)
{
    FakePlayer player;
    (void)player.replace(TestHome::path() / "take.mp4");
    TakeSpeedControls controls(1, false, player);
    controls.show();
    EXPECT_FALSE(controls.playing());
    EXPECT_EQ(controls.playButton()->accessibleName(), "Play");

    std::vector<bool> presses;
    std::vector<std::pair<float, bool>> picks;
    QObject::connect(&controls, &TakeSpeedControls::playPressed, [&](bool playing) { presses.push_back(playing); });
    QObject::connect(&controls, &TakeSpeedControls::ratePicked, [&](float rate, bool playing) { picks.emplace_back(rate, playing); });

    // A paused seek reads "waiting" on our player; that is not playing.
    player.seek(3, {});
    player.tickObservers();
    // Runs whatever the observer tick may have queued, so that the check below does not pass
    // merely because an update was still on its way.
    QCoreApplication::processEvents();
    EXPECT_FALSE(controls.playing());

    player.play();
    player.tickObservers();
    // The playing state may arrive through the event loop, so it is waited for, up to two seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controls.playing(); }, 2000));
    EXPECT_EQ(controls.playButton()->accessibleName(), "Pause");
    QTest::mouseClick(controls.playButton(), Qt::LeftButton);
    // The signal carries the state at the moment of the press, true for a playing take, and not
    // the state wanted next.
    EXPECT_EQ(presses, std::vector<bool>{true});

    player.pause();
    // The player is paused here, so playing() has to count reversing as well as real playback.
    controls.setReversing(true);
    EXPECT_TRUE(controls.playing()) << "a reversing take shows pause";
    controls.setReversing(false);
    EXPECT_FALSE(controls.playing());

    const auto ratesBefore = player.rates().size();
    // Index 2 of 0.5, 1, 1.5 and 2 is 1.5, a value a float holds exactly, so the pair can be
    // compared with ==. The false beside it says that nothing was playing.
    controls.menu()->actions().at(2)->trigger();
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0], std::make_pair(1.5f, false));
    EXPECT_EQ(player.rates().size(), ratesBefore) << "the controls never set the rate themselves";
}

TEST(TakeSpeedControls, ListsTheHostRateLastWhenItIsNoChoice)
{
    FakePlayer player;
    // 1.0004 is close enough to 1 to count as that choice, so no fifth entry appears. An exact
    // comparison would list the rate twice under nearly the same name.
    TakeSpeedControls controls(1.0004f, false, player);
    EXPECT_EQ(menuTitles(controls), (QStringList{"0.5×", "1×", "1.5×", "2×"}));
    // A rate that is no choice goes to the end and is not sorted in between 0.5 and 1.
    controls.setMenuRate(0.8f);
    EXPECT_EQ(menuTitles(controls), (QStringList{"0.5×", "1×", "1.5×", "2×", "0.8×"}));
    controls.setMenuRate(4);
    EXPECT_EQ(menuTitles(controls).last(), "4×");
    EXPECT_EQ(controls.findChild<KitButton*>("takeSpeedMenu")->text(), "4×");
}

TEST(TakeVolumeControls, AppliesTheLevelOnScreenAndReportsMoves)
{
    FakePlayer player;
    TakeVolumeControls volume(0.35f, player);
    // Creating the controls leaves the player's volume alone; the level is applied when they are
    // shown.
    EXPECT_EQ(player.volume(), 1);
    volume.show();
    EXPECT_FLOAT_EQ(player.volume(), 0.35f);
    EXPECT_EQ(volume.speaker()->symbol(), KitSymbol::speakerWave);
    volume.setLevel(0);
    EXPECT_EQ(volume.speaker()->symbol(), KitSymbol::speakerSlash);

    std::vector<float> picked;
    QObject::connect(&volume, &TakeVolumeControls::picked, [&](float level) { picked.push_back(level); });
    // One step up from 0 gives 0.05. The comparison is a float one because 0.05 has no exact
    // binary form.
    volume.slider()->increment();
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_FLOAT_EQ(picked[0], 0.05f);
}

TEST(MarkerLegendToggles, FlipsOneGroupPerPressAndAllowsAllOff)
{
    MarkerLegendToggles toggles(MarkerLegend::all());
    int changes = 0;
    QObject::connect(&toggles, &MarkerLegendToggles::changed, [&](MarkerLegend) { ++changes; });
    auto* drags = toggles.chip(MarkerLegend::Group::drag);
    ASSERT_NE(drags, nullptr);
    EXPECT_EQ(drags->text(), "Drags");
    QTest::mouseClick(drags, Qt::LeftButton);
    // The flags stand for clicks, drags and keys in that order, so pressing Drags clears the
    // middle one. The extra parentheses keep the macro from splitting its argument at the commas.
    EXPECT_EQ(toggles.legend(), (MarkerLegend{true, false, true}));
    EXPECT_EQ(drags->accessibleDescription(), "off");
    QTest::mouseClick(drags, Qt::LeftButton);
    EXPECT_EQ(toggles.legend(), MarkerLegend::all());
    EXPECT_EQ(changes, 2);

    // Each chip is pressed once, starting from all on. The last one may go off too: no chip is
    // held on to keep the legend from being empty.
    for (const auto group : MarkerLegend::choices)
        QTest::mouseClick(toggles.chip(group), Qt::LeftButton);
    EXPECT_EQ(toggles.legend(), (MarkerLegend{false, false, false}));
    EXPECT_EQ(toggles.accessibleName(), "Marker types");
    const auto chips = toggles.findChildren<KitButton*>();
    // Checked with ASSERT because the lines below index into the list.
    ASSERT_EQ(chips.size(), 3);
    EXPECT_EQ(chips[0]->text(), "Clicks");
    EXPECT_EQ(chips[2]->text(), "Keys");
    // The look is a variant, and std::get throws if the chip has another style, which fails the
    // test as well.
    EXPECT_FALSE(std::get<TagChipStyle>(chips[0]->look()).on);
}

TEST(TakeFileActions, ChecksThePathBeforeRevealingOrCopying)
{
    const auto folder = TestHome::path() / "Takes";
    // The quote and the backslash in the name show whether a path is passed on whole: escaping it
    // or pasting it into a quoted command would change the name that comes out.
    testing::writeText(folder / "a \"quoted\\ take.mp4", "movie");
    testing::writeText(TestHome::path() / "elsewhere.mp4", "movie");
    const auto take = (folder / "a \"quoted\\ take.mp4").string();
    FakeWorkspace workspace;
    FakeClipboard clipboard;
    const auto& files = FileManager::standard();

    // Each row breaks one condition. The last uses a take that does exist, so its message has to
    // come from the check on the folder.
    const struct {
        const char* label;
        std::string path;
        std::filesystem::path folder;
        std::string problem;
    } refusals[] = {
        {"blank", "   ", folder, "a take needs a path"},
        {"missing", (folder / "gone.mp4").string(), folder, "that take is not on disk"},
        {"outside", (TestHome::path() / "elsewhere.mp4").string(), folder, "that take is not in the library"},
        {"no folder", take, TestHome::path() / "Nowhere", "That recording folder is not on disk."},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.label);
        EXPECT_EQ(TakeFileActions::reveal(refusal.path, refusal.folder, files, workspace), refusal.problem);
        EXPECT_EQ(TakeFileActions::copy(refusal.path, refusal.folder, files, clipboard), refusal.problem);
    }
    // Checked after the loop, so it covers all the refusals: neither the workspace nor the
    // clipboard was reached by a refused path.
    EXPECT_TRUE(workspace.revealed().empty());
    EXPECT_TRUE(clipboard.copied().empty());

    // The two report success differently: reveal() returns an empty text, copy() a sentence to
    // show. A caller cannot treat any text from copy() as a problem.
    EXPECT_EQ(TakeFileActions::reveal(take, folder, files, workspace), "");
    EXPECT_EQ(TakeFileActions::copy(take, folder, files, clipboard), "Copied the take.");
    ASSERT_EQ(clipboard.copied().size(), 1u);
    EXPECT_EQ(clipboard.copied()[0].filename(), "a \"quoted\\ take.mp4");

    clipboard.failWith("  the clipboard is owned elsewhere \n");
    EXPECT_EQ(TakeFileActions::copy(take, folder, files, clipboard), "could not copy the take: the clipboard is owned elsewhere");
    // A reason that is blank after trimming leaves no colon behind.
    clipboard.failWith(" ");
    EXPECT_EQ(TakeFileActions::copy(take, folder, files, clipboard), "could not copy the take");
    // A failed reveal returns the workspace's reason as it is, without the lead-in that copy()
    // puts before its own.
    workspace.failWith("no file manager answered");
    EXPECT_EQ(TakeFileActions::reveal(take, folder, files, workspace), "no file manager answered");
}

} // namespace
} // namespace ostrel
