// The editor page's timeline on the test X server with the studio's own player: a line of two
// lavfi takes (A: testsrc2 with 440 Hz for 10 s, B: red with 880 Hz for 5 s) scrubbed on the ruler
// by XTest, zoomed, turned into a layered edit whose lower layer's gain is heard on the null sink,
// a take's proposed cuts shading its clip bar after a Clean Cut search, an edit of sound alone
// heard over black, and frame steps by the period key on a take whose pictures count their frames.
// Pictures are checked in the preview's own pixels as well as in the player's frames. Screenshots
// of each go under the build's screenshots folder.
#include "Editor/EditorTimelineClock.hpp"
#include "Takes/EditSequence.hpp"
#include "Editor/TakeTranscript.hpp"
#include "Kit/EditorPlaybackSkips.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/PlaybackSurface.hpp"
#include "Pages/Editor/CleanCutCard.hpp"
#include "Pages/Editor/CleanCutModel.hpp"
#include "Pages/Editor/EditorPage.hpp"
#include "Pages/Editor/EditorPageModel.hpp"
#include "Pages/Editor/Timeline/EditorTimeline.hpp"
#include "Pages/Editor/Timeline/PlayheadClock.hpp"
#include "Pages/Editor/Timeline/TimelineItems.hpp"
#include "Pages/Editor/Timeline/TimelineLanes.hpp"
#include "Playback/PlayheadText.hpp"
#include "Playback/SequencePlayer.hpp"
#include "QtMainExecutor.hpp"
#include "ShortcutKeys.hpp"
#include "Support/FileManager.hpp"
#include "Support/NotificationCenter.hpp"
#include "Takes/EditSequence.hpp"

#include "QtTestApplication.hpp"
#include "QtWait.hpp"
#include "SinkRecording.hpp"
#include "TakeFixtures.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"
#include "XTestInput.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocumentFragment>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace fs = std::filesystem;

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using testing::TestHome;
using testing::until;

// reload()'s whole-library pass runs off the main thread: this waits until its results are shown.
void reloaded(EditorPageModel& model)
{
    model.reload();
    EXPECT_TRUE(testing::untilHandled([&model] { return !model.reloading(); }, std::chrono::seconds(10)));
}

fs::path folder()
{
    return TestHome::path() / ".ostrel";
}

