// The editor timeline offscreen over a fake player: what the lanes build, the zoom controls and
// lane input, the ruler scrub, the preview handle through the editor page, the transport
// shortcuts, an edit with nothing to play, letting go of the item while hidden, and proposed cuts
// shading a clip after a search.
#include "Editor/TakeTranscript.hpp"
#include "Kit/EditorPlaybackSkips.hpp"
#include "Kit/KitButton.hpp"
#include "Pages/Editor/CleanCutModel.hpp"
#include "Pages/Editor/EditorPage.hpp"
#include "Pages/Editor/EditorPageModel.hpp"
#include "Pages/Editor/Timeline/CaptionOverlay.hpp"
#include "Pages/Editor/Timeline/EditorTimeline.hpp"
#include "Pages/Editor/Timeline/PlayheadClock.hpp"
#include "Pages/Editor/Timeline/TimelineItems.hpp"
#include "Pages/Editor/Timeline/TimelineLanes.hpp"
#include "Platform/Media/FakePlayer.hpp"
#include "Platform/UserDefaults/FakeUserDefaults.hpp"
#include "Support/FakeMainExecutor.hpp"
#include "Support/FileManager.hpp"
#include "Takes/TakePaths.hpp"
#include "Takes/TimelineDocument.hpp"

#include "QtTestApplication.hpp"
#include "TakeFixtures.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QTextDocumentFragment>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using testing::until;

// Left and width are fractions of the whole line, while start and end count milliseconds inside
// the clip's own take. In lineOfTwo the second clip therefore sits at left 0.667 yet runs from 0
// to 5000.
EditorStage::Span clip(const std::string& id, double left, double width, std::uint64_t start, std::uint64_t end, int take)
{
    EditorStage::Span span;
    span.id = id;
    span.left = left;
    span.width = width;
    span.startMs = start;
    span.endMs = end;
    span.take = take;
    return span;
}

// A line of A (10 s) then B (5 s), as the page hands it in.
EditorTimeline::Inputs lineOfTwo()
{
    EditorTimeline::Inputs in;
    in.video = fs::path("/takes/a.mp4");
    // The second take begins on the line where the first one ends, at 10000 ms. The fractions in
    // the takes and lanes below are worked out from the same 10000 and 5000 over 15000, so a
    // changed length has to be changed in all three places.
    in.sequence = EditSequence(fs::path("/takes/a.mp4"),
        {{"/takes/a.mp4", 0, 10000, 0, false, 10000}, {"/takes/b.mp4", 10000, 5000, 0, false, 5000}});
    in.durationMs = 15000;
    in.picture.takes = {{0, 0, 10000.0 / 15000, "A", false}, {1, 10000.0 / 15000, 5000.0 / 15000, "B", false}};
    in.picture.lanes = {{"screen", "Screen", "video", false,
        {clip("0/clip-1", 0, 10000.0 / 15000, 0, 10000, 0), clip("1/clip-1", 10000.0 / 15000, 5000.0 / 15000, 0, 5000, 1)}}};
    // The two captions share the edge at 5000 ms and do not follow the take boundary at 10000, so
    // a test can tell a caption change from a take change.
    in.captions = {{0, 5000, "first line", 0, 0}, {5000, 15000, "second line", 1, 1}};
    in.focused = true;
    return in;
}

