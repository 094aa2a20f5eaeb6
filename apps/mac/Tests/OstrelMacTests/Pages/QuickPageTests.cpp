// The quick page's capture side built offscreen over fakes: the count over the stage and the
// record button follow only quick phases, a press during a project recording is refused in the
// inspector, and the inspector holds its controls still while a take records or the studio is live.
// After Stop the page shows the take's review, whose player follows the shortcut words only while
// its window is focused.
#include "Kit/KitButton.hpp"
#include "Kit/TakeSpeedControls.hpp"
#include "Kit/TakeTransport.hpp"
#include "Kit/TakeVolumeControls.hpp"
#include "Kit/SelectionControls.hpp"
#include "Kit/ValueControls.hpp"
#include "Pages/Record/BubbleControls.hpp"
#include "Kit/PlaybackView.hpp"
#include "Kit/TakeScrubBar.hpp"
#include "Pages/Record/CameraBackgroundControls.hpp"
#include "Pages/Quick/QuickInspector.hpp"
#include "Audio/MicMonitorPlayer.hpp"
#include "Platform/AudioPlayback/FakeAudioPlayers.hpp"
#include "Pages/Quick/QuickPage.hpp"
#include "Pages/Quick/QuickReviewPane.hpp"
#include "Platform/Media/FakePlayer.hpp"
#include "Pages/Record/RecordControl.hpp"
#include "Pages/Record/SourceStrip.hpp"
#include "QtTestApplication.hpp"
#include "Controllers/StudioMenu.hpp"
#include "StudioRig.hpp"
#include "TakeFixtures.hpp"
#include "TestHome.hpp"
#include "ShellConcerns.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QCoreApplication>
#include <QTest>

#include <cmath>
#include <filesystem>
#include <limits>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::render;

// Members build in this order: the window's studio comes from the rig and the menu from the rig's
// services. They go in reverse, and a page a test declares after this struct goes before any of
// them.
struct Quick {
    testing::StudioRig rig;
    WindowStudio studio = rig.window();
    StudioMenu menu {rig.services()};

    Quick()
    {
        // The id has to match the "A" each page here is built with. Focus matters too, since a
        // review follows shortcut words only while its window is the focused one.
        menu.attach("A", studio);
        menu.focus("A");
    }
    // Found by type within the strip, so it is null when the strip holds no record control. The
    // first test asserts that it exists; the others use the result directly.
    RecordControl* record(QuickPage& page) { return page.strip()->findChild<RecordControl*>(); }
};

// A quick page whose player is a fake the test keeps a hand on.
struct Reviewing : Quick {
    // A borrowed pointer: the fake belongs to whoever takes the unique_ptr from the factory below.
    // It must stay declared before the page, because a factory call during the page's construction
    // would otherwise have its result overwritten by this null.
    FakePlayer* player = nullptr;
    // The studio and menu sit in the base struct, so they exist before this page is built and
    // outlive it. The factory captures this, which ties the page to this one object: a copied or
    // moved fixture would still write to the old one.
    QuickPage page {studio, ShellConcerns::quick(menu), "A", {},
        {[this] {
             auto made = std::make_unique<FakePlayer>();
             player = made.get();
             return std::unique_ptr<MediaPlayer>(std::move(made));
         },
            rig.notifications}};
    // Only a path. No file lies there unless a test makes the take itself, and the tests that look
    // only at the player's state review it without one.
    std::filesystem::path movie = testing::TestHome::path() / "Quick 2026-12-17 at 10.04.05.mp4";

    void shortcut(const std::string& word)
    {
        // Posting alone is not enough: draining the main queue runs what the post left waiting
        // there, so a test can check the player as soon as this returns.
        rig.notifications->post("ostrel.shortcut", {{"id", word}});
        rig.main.drain();
    }
};