fs::path takeA()
{
    const auto movie = folder() / "a.mp4";
    testing::makeMovie(movie, {"-f", "lavfi", "-i", "testsrc2=s=640x360:r=30:d=10", "-f", "lavfi", "-i",
        "sine=frequency=440:duration=10", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
    return movie;
}

fs::path takeB()
{
    const auto movie = folder() / "b.mp4";
    testing::makeMovie(movie, {"-f", "lavfi", "-i", "color=c=red:s=640x360:r=30:d=5", "-f", "lavfi", "-i",
        "sine=frequency=880:duration=5", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
    return movie;
}

TakeFile takeNamed(const EditorPageModel& model, const std::string& stem)
{
    for (const auto& take : model.state().takes) {
        if (take.url.stem() == stem)
            return take;
    }
    ADD_FAILURE() << "no take " << stem;
    return {};
}

bool pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline = 20s)
{
    return until([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        return condition();
    }, deadline);
}

template<typename Widget>
std::vector<Widget*> shown(QWidget& root, const QString& name)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    std::vector<Widget*> found;
    for (auto* child : root.findChildren<Widget*>(name)) {
        if (child->isVisibleTo(&root))
            found.push_back(child);
    }
    return found;
}

// The centre of the player's latest picture (at `fy` of its height) is red.
bool pictureIsRed(MediaPlayer& player, double fy = 0.5)
{
    const auto frame = player.latestFrame();
    if (!frame || frame->width == 0)
        return false;
    const auto x = static_cast<std::size_t>(frame->width / 2);
    const auto y = static_cast<std::size_t>(frame->height * fy);
    const auto* pixel = &frame->bgra[y * frame->bytesPerRow + x * 4];
    return pixel[2] > 200 && pixel[1] < 60 && pixel[0] < 60;
}

QString clockText(QWidget& root)
{
    const auto* label = root.findChild<QLabel*>(QStringLiteral("playheadClock"));
    return label ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : QString();
}

// What the page shows at (fx, fy) of the preview's picture: the pixels a person sees. The view
// takes each new picture of the player on its next repaint, so they trail the player's own frame
// by a moment, and checks wait for them.
QColor previewPixel(QWidget& page, EditorTimeline& timeline, double fx = 0.5, double fy = 0.5)
{
    auto* surface = timeline.findChild<PunchPlayerView*>(QStringLiteral("punchPlayerView"));
    if (!surface)
        return {};
    QRectF video = surface->videoRect();
    if (video.isEmpty())
        video = surface->rect();
    const QPoint at = surface->mapTo(&page, QPointF(video.x() + video.width() * fx, video.y() + video.height() * fy).toPoint());
    return page.grab(QRect(at, QSize(1, 1))).toImage().pixelColor(0, 0);
}

bool isRed(const QColor& colour)
{
    return colour.red() > 200 && colour.green() < 60 && colour.blue() < 60;
}

void shoot(QWidget& widget, const char* name)
{
    QCoreApplication::processEvents();
    testing::saveScreenshot(widget.grab().toImage(), QString::fromLatin1(name));
}

TEST(EditorTimelineIntegration, ALineOfTwoTakesScrubsZoomsAndLayers)
{
    testing::writeText(folder() / "editor-mode.txt", "sequence");
    (void)takeA();
    (void)takeB();
    EditorPageModel model(TestHome::path(), FileManager::standard());
    EditorPage page(model);
    reloaded(model);
    model.pick(takeNamed(model, "a"));
    model.addTake(takeNamed(model, "b"));
    ASSERT_TRUE(model.composed()) << model.state().message;
    page.resize(1400, 960);
    page.move(0, 0);
    testing::activate(page);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EditorTimeline& timeline = *page.timeline();
    MediaPlayer& player = timeline.player();
    ASSERT_TRUE(pumpUntil([&] { return std::abs(player.duration() - 15.0) < 0.05; })) << player.duration();

    const auto chips = shown<TakeChip>(timeline, QStringLiteral("takeChip"));
    ASSERT_EQ(chips.size(), 2u);
    EXPECT_FALSE(chips[0]->menuItems()[1].enabled) << "Move earlier is off on the first take";
    const double lane = timeline.laneWidth();
    const auto boundaries = timeline.lanes()->boundaries();
    ASSERT_EQ(boundaries.size(), 1u);
    EXPECT_NEAR(boundaries[0], 124 + lane * 10 / 15, 0.5) << "the hairline at 10 s";

    // From 9.5 s the picture turns red at the second take's start.
    timeline.seek(9500);
    ASSERT_TRUE(pumpUntil([&] { return std::abs(player.currentTime() - 9.5) < 0.05 && player.latestFrame(); }));
    EXPECT_FALSE(pictureIsRed(player));
    timeline.seek(10000);
    EXPECT_EQ(clockText(timeline), "0:10.0 / 0:15.0");
    ASSERT_TRUE(pumpUntil([&] { return pictureIsRed(player); })) << "red at 10.0 s";
    EXPECT_TRUE(pumpUntil([&] { return isRed(previewPixel(page, timeline)); })) << "the preview paints it";
    shoot(page, "editor-timeline-line");

    // An XTest drag on the ruler: the line, the clock and the caption move; release stores it.
    testing::XTestInput input;
    ASSERT_TRUE(input.connected());
    auto* lanes = timeline.lanes();
    const auto ruler = [&](double fraction) { return lanes->mapToGlobal(QPoint(static_cast<int>(124 + lane * fraction), 10)); };
    auto* skips = timeline.playbackSkips();
    input.moveTo(ruler(0.2).x(), ruler(0.2).y());
    input.button(1, true);
    input.sync();
    ASSERT_TRUE(pumpUntil([&] { return timeline.clock().ms() > 2500 && timeline.clock().ms() < 3500; })) << timeline.clock().ms();
    EXPECT_TRUE(skips->scrubbing);
    input.moveTo(ruler(0.6).x(), ruler(0.6).y());
    input.sync();
    ASSERT_TRUE(pumpUntil([&] { return timeline.clock().ms() > 8500 && timeline.clock().ms() < 9500; }));
    EXPECT_TRUE(skips->scrubbing) << "no skip jump mid-drag";
    EXPECT_EQ(clockText(timeline), QString::fromStdString(PlayheadText::tenths(timeline.clock().ms())) + " / 0:15.0");
    EXPECT_NEAR(*lanes->playheadLine()->lineX(), 124 + lane * 0.6, 2);
    input.button(1, false);
    input.sync();
    ASSERT_TRUE(pumpUntil([&] { return !skips->scrubbing; }));
    // The page files new takes into dated folders when it loads them: the edit's takes are where it says.
    const auto owner = *model.state().selected;
    const auto placed = model.state().sequence->takes[1].url;
    const auto stored = EditSequence::playhead(owner, FileManager::standard());
    EXPECT_NEAR(static_cast<double>(stored), static_cast<double>(timeline.clock().ms()), 20) << "release stores the playhead";

    // Zoomed: the scroll bar shows.
    auto* zoomIn = timeline.findChild<KitButton*>(QStringLiteral("zoomIn"));
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(zoomIn, Qt::LeftButton);
    EXPECT_EQ(timeline.findChild<QLabel*>(QStringLiteral("zoomReadout"))->text(), "3.4×");
    EXPECT_TRUE(lanes->scrollBar()->isVisible());
    shoot(page, "editor-timeline-zoomed");
    QTest::mouseClick(timeline.findChild<KitButton*>(QStringLiteral("zoomFit")), Qt::LeftButton);

    // Layered: B over A from 2 s is red at 3 s and testsrc at 1 s.
    (void)EditSequence::place(placed, owner, 2000, 1, 0, FileManager::standard());
    reloaded(model);
    ASSERT_TRUE(model.state().sequence && SequencePlayer::needsLayeredPlayback(*model.state().sequence));
    ASSERT_TRUE(pumpUntil([&] { return std::abs(player.duration() - 10.0) < 0.05; })) << player.duration();
    timeline.seek(3000);
    ASSERT_TRUE(pumpUntil([&] { return pictureIsRed(player, 0.8); })) << "red at 3 s";
    EXPECT_TRUE(pumpUntil([&] { return isRed(previewPixel(page, timeline, 0.5, 0.8)); })) << "the preview paints it";
    shoot(page, "editor-timeline-layered");
    timeline.seek(1000);
    ASSERT_TRUE(pumpUntil([&] { return std::abs(player.currentTime() - 1.0) < 0.05; }));
    ASSERT_TRUE(pumpUntil([&] { return !pictureIsRed(player, 0.8); })) << "testsrc at 1 s";
    EXPECT_TRUE(pumpUntil([&] { return !isRed(previewPixel(page, timeline, 0.5, 0.8)); })) << "and so does the preview";
}

TEST(EditorTimelineIntegration, ProposedCutsShadeTheClipAfterAFind)
{
    const auto a = takeA();
    TakeEditor::storeTranscript(a,
        TranscriptStatus{"ready", "", {{0, 1000, "hello"}, {3500, 4000, "well"}, {4500, 4700, "um"}, {4800, 10000, "yes"}}},
        FileManager::standard());
    EditorPageModel model(TestHome::path(), FileManager::standard());
    std::optional<CleanCutModel> cuts;
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    auto* page = new EditorPage(model, &window);
    row->addWidget(page, 1);
    reloaded(model);
    model.pick(takeNamed(model, "a"));
    const auto take = *model.state().selected; // filed into its dated folder by now
    cuts.emplace(take, std::vector<fs::path>{take}, FileManager::standard(),
        [](const fs::path&, std::stop_token) { return TranscriptStatus::unavailable(); });
    cuts->onChange = [&model] { model.reload(); };
    auto* card = new CleanCutCard(*cuts, &window);
    card->setFixedWidth(360);
    row->addWidget(card);
    window.resize(1500, 900);
    testing::activate(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    cuts->find();
    ASSERT_TRUE(pumpUntil([&] { return !cuts->busy(); }));
    ASSERT_EQ(cuts->note(), "Found 2 cuts.");
    const auto bars = shown<ClipBar>(*page, QStringLiteral("clipBar"));
    ASSERT_FALSE(bars.empty());
    std::size_t shaded = 0;
    for (auto* bar : bars)
        shaded += bar->look().cuts.size();
    EXPECT_EQ(shaded, 2u) << "amber hatch over the bar";
    shoot(window, "editor-timeline-clean-cut");
}

// Eight seconds at 30 fps whose luma spells the frame index in binary, lossless: eight stripes
// 8 pixels wide, stripe k white when bit k of the index is set.
fs::path countingTake()
{
    const auto movie = folder() / "counting.mp4";
    testing::makeMovie(movie, {"-f", "lavfi", "-i", "color=c=black:s=64x48:r=30:d=8", "-vf",
        "geq=lum='if(mod(floor(N/pow(2,floor(X/8))),2),235,16)':cb=128:cr=128", "-c:v", "libx264", "-qp", "0", "-g", "60",
        "-pix_fmt", "yuv420p"});
    return movie;
}

// The index a counting picture spells, read from the player's frame.
int frameIndex(const PlayerFrame& frame)
{
    int index = 0;
    for (int bit = 0; bit < 8; ++bit) {
        const auto x = static_cast<std::size_t>(frame.width * (bit * 8 + 4) / 64);
        const auto green = frame.bgra[static_cast<std::size_t>(frame.height / 2) * frame.bytesPerRow + x * 4 + 1];
        if (green > 128)
            index |= 1 << bit;
    }
    return index;
}

// The same read from what the page shows: its stripes inside the preview's picture rectangle.
int paintedIndex(QWidget& page, EditorTimeline& timeline)
{
    auto* surface = timeline.findChild<PunchPlayerView*>(QStringLiteral("punchPlayerView"));
    const QRectF video = surface->videoRect();
    if (video.width() < 64)
        return -1;
    const QImage shot = page.grab(QRect(surface->mapTo(&page, QPoint(0, 0)), surface->size())).toImage();
    int index = 0;
    for (int bit = 0; bit < 8; ++bit) {
        const QPointF at(video.x() + video.width() * (bit * 8 + 4) / 64.0, video.center().y());
        if (qGray(shot.pixel(at.toPoint())) > 128)
            index |= 1 << bit;
    }
    return index;
}

// The loudest tenth of a second the null sink hears over a second of playing from `fromMs`, once
// the sound has started (the player's clock runs on what the sound server takes); −1 when the
// player does not get going or the sound server refuses to record.
double heardFrom(EditorTimeline& timeline, std::uint64_t fromMs)
{
    MediaPlayer& player = timeline.player();
    const double from = static_cast<double>(fromMs) / 1000;
    timeline.seek(fromMs);
    if (!pumpUntil([&] { return std::abs(player.currentTime() - from) < 0.05; }))
        return -1;
    timeline.pressPlay(false);
    const bool started = pumpUntil([&] { return player.currentTime() > from + 0.15; }, 10s);
    const auto recording = started ? testing::recordTheNullSink() : nullptr;
    double level = -1;
    if (recording) {
        std::atomic<bool> done = false;
        std::thread listener([&level, &done, record = recording.get()] {
            level = testing::loudestTenth(record, 1.0);
            done = true;
        });
        (void)pumpUntil([&] { return done.load(); }, 10s);
        listener.join();
    }
    timeline.pressPlay(true);
    return level;
}

struct Page {
    EditorPageModel model {TestHome::path(), FileManager::standard()};
    EditorPage page;

    explicit Page(EditorPage::Playback playback = {}) : page(model, std::move(playback)) { }

    // Shows the page with `first`, then the other takes added after it.
    void open(const std::vector<std::string>& takes)
    {
        reloaded(model);
        model.pick(takeNamed(model, takes.front()));
        for (std::size_t index = 1; index < takes.size(); ++index)
            model.addTake(takeNamed(model, takes[index]));
        page.resize(1400, 960);
        page.move(0, 0);
        testing::activate(page);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    }
    [[nodiscard]] EditorTimeline& timeline() const { return *page.timeline(); }
    [[nodiscard]] MediaPlayer& player() const { return page.timeline()->player(); }
    [[nodiscard]] bool loaded(double seconds) const
    {
        return pumpUntil([&] { return std::abs(player().duration() - seconds) < 0.05; });
    }
};

TEST(EditorTimelineIntegration, ALayeredEditPlaysTheLowerLayerAtItsGain)
{
    // Its takes' tone is the tone of other tests' takes, which may play beside it.
    const testing::PrivateSink sink;
    ASSERT_TRUE(sink.usable()) << "the sound server loads a null sink";
    testing::writeText(folder() / "editor-mode.txt", "sequence");
    (void)takeA();
    (void)takeB();
    Page shown;
    ASSERT_NO_FATAL_FAILURE(shown.open({"a", "b"}));
    auto& model = shown.model;
    const auto owner = *model.state().selected;
    (void)EditSequence::place(model.state().sequence->takes[1].url, owner, 2000, 1, 0, FileManager::standard());
    reloaded(model);
    ASSERT_TRUE(shown.loaded(10.0)) << shown.player().duration();
    const auto lower = [&model] {
        for (const auto& clip : model.state().sequence->compositor.clips) {
            if (clip.kind == "video" && clip.layer == 0)
                return clip;
        }
        ADD_FAILURE() << "no clip on the lower layer";
        return CompositorClip {};
    };
    // Past B's clip (2 s to 7 s), A sounds alone.
    const double full = heardFrom(shown.timeline(), 7200);
    ASSERT_GT(full, 0.02) << "A's 440 Hz is heard";

    struct Row {
        const char* label;
        double gain;
        double decibels;
    };
    for (const Row& row : {Row {"0.4 is 8 dB down", 0.4, 20 * std::log10(0.4)}, Row {"2.5 plays at full level, no boost", 2.5, 0}}) {
        SCOPED_TRACE(row.label);
        auto clip = lower();
        clip.gain = row.gain;
        (void)EditSequence::placeClip(clip, owner, FileManager::standard());
        const auto before = shown.player().item();
        reloaded(model);
        ASSERT_TRUE(pumpUntil([&] { return shown.player().item() != before && std::isfinite(shown.player().duration()); }))
            << "the new level builds a new item";
        EXPECT_NEAR(20 * std::log10(heardFrom(shown.timeline(), 7200) / full), row.decibels, 1.0);
    }
}

TEST(EditorTimelineIntegration, ASoundOnlyEditHasNothingToPlay)
{
    testing::writeText(folder() / "editor-mode.txt", "sequence");
    for (const auto* name : {"voice", "voice2"})
        testing::makeMovie(folder() / (std::string(name) + ".mp4"), {"-f", "lavfi", "-i", "sine=frequency=440:duration=3", "-c:a", "aac"});
    Page shown;
    ASSERT_NO_FATAL_FAILURE(shown.open({"voice", "voice2"}));
    ASSERT_TRUE(shown.model.composed()) << shown.model.state().message;
    auto* note = shown.timeline().findChild<QLabel*>(QStringLiteral("previewNote"));
    ASSERT_TRUE(note);
    ASSERT_TRUE(pumpUntil([&] { return note->isVisible(); })) << "the edit gives no item";
    EXPECT_EQ(note->text(), QStringLiteral("This edit has nothing to play"));
    EXPECT_EQ(shown.player().item(), 0u) << "nothing is playing";
    shoot(shown.page, "editor-timeline-sound-only");
}

TEST(EditorTimelineIntegration, ALayeredCutTakeGivesTheEditTheLengthItsExportHas)
{
    // A 10 s base and, on a layer from 3.615 s, a red take of 8,034 ms whose kept clips hold 2,733 ms.
    testing::writeText(folder() / "editor-mode.txt", "sequence");
    (void)takeA();
    testing::makeMovie(folder() / "c.mp4", {"-f", "lavfi", "-i", "color=c=red:s=640x360:r=30:d=8.034", "-f", "lavfi", "-i",
        "sine=frequency=880:duration=8.034", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"});
    Page edit;
    ASSERT_NO_FATAL_FAILURE(edit.open({"a", "c"}));
    auto& model = edit.model;
    const auto owner = *model.state().selected;
    const auto cut = model.state().sequence->takes[1].url;
    testing::writeTimeline(cut, {{"kept-1", 0, 1000}, {"kept-2", 3000, 4733}}, {}, 8034);
    (void)EditSequence::place(cut, owner, 3615, 1, 8034, FileManager::standard());
    reloaded(model);
    auto& timeline = edit.timeline();
    ASSERT_TRUE(pumpUntil([&] { return clockText(timeline).endsWith(QStringLiteral(" / 0:10.0")); }))
        << clockText(timeline).toStdString() << ": the length ends with the base, not with the take's placed 11.649 s";
    QTest::mouseClick(timeline.findChild<QAbstractButton*>(QStringLiteral("toTheEnd")), Qt::LeftButton);
    EXPECT_TRUE(pumpUntil([&] { return clockText(timeline) == QStringLiteral("0:10.0 / 0:10.0"); })) << clockText(timeline).toStdString();
    int widest = 0;
    for (const auto* bar : shown<ClipBar>(timeline, {}))
        widest = std::max(widest, bar->width());
    EXPECT_GT(widest, timeline.laneWidth() * 0.95) << "the base's bar spans the lane, as its 10 s do the edit";
    shoot(edit.page, "editor-timeline-layered-cut-take");

    QSignalSpy finished(&model, &EditorPageModel::exportFinished);
    QTest::mouseClick(edit.page.findChild<QAbstractButton*>(QStringLiteral("editorExport")), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(120000));
    const auto done = edit.page.findChild<QLabel*>(QStringLiteral("editorExportDone"))->text().toStdString();
    const auto named = done.rfind(" to ");
    ASSERT_NE(named, std::string::npos) << done;
    const auto output = owner.parent_path() / done.substr(named + 4, done.size() - named - 5);
    const auto seconds = testing::streamSeconds(output, "video");
    EXPECT_EQ(PlayheadText::tenths(static_cast<std::uint64_t>(std::llround(seconds * 1000))), "0:10.0")
        << seconds << " s exported: the editor's length says the same";
}

TEST(EditorTimelineIntegration, ThreePeriodsStepTheCountingTakeThreeFrames)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    (void)countingTake();
    const auto center = NotificationCenter::make(QtMainExecutor::shared());
    ShortcutKeys keys(center);
    keys.install([] {
        AppMenuState state;
        state.section = "editor";
        return state;
    }, [](const std::string&) {});
    Page shown({{}, center});
    ASSERT_NO_FATAL_FAILURE(shown.open({"counting"}));
    MediaPlayer& player = shown.player();
    ASSERT_TRUE(shown.loaded(8.0)) << player.duration();
    const auto index = [&player] {
        const auto frame = player.latestFrame();
        return frame && frame->width > 0 ? frameIndex(*frame) : -1;
    };
    // Where a person scrubbed to, stored as the take's playhead.
    shown.model.seekTo(2000);
    ASSERT_TRUE(pumpUntil([&] { return index() == 60; })) << index();
    EXPECT_TRUE(pumpUntil([&] { return paintedIndex(shown.page, shown.timeline()) == 60; }))
        << "the preview shows the player's picture: " << paintedIndex(shown.page, shown.timeline());

    // The keys reach the page through the application's shortcut filter, as a person presses them.
    auto* surface = shown.timeline().findChild<PunchPlayerView*>(QStringLiteral("punchPlayerView"));
    surface->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(pumpUntil([&] { return surface->hasFocus(); }));
    testing::XTestInput input;
    ASSERT_TRUE(input.connected());
    for (int press = 0; press < 3; ++press) {
        input.key(XK_period, true);
        input.key(XK_period, false);
        input.sync();
    }
    EXPECT_TRUE(pumpUntil([&] { return index() == 63; })) << index();
    EXPECT_TRUE(pumpUntil([&] { return paintedIndex(shown.page, shown.timeline()) == 63; }))
        << paintedIndex(shown.page, shown.timeline());
    EXPECT_EQ(player.rate(), 0.0f) << "frame steps leave the take paused";
}

} // namespace
} // namespace ostrel