// Drops the lanes' old items and lets queued loads land.
void settle()
{
    // Qt does not run deleteLater deletions from a plain processEvents call made outside an event
    // loop, so they are sent by hand. Without this, findChildren would still return items the
    // lanes have already replaced.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Settles first, so pointers from an earlier call may be dangling afterwards and should be fetched
// again. isVisibleTo asks whether a child would show if root did, so the answer does not depend on
// the window itself being on screen.
template<typename Widget>
std::vector<Widget*> shown(QWidget& root, const QString& name)
{
    settle();
    std::vector<Widget*> found;
    for (auto* child : root.findChildren<Widget*>(name)) {
        if (child->isVisibleTo(&root))
            found.push_back(child);
    }
    return found;
}

// The label's text goes through the HTML parser, so the tests compare the words and not the markup
// around them.
QString plain(const QLabel& label)
{
    return QTextDocumentFragment::fromHtml(label.text()).toPlainText();
}

// Member order matters. The timeline is built from the clock, the skips and what services()
// returns, so it comes last and is destroyed first. The null initialiser of player also has to run
// before services() fills it in; declared after the timeline, player would be reset to null.
struct Rig {
    FakeUserDefaults defaults;
    EditorPlaybackSkips skips;
    PlayheadClock clock;
    FakePlayer* player = nullptr;
    std::vector<std::pair<std::uint64_t, bool>> playheads;
    std::vector<int> previews;
    std::vector<std::pair<int, std::string>> takes;
    EditorTimeline timeline;

    // The default build answers every sequence with an empty item, which counts as something to
    // play. A build that returns nullopt stands for an edit with nothing in it.
    explicit Rig(SequenceLoader::Build build = [](const EditSequence&) { return std::optional<SequenceItem>(SequenceItem{}); },
        std::shared_ptr<NotificationCenter> notifications = {})
        : timeline(clock, &skips, services(std::move(build), std::move(notifications)))
    {
        timeline.callbacks.onPlayhead = [this](std::uint64_t ms, bool settled) { playheads.emplace_back(ms, settled); };
        timeline.callbacks.onPreview = [this](int px) { previews.push_back(px); };
        timeline.callbacks.onTake = [this](int take, const std::string& word) { takes.emplace_back(take, word); };
        // This width gives the lane the round 1100 points the tests calculate with: 124 points
        // come before the lane and 12 are left over.
        timeline.resize(1236, 760);
    }

    EditorTimeline::Services services(SequenceLoader::Build build, std::shared_ptr<NotificationCenter> notifications)
    {
        auto fake = std::make_unique<FakePlayer>();
        // The raw pointer is taken before the unique_ptr is moved away. The rig only borrows the
        // player from then on, to drive it and read it back.
        player = fake.get();
        return {std::move(fake), std::move(notifications), &defaults, std::move(build)};
    }

    // Returns void because ASSERT_TRUE needs that. The player gets its length in seconds before
    // the timeline sees the inputs, so 15000 ms becomes 15.0. The item arrives later, hence the
    // wait for a non-zero item before any seek is completed.
    void open(EditorTimeline::Inputs in)
    {
        player->setDuration(static_cast<double>(in.durationMs) / 1000);
        timeline.present(std::move(in));
        timeline.show();
        ASSERT_TRUE(until([this] {
            settle();
            return player->item() != 0;
        }, 5s));
        // The fake player lands its seeks only when told; its next tick lets the clock's pin go.
        while (player->completeSeek()) {
        }
        player->tickObservers();
    }
    [[nodiscard]] TimelineLanes& lanes() const { return *timeline.lanes(); }
    [[nodiscard]] double laneWidth() const { return timeline.laneWidth(); }
};

TEST(EditorTimeline, ALineOfTwoTakesShowsItsChipsItsBoundaryAndTheClock)
{
    Rig rig;
    rig.open(lineOfTwo());
    // The pixel positions expected in this file rest on this width. If the layout changes, this
    // line fails first and explains the rest.
    EXPECT_DOUBLE_EQ(rig.laneWidth(), 1100);
    const auto chips = shown<TakeChip>(rig.timeline, QStringLiteral("takeChip"));
    ASSERT_EQ(chips.size(), 2u);
    EXPECT_EQ(chips[0]->accessibleName(), "Take 1, A");
    EXPECT_TRUE(chips[0]->isFocusedTake());
    EXPECT_FALSE(chips[0]->menuItems()[1].enabled) << "the first take cannot move earlier";
    EXPECT_TRUE(chips[1]->menuItems()[1].enabled);
    EXPECT_FALSE(chips[1]->menuItems()[2].enabled) << "nor the last later";
    // The chip keeps a point free at each end of its span.
    EXPECT_EQ(chips[1]->geometry().left(), static_cast<int>(1100.0 * 2 / 3) + 1);
    QTest::mouseClick(chips[1], Qt::LeftButton, {}, QPoint(20, 10));
    ASSERT_EQ(rig.takes.size(), 1u);
    EXPECT_EQ(rig.takes[0], (std::pair<int, std::string>(1, "focus")));

    const auto boundaries = rig.lanes().boundaries();
    ASSERT_EQ(boundaries.size(), 1u);
    // Boundaries are measured from the left of the whole stack, not of the lane, so the 124 points
    // before the lane are added: 124 + 733.33 = 857.33.
    EXPECT_NEAR(boundaries[0], 124 + 1100.0 * 10 / 15, 1e-9);
    const auto rows = rig.lanes().rows();
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows[1].kind, LaneRow::Kind::takes);
    EXPECT_EQ(shown<ClipBar>(rig.timeline, QStringLiteral("clipBar")).size(), 2u);
    EXPECT_EQ(shown<LaneBox>(rig.timeline, QStringLiteral("captionBox")).size(), 2u);

    // Exactly on the boundary between the takes. The timeline counts in milliseconds and the
    // player in seconds, so the seek must reach the player as 10.0.
    rig.timeline.seek(10000);
    const auto* clock = rig.timeline.findChild<QLabel*>(QStringLiteral("playheadClock"));
    ASSERT_TRUE(clock);
    EXPECT_EQ(plain(*clock), "0:10.0 / 0:15.0");
    EXPECT_EQ(rig.player->seeks().back(), 10.0);
    const auto* caption = rig.timeline.findChild<CaptionOverlay*>();
    ASSERT_TRUE(caption && caption->shown());
    EXPECT_EQ(caption->shown()->text, "second line");
    EXPECT_NEAR(*rig.lanes().playheadLine()->lineX(), boundaries[0], 1e-9);
}