TEST(QuickPageTests, TheCountShowsOverTheStageOnlyForAQuickTake)
{
    Quick quick;
    QuickPage page(quick.studio, ShellConcerns::quick(quick.menu), "A");
    render(page, QSize(1400, 900));
    ASSERT_NE(quick.record(page), nullptr);
    EXPECT_EQ(page.countText(), "");

    quick.menu.captures().setCapture(CapturePhases::Counting {CaptureKind::quick, 3, 1});
    EXPECT_EQ(page.countText(), "3");
    EXPECT_EQ(quick.record(page)->action().counting, 3);
    quick.menu.captures().setCapture(CapturePhases::Counting {CaptureKind::quick, 2, 1});
    EXPECT_EQ(page.countText(), "2");
    testing::saveScreenshot(render(page, QSize(1400, 900)), "quick-page-count");

    // The phase goes straight from a quick count at 2 to a project count, with no idle between.
    // The page therefore has to clear a number it was showing, not merely ignore a new one.
    quick.menu.captures().setCapture(CapturePhases::Counting {CaptureKind::project, 3, 2});
    EXPECT_EQ(page.countText(), "") << "a project count shows nothing here";
    EXPECT_FALSE(quick.record(page)->action().counting);

    quick.menu.captures().setCapture(CapturePhases::Recording {CaptureKind::quick, testing::TestHome::path() / "take.mp4"});
    EXPECT_TRUE(quick.record(page)->action().recording);
}

TEST(QuickPageTests, TheSystemAudioCardSwitchesTheBoardsSystemSoundEachPress)
{
    Quick quick;
    QuickPage page(quick.studio, ShellConcerns::quick(quick.menu), "A");
    render(page, QSize(1400, 900));
    auto* card = page.findChild<QAbstractButton*>("systemAudioCard");
    ASSERT_NE(card, nullptr);
    // Read rather than assumed, so the test holds whichever way the board starts. The first press
    // must give the opposite and the second must bring this value back.
    const bool before = quick.studio.sources->systemAudio();
    card->click();
    // Checked before any event is processed: the board itself changes within the click, and only
    // the preview waits for the loop.
    EXPECT_EQ(quick.studio.sources->systemAudio(), !before);
    // The preview takes the new choice once the event loop turns.
    QCoreApplication::processEvents();
    card->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(quick.studio.sources->systemAudio(), before);
}

TEST(QuickPageTests, APressDuringAProjectRecordingIsRefusedInTheInspector)
{
    Quick quick;
    QuickPage page(quick.studio, ShellConcerns::quick(quick.menu), "A");
    render(page, QSize(1400, 900));
    quick.menu.captures().setCapture(CapturePhases::Recording {CaptureKind::project, testing::TestHome::path() / "s.mp4"});
    EXPECT_FALSE(quick.record(page)->action().recording) << "the quick button stays idle";
    // The action is called directly, with the button idle because the recording is not a quick
    // one. The press still has to look at the running capture and end in the inspector's note.
    quick.record(page)->action().press();
    EXPECT_EQ(page.inspector()->captureNoteText(),
        "A project recording is running. Stop it in Project before using Quick capture.");
    // The refusal must leave the phase alone: the press neither stops the project's recording nor
    // starts a count over it.
    EXPECT_TRUE(std::holds_alternative<CapturePhases::Recording>(quick.menu.captures().capture()));
}

TEST(QuickPageTests, TheCountdownSwitchRetitlesTheButtonAndIsHeldWhileATakeRecords)
{
    Quick quick;
    // Set before the page is built, so the first caption checked comes from the stored choice and
    // not from a change the page was told of.
    quick.menu.captures().setQuickCountdown(true);
    QuickPage page(quick.studio, ShellConcerns::quick(quick.menu), "A");
    render(page, QSize(1400, 900));
    EXPECT_TRUE(quick.record(page)->action().caption.starts_with("3 s countdown"));
    // Emits the switch's own signal in place of a flip by hand. The page must carry it to the
    // stored choice, and the caption must follow from there.
    emit page.inspector()->countdownSwitch()->setRequested(false);
    EXPECT_FALSE(quick.menu.captures().quickCountdown());
    EXPECT_TRUE(quick.record(page)->action().caption.starts_with("No countdown"));

    quick.menu.captures().setCapture(CapturePhases::Recording {CaptureKind::quick, testing::TestHome::path() / "take.mp4"});
    EXPECT_FALSE(page.inspector()->countdownSwitch()->isEnabled());
    EXPECT_FALSE(page.inspector()->cornerPad()->swapButton()->isEnabled());
    // The tab is opened after the recording began, so the shape bar has to be held from the moment
    // it shows, not only when a phase changes under it.
    page.inspector()->showTab(QuickInspector::QuickTab::look);
    EXPECT_EQ(page.inspector()->tabs()->selection(), 1);
    ASSERT_NE(page.inspector()->shapeBar(), nullptr);
    EXPECT_FALSE(page.inspector()->shapeBar()->isEnabled());

    // The two holds follow different rules. The countdown switch is held for a quick take only, so
    // it comes free here, while the corner pad's swap button stays held because a project
    // recording also keeps the studio live.
    quick.menu.captures().setCapture(CapturePhases::Recording {CaptureKind::project, testing::TestHome::path() / "s.mp4"});
    page.inspector()->showTab(QuickInspector::QuickTab::bubble);
    EXPECT_TRUE(page.inspector()->countdownSwitch()->isEnabled()) << "it follows quick takes only";
    EXPECT_FALSE(page.inspector()->cornerPad()->swapButton()->isEnabled());
}