TEST(EditorTimeline, ZoomsByItsButtonsAndByCtrlWheelAboutThePointer)
{
    Rig rig;
    rig.open(lineOfTwo());
    auto* zoomIn = rig.timeline.findChild<KitButton*>(QStringLiteral("zoomIn"));
    auto* zoomOut = rig.timeline.findChild<KitButton*>(QStringLiteral("zoomOut"));
    auto* fit = rig.timeline.findChild<KitButton*>(QStringLiteral("zoomFit"));
    auto* readout = rig.timeline.findChild<QLabel*>(QStringLiteral("zoomReadout"));
    // Zoom 1 is the whole line fitted into the lane, so there is nothing to zoom out of, nothing
    // to fit and nothing to scroll.
    EXPECT_EQ(readout->text(), "1.0×");
    EXPECT_FALSE(zoomOut->isEnabled());
    EXPECT_FALSE(fit->isEnabled());
    EXPECT_FALSE(rig.lanes().scrollBar()->isVisible());

    QTest::mouseClick(zoomIn, Qt::LeftButton);
    EXPECT_EQ(readout->text(), "1.5×");
    EXPECT_TRUE(rig.lanes().scrollBar()->isVisible());
    EXPECT_TRUE(zoomOut->isEnabled());
    QTest::mouseClick(fit, Qt::LeftButton);
    EXPECT_EQ(readout->text(), "1.0×");
    EXPECT_FALSE(rig.lanes().scrollBar()->isVisible());

    // A plain wheel at fit travels on; with Ctrl it zooms, keeping the time under the pointer.
    const QPointF at(124 + 800, 60);
    // One wheel notch is 120 in Qt's angle units. The result tells whether the event was accepted;
    // at fit an unmodified wheel must be left unaccepted so that something around the lanes can
    // use it.
    const auto wheel = [&](Qt::KeyboardModifiers modifiers, int notches) {
        QWheelEvent event(at, rig.lanes().mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, modifiers,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(&rig.lanes(), &event);
        return event.isAccepted();
    };
    EXPECT_FALSE(wheel(Qt::NoModifier, 1));
    // The viewport measures x from the start of the lane, so the pointer at 924 in the stack is
    // 800 here. At fit that is 800 / 1100 × 15000, about 10909 ms.
    const auto under = [&] { return rig.timeline.viewport().ms(800, 15000, rig.laneWidth()); };
    const auto before = under();
    EXPECT_TRUE(wheel(Qt::ControlModifier, 3));
    // Zoom grows exponentially, by 0.08 in the exponent for each notch: three notches give
    // exp(0.24), about 1.27.
    EXPECT_NEAR(rig.timeline.viewport().zoom, std::exp(0.24), 1e-9);
    EXPECT_NEAR(static_cast<double>(under()), static_cast<double>(before), 1);
    EXPECT_TRUE(rig.lanes().scrollBar()->isVisible());
    // Zoomed, a plain wheel pans by eight points a line.
    const double offset = rig.timeline.viewport().offset;
    // Two notches are 16 points. Zooming about x = 800 left an offset of roughly 217, so the view
    // has room to move back the full 16 without stopping at zero.
    EXPECT_TRUE(wheel(Qt::NoModifier, 2));
    EXPECT_NEAR(rig.timeline.viewport().offset, offset - 16, 1e-9);

    // Playing at zoom 4, the view jumps when the playhead passes 92 % of the lane, putting it at 8 %.
    rig.timeline.setViewport({4, 0});
    rig.timeline.pressSpace();
    const auto tick = [&](double seconds) {
        rig.player->setTime(seconds);
        rig.player->tickObservers();
    };
    tick(1.0);
    ASSERT_TRUE(rig.clock.playing());
    tick(3.4); // x = 997 of 1100
    EXPECT_EQ(rig.timeline.viewport().offset, 0);
    // At zoom 4 the line is 4400 points wide, so 3.6 s lies at 1056, past the mark at 1012. The
    // view moves to offset 968, which puts the playhead at 88, 8 % of 1100.
    tick(3.6);
    EXPECT_EQ(rig.clock.ms(), 3600u);
    EXPECT_NEAR(rig.timeline.viewport().x(3600, 15000, 1100), 88, 1e-9) << rig.timeline.viewport().zoom;
    // Paused, the same movement does not scroll.
    rig.timeline.pressSpace();
    tick(3.6);
    ASSERT_FALSE(rig.clock.playing());
    const double held = rig.timeline.viewport().offset;
    // With the offset at 968, 7.0 s falls at about 1085, again past the 92 % mark. A playing
    // timeline would jump here, so an unchanged offset shows that pausing is what stops it.
    tick(7.0);
    EXPECT_EQ(rig.timeline.viewport().offset, held);
}

TEST(EditorTimeline, ARulerDragScrubsAndReleaseStoresThePlayhead)
{
    Rig rig;
    rig.open(lineOfTwo());
    const auto* caption = rig.timeline.findChild<CaptionOverlay*>();
    const auto* clock = rig.timeline.findChild<QLabel*>(QStringLiteral("playheadClock"));
    // y = 10 lands on the ruler. Qt reports the buttons still held after the event, so a release
    // carries NoButton while the press and the moves carry the left button.
    const auto send = [&](QEvent::Type type, double x) {
        const QPointF at(x, 10);
        QMouseEvent event(type, at, rig.lanes().mapToGlobal(at), Qt::LeftButton,
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&rig.lanes(), &event);
    };
    // x = 124 + fraction × 1100 in the stack.
    send(QEvent::MouseButtonPress, 124 + 1100.0 * 2 / 15);
    EXPECT_TRUE(rig.skips.scrubbing);
    EXPECT_EQ(rig.clock.ms(), 2000u);
    EXPECT_EQ(caption->shown()->text, "first line");
    send(QEvent::MouseMove, 124 + 1100.0 * 12 / 15);
    EXPECT_TRUE(rig.skips.scrubbing) << "no skip jump mid-drag";
    EXPECT_EQ(rig.clock.ms(), 12000u);
    EXPECT_EQ(plain(*clock), "0:12.0 / 0:15.0");
    EXPECT_EQ(caption->shown()->text, "second line");
    EXPECT_NEAR(*rig.lanes().playheadLine()->lineX(), 124 + 1100.0 * 12 / 15, 0.1);
    // The x lies far outside the lane, and the time is clamped to the end of the line at 15000 ms.
    send(QEvent::MouseButtonRelease, 5000); // past the end
    EXPECT_FALSE(rig.skips.scrubbing);
    EXPECT_EQ(rig.clock.ms(), 15000u);
    // Positions during the drag are reported as unsettled and only the release as settled, which
    // gives exactly three reports with no extra one for the release.
    const std::vector<std::pair<std::uint64_t, bool>> reported = {{2000, false}, {12000, false}, {15000, true}};
    EXPECT_EQ(rig.playheads, reported);
    EXPECT_EQ(rig.player->seeks().back(), 15.0);
}

TEST(EditorTimeline, ObeysTheTransportShortcutsOnlyWhileFocused)
{
    FakeMainExecutor main;
    const auto notifications = NotificationCenter::make(main);
    // The build function is empty because this test clears the sequence, so there is nothing to
    // build. The executor and the notification centre are declared before the rig and so outlive
    // it.
    Rig rig({}, notifications);
    auto in = lineOfTwo();
    in.sequence.reset(); // one take, played directly
    in.picture.takes.clear();
    in.focused = false;
    rig.open(in);
    // A posted shortcut waits in the fake executor until drain runs it, so draining here means the
    // effect can be checked right after the press.
    const auto press = [&](const char* id) {
        notifications->post("ostrel.shortcut", {{"id", id}});
        main.drain();
    };
    rig.timeline.present(in); // the page's word after the window took the focus on showing
    press("shuttle-forward");
    EXPECT_EQ(rig.player->rate(), 0) << "not focused";
    in.focused = true;
    rig.timeline.present(in);
    std::vector<float> rates;
    // The first press starts playback at 1, later ones double the rate, and the fourth shows that
    // it stops at 4.
    for (int i = 0; i < 4; ++i) {
        press("shuttle-forward");
        rates.push_back(rig.player->rate());
    }
    EXPECT_EQ(rates, (std::vector<float>{1, 2, 4, 4}));
    EXPECT_EQ(rig.timeline.menuRate(), 4);
    // A seek while playing forward goes on at the menu rate.
    rig.timeline.seek(3000);
    EXPECT_EQ(rig.player->rate(), 4);
    press("player-play");
    EXPECT_EQ(rig.player->rate(), 0);
    // Play works as a toggle. Starting again after the pause goes back to rate 1 and does not
    // resume the 4 reached by shuttling, and the menu rate follows.
    press("player-play");
    EXPECT_EQ(rig.player->rate(), 1);
    EXPECT_EQ(rig.timeline.menuRate(), 1);
    press("no-such-command");
    EXPECT_EQ(rig.player->rate(), 1);
}

TEST(EditorTimeline, AnEditWithNothingToPlayShowsBlackAndSaysSo)
{
    // The build captures this flag by reference, so the same timeline can be given a playable edit
    // first and an empty one later.
    bool nothing = false;
    Rig rig([&nothing](const EditSequence&) { return nothing ? std::nullopt : std::optional<SequenceItem>(SequenceItem{}); });
    rig.open(lineOfTwo());
    auto* note = rig.timeline.findChild<QLabel*>(QStringLiteral("previewNote"));
    ASSERT_TRUE(note);
    EXPECT_FALSE(note->isVisibleTo(&rig.timeline));

    nothing = true;
    auto in = lineOfTwo();
    in.sequence->takes[1].durationMs = 4000; // a new sequence: a new build
    rig.timeline.present(in);
    // The build's answer arrives later, so the test polls. Item 0 means the player holds nothing,
    // which rules out the last good picture staying under the note.
    ASSERT_TRUE(until([&] {
        settle();
        return rig.player->item() == 0;
    }, 5s)) << "the old picture does not stay";
    EXPECT_TRUE(note->isVisibleTo(&rig.timeline));
    EXPECT_EQ(note->text(), "This edit has nothing to play");
}

TEST(EditorTimeline, LetsGoOfItsItemWhileHiddenAndOpensItAgainAtThePlayhead)
{
    Rig rig;
    auto in = lineOfTwo();
    in.playheadMs = 12500;
    rig.open(in);
    const auto opened = rig.player->item();

    rig.timeline.hide();
    EXPECT_EQ(rig.player->item(), 0) << "a hidden timeline holds no decoders";

    // Counting the seeks first keeps one from the first opening from passing as the seek of the
    // second.
    const std::size_t seeksBefore = rig.player->seeks().size();
    rig.timeline.show();
    ASSERT_TRUE(until([&] {
        settle();
        return rig.player->item() != 0 && rig.player->seeks().size() > seeksBefore;
    }, 5s));
    // A different item number shows that the timeline loaded again and did not hand back the old
    // item.
    EXPECT_NE(rig.player->item(), opened);
    EXPECT_DOUBLE_EQ(rig.player->seeks().back(), 12.5);
}

TEST(EditorTimeline, ShadesTheProposedCutsOfAClipUntilTheyAreApplied)
{
    const auto movie = testing::fakeTake("take.mp4");
    const auto document = TimelineDocument::quick(movie.string(), 10000, TranscriptStatus::unavailable());
    testing::writeText(TakePaths::sibling(movie, "timeline.json"), document.json().dump());
    // The timeline document and the transcript are both stored for the movie before the model is
    // made. The model's own transcriber below answers unavailable, so the words it searches must
    // be these stored ones.
    TakeEditor::storeTranscript(movie,
        TranscriptStatus{"ready", "", {{0, 1000, "hello"}, {3500, 4000, "well"}, {4500, 4700, "um"}, {4800, 10000, "yes"}}},
        FileManager::standard());
    CleanCutModel cuts(movie, {movie}, FileManager::standard(),
        [](const fs::path&, std::stop_token) { return TranscriptStatus::unavailable(); });
    cuts.find();
    ASSERT_TRUE(until([&] {
        QCoreApplication::processEvents();
        return !cuts.busy();
    }, 10s));
    // The words leave one long pause, from 1000 to 3500 ms, and include one "um". The remaining
    // gaps are 500 and 100 ms.
    ASSERT_EQ(cuts.note(), "Found 2 cuts.");

    // The rig is never given the cuts model. All they share here is the movie path, and the clip's
    // bar still has to show both proposals.
    Rig rig;
    EditorTimeline::Inputs in;
    in.video = movie;
    in.durationMs = 10000;
    in.picture.lanes = {{"screen", "Screen", "video", false, {clip("clip-1", 0, 1, 0, 10000, 0)}}};
    rig.open(in);
    auto bars = shown<ClipBar>(rig.timeline, QStringLiteral("clipBar"));
    ASSERT_EQ(bars.size(), 1u);
    ASSERT_EQ(bars[0]->look().cuts.size(), 2u);
    // Spans are matched by id, so the check does not depend on their order. The clip fills the
    // lane, so 10000 ms cover 1100 points and a cut starting at 1000 ms belongs at x = 110.
    for (const auto& span : cuts.spans()) {
        if (span.id == bars[0]->look().cuts[0].id) {
            EXPECT_NEAR(bars[0]->look().cuts[0].x, static_cast<double>(span.startMs) * 1100 / 10000, 0.5) << "in the bar's own scale";
        }
    }
    EXPECT_EQ(bars[0]->look().number, 1);

    // The ids are copied out before the change, because applying the cuts alters the proposals
    // they come from.
    std::vector<std::string> ids;
    for (const auto& span : cuts.proposals())
        ids.push_back(span.id);
    cuts.change("cleancut.apply", ids);
    rig.timeline.present(in); // the page's next update
    bars = shown<ClipBar>(rig.timeline, QStringLiteral("clipBar"));
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_TRUE(bars[0]->look().cuts.empty()) << "applied cuts never shade a bar";
}

TEST(EditorPage, StoresThePreviewHeightTheHandleSets)
{
    const auto preview = testing::TestHome::path() / ".ostrel" / "editor-preview.json";
    EditorPageModel model(testing::TestHome::path(), FileManager::standard());
    // 420 is the height used when nothing is stored, so this needs a test home without a saved
    // preview file.
    EXPECT_EQ(model.state().previewPx, 420);
    EditorPage page(model, {[] { return std::make_unique<FakePlayer>(); }, nullptr});
    page.resize(1300, 900);
    page.show();
    auto* handle = page.findChild<QWidget*>(QStringLiteral("previewHandle"));
    ASSERT_TRUE(handle);
    // An arrow key moves the height by 16, from 420 to 436, and the new value is in the file as
    // soon as the key has been handled.
    QTest::keyClick(handle, Qt::Key_Down);
    EXPECT_EQ(model.state().previewPx, 436);
    EXPECT_EQ(nlohmann::json::parse(testing::readText(preview)), (nlohmann::json{{"px", 436}}));
    QTest::keyClick(handle, Qt::Key_Up);
    // With Shift the step is 48. The plain Up returns to 420 and this one goes on to 372.
    QTest::keyClick(handle, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(model.state().previewPx, 372);
    EXPECT_EQ(nlohmann::json::parse(testing::readText(preview)), (nlohmann::json{{"px", 372}}));
    EXPECT_EQ(page.findChild<QWidget*>(QStringLiteral("timelinePreview"))->maximumHeight(), 372);
    // A model made later reads the stored height.
    EditorPageModel again(testing::TestHome::path(), FileManager::standard());
    EXPECT_EQ(again.state().previewPx, 372);
}

} // namespace
} // namespace ostrel