// The look tab stays open while a microphone arrives: "Hear it" follows the microphone feed.
TEST(QuickPageTests, HearItFollowsAMicrophoneThatArrivesWhileTheTabShows)
{
    Quick quick;
    FakeAudioPlayers players;
    const auto test = MicMonitorPlayer::make(quick.rig.main, players);
    QuickPage page(quick.studio, ShellConcerns::quick(quick.menu), "A", LayoutRow::Desktop {nullptr, nullptr, test});
    render(page, QSize(1400, 900));
    page.inspector()->showTab(QuickInspector::QuickTab::look);
    QCoreApplication::processEvents();
    auto* hear = page.inspector()->findChild<QAbstractButton*>("hearIt");
    ASSERT_NE(hear, nullptr);
    // Makes sure the button is off for want of a microphone, so that the later check shows the
    // arrival turning it on.
    ASSERT_FALSE(quick.studio.devices->microphoneName());
    EXPECT_FALSE(hear->isEnabled()) << "no microphone yet";

    quick.rig.microphones.setSources({{"alsa_input.usb-mic", "USB Mic"}}, "alsa_input.usb-mic");
    quick.studio.startDevices();
    quick.rig.settle();
    ASSERT_TRUE(quick.studio.devices->microphoneName());
    // Polls while events run, since the news of the device may reach the tab on a later turn. The
    // pointer was taken before the microphone came, so the same button must be updated in place; a
    // rebuilt tab would leave it dangling.
    QTRY_VERIFY(hear->isEnabled());
}

// Pastes `file` into the desktop's file dialog as soon as it opens, and confirms it with Return.
void answerFileDialog(QObject& context, const std::filesystem::path& file)
{
    // Must be called before the click that opens the dialog. A modal dialog runs its own event
    // loop inside that click, and this timer fires within it.
    auto* poll = new QTimer(&context);
    QObject::connect(poll, &QTimer::timeout, &context, [poll, file] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // Nothing is open yet, or something other than a file dialog is: the timer keeps running
        // and looks again 20 ms later.
        if (!dialog)
            return;
        // Stopped before the dialog is touched, so no further tick can answer it a second time.
        poll->stop();
        poll->deleteLater();
        // The name Qt gives the field in its own widget dialog. A native dialog has no such field
        // to find.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        // Pasted rather than typed: typing opens the name completer, which would take the Return.
        name->setText(QString::fromStdString(file.string()));
        QTest::keyClick(name, Qt::Key_Return);
    });
    poll->start(20);
}

TEST(QuickPageTests, TheLookTabChoosesEachCameraBackgroundAndAnImageThroughTheFileDialog)
{
    Quick quick;
    quick.menu.bubble().setBubbleShape(BubbleShape::circle, SourceBoard::defaultHome());
    QuickPage page(quick.studio, ShellConcerns::quick(quick.menu), "A");
    render(page, QSize(1400, 1200));
    page.inspector()->showTab(QuickInspector::QuickTab::look);
    // The bubble tab's page goes once the event loop turns, as it does in the studio.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* controls = page.findChild<CameraBackgroundControls*>();
    ASSERT_NE(controls, nullptr) << "the background group sits under the outline";
    struct Case {
        int chip;
        const char* name;
        CameraBackground::Kind kind;
    };
    // Chip 0, off, comes last: after remove its click has a background to clear, whereas a first
    // click on it could pass without changing anything.
    for (const Case entry : {Case {1, "blur", CameraBackground::Kind::blur}, {2, "replace", CameraBackground::Kind::replace},
             {3, "remove", CameraBackground::Kind::remove}, {0, "off", CameraBackground::Kind::off}}) {
        SCOPED_TRACE(entry.name);
        QTest::mouseClick(controls->chip(entry.chip), Qt::LeftButton);
        EXPECT_EQ(quick.menu.bubble().background().kind(), entry.kind);
        EXPECT_EQ(quick.studio.preview->compositor().cutoutLook().background.kind(), entry.kind) << "the compositor draws it";
        testing::saveScreenshot(render(page, QSize(1400, 1200)), QString("quick-inspector-background-%1").arg(entry.name));
    }

    // The capital extension is deliberate input: the stored image's id must end in ".jpg" whatever
    // the chosen file was called.
    const std::filesystem::path file = testing::TestHome::path() / "Beach Photo.JPEG";
    QImage photo(640, 360, QImage::Format_RGB32);
    photo.fill(QColor(30, 140, 220));
    ASSERT_TRUE(photo.save(QString::fromStdString(file.string()), "JPEG"));
    // The loop ended on off, so replace is chosen again before an image is picked for it.
    QTest::mouseClick(controls->chip(2), Qt::LeftButton);
    answerFileDialog(page, file);
    // Returns only once the dialog has closed, which is why the new image's id can be read on the
    // next line without waiting.
    QTest::mouseClick(controls->chooseButton(), Qt::LeftButton);
    const std::string id = quick.menu.bubble().background().imageID();
    EXPECT_TRUE(id.ends_with(".jpg")) << id;
    EXPECT_EQ(quick.studio.preview->compositor().cutoutLook().background.imageID(), id);
    EXPECT_TRUE(controls->thumbnail()->isVisibleTo(controls));
    testing::saveScreenshot(render(page, QSize(1400, 1200)), "quick-inspector-background-image");
}

TEST(QuickPageTests, StopOpensTheReviewOfTheTakeAndCloseReturnsToCapture)
{
    Reviewing quick;
    // A real one-second movie, though the player is a fake: the last check needs a file that
    // closing could have deleted.
    testing::makeTake(quick.movie, 1);
    render(quick.page, QSize(1400, 900));
    EXPECT_FALSE(quick.page.showsReview());
    quick.menu.captures().setCapture(CapturePhases::Review {quick.movie});
    ASSERT_TRUE(quick.page.showsReview());
    EXPECT_FALSE(quick.page.review()->title().isEmpty());
    EXPECT_NE(quick.page.review()->title(), "Review");
    ASSERT_EQ(quick.player->replaced().size(), 1u);
    EXPECT_EQ(quick.player->replaced().front(), quick.movie);
    EXPECT_EQ(quick.player->rate(), 0) << "the take is shown paused";
    // The fake is told its length by hand. The scrub bar's total may catch up on a later turn,
    // hence the polling check below.
    quick.player->setDuration(1);
    TakeScrubBar* scrub = quick.page.review()->playback()->scrubBar();
    ASSERT_TRUE(scrub->isVisible()) << "the review's player shows its scrub bar";
    QTRY_COMPARE(scrub->totalText(), QStringLiteral("0:01.0"));
    testing::saveScreenshot(render(quick.page, QSize(1400, 900)), "quick-page-review");

    quick.page.review()->findChild<QAbstractButton*>("closeReview")->click();
    EXPECT_TRUE(std::holds_alternative<CapturePhases::Idle>(quick.menu.captures().capture()));
    EXPECT_FALSE(quick.page.showsReview());
    EXPECT_EQ(quick.player->item(), 0) << "the closed review holds no take";
    EXPECT_TRUE(std::filesystem::exists(quick.movie)) << "closing deletes nothing";
}

TEST(QuickPageTests, ShuttleKeysGoOneTwoFourAndPlayFromAKeyStartsAtOne)
{
    Reviewing quick;
    quick.menu.captures().setCapture(CapturePhases::Review {quick.movie});
    QuickReviewPane& pane = *quick.page.review();

    struct Step {
        const char* word;
        float rate;
    };
    // Forward climbs 1, 2, 4 and then stays at 4. The pause sends the climb back to its start, so
    // the last forward gives 1 rather than resuming at 4.
    for (const Step step : {Step {"shuttle-forward", 1}, {"shuttle-forward", 2}, {"shuttle-forward", 4},
             {"shuttle-forward", 4}, {"shuttle-pause", 0}, {"shuttle-forward", 1}}) {
        quick.shortcut(step.word);
        EXPECT_EQ(quick.player->rate(), step.rate) << step.word;
    }
    EXPECT_EQ(pane.menuRate(), 1);

    quick.shortcut("shuttle-reverse");
    EXPECT_TRUE(pane.transport().shuttle().reversing());
    quick.shortcut("player-play");
    EXPECT_FALSE(pane.transport().shuttle().reversing()) << "play during reverse play pauses";
    EXPECT_EQ(quick.player->rate(), 0);
    // This press starts play, so the single forward step after it lands on 2; from a pause, as
    // above, it would land on 1. The pause then stops the player but leaves the menu rate at 2 for
    // the key to override.
    pane.pressPlay(false);
    quick.shortcut("shuttle-forward");
    quick.shortcut("shuttle-pause");
    EXPECT_EQ(pane.menuRate(), 2);
    quick.shortcut("player-play");
    EXPECT_EQ(quick.player->rate(), 1);
    EXPECT_EQ(pane.menuRate(), 1) << "a key plays at 1× whatever the menu rate was";

    // Paused first, so that a rate of 0 at the end can only mean the play word was ignored. Window
    // A stays attached throughout and loses only the focus.
    quick.shortcut("shuttle-pause");
    WindowStudio other = quick.rig.window();
    quick.menu.attach("B", other);
    quick.menu.focus("B");
    ASSERT_FALSE(quick.menu.windows().isFocused("A"));
    quick.shortcut("player-play");
    EXPECT_EQ(quick.player->rate(), 0) << "another window is focused";
}

TEST(QuickPageTests, VolumeSnapsToTwentiethsAndLeavingResetsRateAndMuteButKeepsVolume)
{
    Reviewing quick;
    quick.menu.captures().setCapture(CapturePhases::Review {quick.movie});
    QuickReviewPane& pane = *quick.page.review();
    // 0.53 × 20 = 10.6, which rounds to 11, and 11 / 20 = 0.55. The pane and the player must both
    // hold the snapped value.
    emit pane.volume()->picked(0.53f);
    EXPECT_FLOAT_EQ(pane.loudness(), 0.55f);
    EXPECT_FLOAT_EQ(quick.player->volume(), 0.55f);
    EXPECT_EQ(pane.muteButton()->text(), "Mute");
    pane.muteButton()->click();
    EXPECT_EQ(pane.muteButton()->text(), "Unmute");
    EXPECT_TRUE(quick.player->isMuted());
    emit pane.speed()->ratePicked(2, false);
    EXPECT_EQ(quick.player->rate(), 0) << "a pick while paused only changes the menu rate";
    EXPECT_EQ(pane.menuRate(), 2);

    // Leaves the review through the menu instead of the close button, and the player must be
    // unmuted at once, before another review opens.
    quick.menu.finishReview();
    EXPECT_FALSE(quick.player->isMuted());
    quick.menu.captures().setCapture(CapturePhases::Review {quick.movie});
    // The same pane serves the second review, so its rate of 2 and its mute would carry over if
    // leaving did not reset them. The volume of 0.55 is meant to carry over.
    EXPECT_EQ(pane.menuRate(), 1);
    EXPECT_FALSE(pane.silenced());
    EXPECT_EQ(pane.muteButton()->text(), "Mute");
    EXPECT_FLOAT_EQ(pane.loudness(), 0.55f);
}

TEST(QuickPageTests, PlayerMsIsZeroForATimeThatIsNotAPositiveNumber)
{
    Reviewing quick;
    quick.menu.captures().setCapture(CapturePhases::Review {quick.movie});
    // Converting a NaN, an infinity or a value of -1 or below to an unsigned integer is undefined
    // in C++, so these must be caught before the conversion. 0.0 is the edge of the rule.
    for (const double seconds : {std::nan(""), -1.0, 0.0, std::numeric_limits<double>::infinity()}) {
        quick.player->setTime(seconds);
        EXPECT_EQ(quick.page.review()->playerMs(), 0u) << seconds;
    }
    // 1.2347 s is 1234.7 ms, cut to 1234 and not rounded up to 1235.
    quick.player->setTime(1.2347);
    EXPECT_EQ(quick.page.review()->playerMs(), 1234u);
}

} // namespace
} // namespace ostrel
