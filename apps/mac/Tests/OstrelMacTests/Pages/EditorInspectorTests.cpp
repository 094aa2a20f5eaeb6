// The editor page's inspector column, transcript column, tool row and shortcuts, driven through
// their real widgets offscreen on a take whose timeline document holds recorded clicks.
#include "Pages/Editor/CleanCutCard.hpp"
#include "Pages/Editor/CleanCutModel.hpp"
#include "Pages/Editor/EditorInspector.hpp"
#include "Pages/Editor/EditorPage.hpp"
#include "Pages/Editor/EditorPageModel.hpp"
#include "Pages/Editor/EditorToolRow.hpp"
#include "Pages/Editor/TranscriptColumn.hpp"

#include "Editor/ClickZoom.hpp"
#include "Editor/CleanCutActions.hpp"
#include "Editor/ClickZoomDraft.hpp"
#include "Editor/MotionFiles.hpp"
#include "Editor/TakeTranscript.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/KitField.hpp"
#include "Kit/ValueControls.hpp"
#include "Editor/PunchScale.hpp"
#include "Playback/PictureZoom.hpp"
#include "Support/FakeMainExecutor.hpp"
#include "Support/FileManager.hpp"
#include "Support/NotificationCenter.hpp"
#include "Takes/TakePaths.hpp"
#include "Takes/TimelineDocument.hpp"

#include "QtTestApplication.hpp"
#include "QtWait.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace ostrel {
namespace {

using testing::TestHome;
using testing::readText;
using testing::writeText;

// reload()'s whole-library pass runs off the main thread: this waits until its results are shown.
void reloaded(EditorPageModel& model)
{
    // This call just starts the pass. State read before the wait below has ended could still be
    // that of the earlier list.
    model.reload();
    EXPECT_TRUE(testing::untilHandled([&model] { return !model.reloading(); }, std::chrono::seconds(10)));
}

// Everything but id, time and kind is fixed, so those three are what tests tell events apart by.
ClickEvent event(std::string id, std::uint64_t timeMs, std::string kind = "single")
{
    return {std::move(id), timeMs, 320, 180, 1, 0, std::move(kind), std::nullopt, std::nullopt};
}

void keepShot(QWidget& widget, const char* name)
{
    // Widgets added to a shown page show once the event loop has run.
    QCoreApplication::processEvents();
    // processEvents alone does not reliably carry out deleteLater, so replaced widgets are deleted
    // here before the picture is taken.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Without the environment variable no picture is written and the helper merely settles the
    // widgets.
    if (const char* folder = std::getenv("OSTREL_SHOTS_DIR"))
        widget.grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
}

// A take in the recording folder whose timeline document holds `events`, open on the page.
struct OpenTake {
    // The page holds on to the model, so the model is declared first: it is built before the page
    // and destroyed after it.
    EditorPageModel model{TestHome::path(), FileManager::standard()};
    EditorPage page{model};
    std::filesystem::path movie;

    // The order matters: the movie must be on disk before the reload can list it, and the timeline
    // must be written before pick opens the take. Different stems let one test hold several takes
    // in the same home.
    explicit OpenTake(const std::vector<ClickEvent>& events, const std::string& stem = "lesson")
    {
        writeText(TestHome::path() / ".ostrel" / (stem + ".mp4"), "movie");
        reloaded(model);
        // The path is taken from the model's own list and not put together here, so it has the
        // spelling the model uses. If the take is not listed, movie stays empty.
        for (const auto& take : model.state().takes) {
            if (take.url.stem() == stem)
                movie = take.url;
        }
        auto document = TimelineDocument::quick(movie.string(), 10000, TranscriptStatus::unavailable());
        document.events = events;
        writeText(TakePaths::sibling(movie, "timeline.json"), document.json().dump(2));
        page.resize(1280, 900);
        model.pick(TakeFile{movie});
    }

    // A missing widget is recorded as a failure but null is still returned, so a caller that uses
    // the result directly stops there.
    template <typename T = QAbstractButton>
    T* find(const QString& name) const
    {
        T* found = page.findChild<T*>(name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    // Finds buttons by the name a screen reader would say, which also checks that they have one.
    QAbstractButton* button(const QString& accessible) const
    {
        for (auto* candidate : page.findChildren<QAbstractButton*>()) {
            if (candidate->accessibleName() == accessible)
                return candidate;
        }
        ADD_FAILURE() << "no button " << accessible.toStdString();
        return nullptr;
    }
    // The rows on show: rows of an earlier list are hidden at once and deleted later.
    std::vector<QAbstractButton*> shown(const QString& name) const
    {
        std::vector<QAbstractButton*> rows;
        for (auto* candidate : page.findChildren<QAbstractButton*>(name)) {
            // isHidden tells whether the row itself was hidden, while isVisible would be false for
            // every row of a page that was never shown, as in several tests here.
            if (!candidate->isHidden())
                rows.push_back(candidate);
        }
        return rows;
    }
    QAbstractButton* row(const std::string& id) const
    {
        for (auto* candidate : shown("clickRow")) {
            // The space after the id is part of the match, so asking for "c1" cannot return the
            // row of "c10".
            if (candidate->text().startsWith(QString::fromStdString(id + " ")))
                return candidate;
        }
        ADD_FAILURE() << "no row " << id;
        return nullptr;
    }
    [[nodiscard]] QString text(const char* name) const { return find<QLabel>(name)->text(); }
    // The header's caption as the model words it; the kicker shows it in capitals.
    [[nodiscard]] std::string kicker() const
    {
        // Each call also checks the label against the model, so a test that compares the caption
        // covers both.
        EXPECT_EQ(text("zoomKicker"), QString::fromStdString(model.zoomKicker()).toUpper());
        return model.zoomKicker();
    }
};

TEST(EditorInspector, NamesTheChosenClickAndStoresTheScaleItShows)
{
    OpenTake open({event("c1", 5000), event("c2", 6500, "double"), event("k1", 7000, "key"), event("c3", 8000)});
    // With nothing chosen, all four markers count, the key press among them.
    EXPECT_EQ(open.kicker(), "4 clicks");
    EXPECT_EQ(open.text("zoomTitle"), "No click chosen");
    EXPECT_FALSE(open.find("zoomApply")->isEnabled()) << "nothing chosen";
    EXPECT_FALSE(open.button("Pan")->isEnabled());

    // Hiding key presses takes k1 out of the count, so c1 becomes the first of three and not of
    // four.
    open.model.setMarkerLegend(MarkerLegend::all().toggled(MarkerLegend::Group::key));
    QTest::mouseClick(open.row("c1"), Qt::LeftButton);
    EXPECT_EQ(open.kicker(), "Click 1 of 3");
    EXPECT_EQ(open.text("zoomTitle"), "Click at 0:05.0");
    EXPECT_EQ(open.model.state().shownMs, 5000u) << "the playhead moves to the click";
    EXPECT_TRUE(open.find("zoomApply")->isEnabled());

    auto* scale = open.find<SliderRow>("zoomScale");
    emit scale->valueRequested(1.5);
    // The draft keeps a magnitude and not the scale: 1.5× is held as 0.6667, and the full 2.0×
    // further down as 1. It is not the scale less one, which would give 0.5.
    EXPECT_EQ(open.model.state().clickDraft.magnitude, "0.6667");
    QTest::mouseClick(open.find("zoomApply"), Qt::LeftButton);
    EXPECT_EQ(open.model.state().message, "Zoom on c1");
    // The caption's word changes from Click to Zoom once the chosen click has a zoom; its position
    // stays.
    EXPECT_EQ(open.kicker(), "Zoom 1 of 3");
    EXPECT_EQ(PunchScale::scaleText(open.model.zoomScale()), "1.5×") << "reads back as set";
    // The stored magnitude is rounded to four digits, so the scale worked out from it may miss 1.5
    // by a hair.
    EXPECT_NEAR(open.find<SliderRow>("zoomScale")->slider()->value(), 1.5, 1e-3);
    EXPECT_NE(open.row("c1")->text().indexOf(" · zoom 0.6667 · 800 ms · ease-in-out"), -1) << open.row("c1")->text().toStdString();
    // The punch is asked for at 5000 ms, the time of c1 itself, so the stored zoom is followed
    // through to the picture.
    const PicturePunch punch = PictureZoom::punch(open.model.state().clicks, 5000, 1920, 1080);
    EXPECT_NEAR(punch.scaleX, 1.5, 0.01) << "the picture punches in at the click";

    // An unzoomed click offers the full punch, and Apply with Scale untouched stores it.
    QTest::mouseClick(open.row("c3"), Qt::LeftButton);
    EXPECT_EQ(PunchScale::scaleText(open.model.zoomScale()), "2.0×");
    // The draft must equal one made from an untouched event, so nothing of the 1.5× set on c1 has
    // leaked into c3.
    EXPECT_EQ(open.model.state().clickDraft.magnitude, ClickZoomDraft::from(event("c3", 8000)).magnitude);
    QTest::mouseClick(open.find("zoomApply"), Qt::LeftButton);
    EXPECT_NE(open.row("c3")->text().indexOf(" · zoom 1 · 800 ms · ease-in-out"), -1) << open.row("c3")->text().toStdString();

    // A chosen key press turns the zoom controls off; the undo follows only the history.
    open.model.setMarkerLegend(MarkerLegend::all());
    // k1 has a row again because the legend was just set back to all; with keys hidden the lookup
    // would fail.
    QTest::mouseClick(open.row("k1"), Qt::LeftButton);
    EXPECT_EQ(open.text("zoomTitle"), "Key at 0:07.0");
    EXPECT_FALSE(open.find("zoomApply")->isEnabled());
    // Two zooms were applied above, so there is something to undo even though the chosen marker
    // cannot zoom.
    EXPECT_TRUE(open.find("zoomUndo")->isEnabled());
    keepShot(open.page, "editor-inspector-zoom");
}

TEST(EditorInspector, UndoZoomPutsBackTutorialAndRemovesTheMotionFilePanCreated)
{
    const std::vector<ClickEvent> recorded = {event("c1", 1000), event("c2", 3000, "double"), event("d1", 5000, "drag_start"),
        event("d2", 5600, "drag_end")};
    OpenTake open(recorded);
    // Reads the clicks from the take's files at each call, so the checks are of what was stored
    // and not of the model's memory.
    const auto onDisk = [&] { return TakeEditor::recordedClicks(open.movie, FileManager::standard()); };
    const auto motionFile = MotionFiles::sidecar(open.movie);

    QTest::mouseClick(open.button("Tutorial"), Qt::LeftButton);
    EXPECT_EQ(open.model.state().message, "Tutorial");
    const auto& clicks = open.model.state().clicks;
    ASSERT_EQ(clicks.size(), 4u);
    // Tutorial zooms the single and the double click and leaves both ends of the drag alone.
    EXPECT_TRUE(clicks[0].zoom && clicks[1].zoom && !clicks[2].zoom && !clicks[3].zoom);
    EXPECT_FALSE(std::filesystem::exists(motionFile));

    QTest::mouseClick(open.row("d1"), Qt::LeftButton);
    QTest::mouseClick(open.button("Pan"), Qt::LeftButton);
    EXPECT_EQ(open.model.state().message, "Pan");
    ASSERT_TRUE(std::filesystem::exists(motionFile));
    EXPECT_NE(open.text("motionBeats").indexOf("drag_start pan"), -1) << open.text("motionBeats").toStdString();

    // Each undo takes back one step, the latest first: this one undoes Pan, the next one Tutorial.
    QTest::mouseClick(open.find("zoomUndo"), Qt::LeftButton);
    EXPECT_EQ(open.model.state().message, "Undid zoom");
    EXPECT_FALSE(std::filesystem::exists(motionFile)) << "the file Pan made is gone again";
    EXPECT_TRUE(open.model.state().clicks[0].zoom) << "Tutorial's zooms stay";
    QTest::mouseClick(open.find("zoomUndo"), Qt::LeftButton);
    EXPECT_EQ(onDisk(), recorded);
    EXPECT_FALSE(open.find("zoomUndo")->isEnabled());
    // The model is called directly because the button is now disabled and a click on it would be
    // ignored.
    open.model.undoClickZoom();
    EXPECT_EQ(onDisk(), recorded) << "a third undo does nothing";
}

TEST(EditorInspector, SuggestionsCountClicksAndDragsAndRefuseWhatTheTakeLacks)
{
    std::vector<ClickEvent> events;
    // The counts checked below come from here: 5 single and 2 double clicks make 7 clicks, and 3
    // pairs of start and end make 3 drags. The 4 key presses count as neither, but they have rows:
    // 5 + 2 + 6 + 4 = 17.
    for (int i = 0; i < 5; ++i)
        events.push_back(event("s" + std::to_string(i), 1000 + 100 * i));
    events.push_back(event("w1", 2000, "double"));
    events.push_back(event("w2", 2200, "double"));
    for (int i = 0; i < 3; ++i) {
        events.push_back(event("ds" + std::to_string(i), 3000 + 1000 * i, "drag_start"));
        events.push_back(event("de" + std::to_string(i), 3500 + 1000 * i, "drag_end"));
    }
    for (int i = 0; i < 4; ++i)
        events.push_back(event("k" + std::to_string(i), 7000 + 100 * i, "key"));
    OpenTake open(events);
    EXPECT_EQ(open.text("suggestSentence"), "7 clicks and 3 drags found. Pick a style and Ostrel places the zooms for you.");

    // The kind chips narrow the list; the active one again shows all.
    QTest::mouseClick(open.find("kind-drag"), Qt::LeftButton);
    // A drag has a row for its start and one for its end, so 3 drags show 6 rows.
    EXPECT_EQ(open.shown("clickRow").size(), 6u);
    QTest::mouseClick(open.find("kind-drag"), Qt::LeftButton);
    EXPECT_EQ(open.shown("clickRow").size(), 17u);

    QTest::mouseClick(open.button("Zoom drags"), Qt::LeftButton);
    EXPECT_EQ(open.model.state().message, "Zoom drags");
    // Both ends of a drag get the zoom, and nothing else may have one.
    for (const auto& click : open.model.state().clicks)
        EXPECT_EQ(click.zoom.has_value(), click.kind.starts_with("drag")) << click.id;

    // A second take in the same home with a key press and no clicks: the suggestions can be
    // pressed, but those that need a click answer with a reason. Talking head goes through even
    // so.
    OpenTake keys({event("k1", 1000, "key")}, "keys");
    EXPECT_EQ(keys.text("suggestSentence"), "0 clicks and 0 drags found. Pick a style and Ostrel places the zooms for you.");
    QTest::mouseClick(keys.button("Zoom single clicks"), Qt::LeftButton);
    EXPECT_EQ(keys.model.state().message, "no single clicks on this take");
    QTest::mouseClick(keys.button("Talking head"), Qt::LeftButton);
    EXPECT_EQ(keys.model.state().message, "Talking head");
    QTest::mouseClick(keys.row("k1"), Qt::LeftButton);
    QTest::mouseClick(keys.button("Click zoom"), Qt::LeftButton);
    EXPECT_EQ(keys.model.state().message, "a key marker cannot zoom");
    QTest::mouseClick(keys.button("Remove motion"), Qt::LeftButton);
    EXPECT_EQ(keys.model.state().message, "that click has no motion preset");

    // With no events at all the suggestions are disabled, unlike the take above, where one key
    // press was enough to enable them.
    OpenTake none({}, "silent");
    EXPECT_FALSE(none.button("Tutorial")->isEnabled()) << "no recorded events";
    EXPECT_FALSE(none.page.findChild<QLabel*>("zoomKicker")->text().isEmpty());
}

TEST(EditorShortcuts, ActOnlyWhileTheWindowIsFocusedAndThePageShown)
{
    // The executor holds delivered work until drain is called, so the test decides when a posted
    // shortcut reaches the model.
    FakeMainExecutor executor;
    const auto center = NotificationCenter::make(executor);
    const std::vector<ClickEvent> recorded = {event("c1", 1000), event("c2", 3000), event("c3", 6000)};
    OpenTake open(recorded);
    open.model.observeShortcuts(*center);
    const auto timeline = TakePaths::sibling(open.movie, "timeline.json");
    const std::string before = readText(timeline);
    const auto onDisk = [&] { return TakeEditor::recordedClicks(open.movie, FileManager::standard()); };
    const auto press = [&](const char* word) {
        center->post("ostrel.shortcut", {{"id", word}});
        executor.drain();
    };

    // The playhead stands 100 ms after c1 at 1000 ms, so c1 is the click that the zoom word acts
    // on.
    open.model.setClock(1100, false);
    press("zoom");
    open.model.setFocused(true);
    press("zoom");
    // The whole text of the file is compared, so a write that changes any part of the document
    // would show.
    EXPECT_EQ(readText(timeline), before) << "focused but not shown";
    open.model.setFocused(false);
    open.model.setShown(true);
    press("zoom");
    EXPECT_EQ(readText(timeline), before) << "shown but not focused";

    open.model.setFocused(true);
    center->post("ostrel.shortcut", nullptr);
    center->post("ostrel.shortcut", {{"id", "shuttle-forward"}});
    executor.drain();
    EXPECT_EQ(readText(timeline), before) << "no word, or another page's word";
    press("zoom");
    EXPECT_EQ(open.model.state().message, "Toggled zoom");
    EXPECT_TRUE(open.model.state().clicks[0].zoom);

    // The next click is sought from the playhead: c2 at 3000 ms. Moving also clears the message
    // left by the zoom.
    press("seek-next");
    EXPECT_EQ(open.model.state().clickDraft.id, "c2");
    EXPECT_TRUE(open.model.state().message.empty());
    EXPECT_EQ(open.model.state().shownMs, 3000u);
    press("player-next");
    EXPECT_EQ(open.model.state().clickDraft.id, "c3");
    // c3 is the last click, so this gives a message and leaves the choice alone; player-prev can
    // then step back to c2.
    press("seek-next");
    EXPECT_EQ(open.model.state().message, "no next click");
    press("player-prev");
    EXPECT_EQ(open.model.state().clickDraft.id, "c2");

    // The moves in between are not steps to undo, so a single undo reaches the zoom and brings
    // back the recorded clicks.
    press("undo-zoom");
    EXPECT_EQ(open.model.state().message, "Undid zoom");
    EXPECT_EQ(onDisk(), recorded);
}

TEST(EditorTools, PlaceClipsOnANewTopLayerAtThePlayheadAndOpenTheCleanCutCard)
{
    OpenTake open({event("c1", 1000)});
    open.page.show();
    auto* tools = open.page.tools();
    std::vector<QString> asked;
    std::optional<QString> answer;
    // Stands in for the file dialog, which would wait for a user. The answer is held by reference,
    // so setting it later changes what the chooser returns; while empty it means cancelled.
    tools->setChooseFile([&](const QString& kind, QWidget*) {
        asked.push_back(kind);
        return answer;
    });
    for (const char* label : {"Split", "Clean cut", "Add zoom", "Captions", "Take", "Text", "Card", "Image", "Audio", "Overlay"}) {
        SCOPED_TRACE(label);
        auto* tool = open.button(label);
        ASSERT_TRUE(tool);
        EXPECT_TRUE(tool->isEnabled());
    }

    // The playhead is moved off the start so that a clip placed at 0 would be noticed.
    open.model.seekTo(2000);
    QTest::mouseClick(open.button("Text"), Qt::LeftButton);
    EXPECT_EQ(open.model.state().message, "Placed text on layer 2.");
    ASSERT_TRUE(open.model.state().sequence);
    const auto& clips = open.model.state().sequence->compositor.clips;
    const auto text = std::find_if(clips.begin(), clips.end(), [](const CompositorClip& clip) { return clip.kind == "text"; });
    ASSERT_NE(text, clips.end());
    EXPECT_EQ(text->startMs, 2000u);
    EXPECT_EQ(text->durationMs, 3000u);
    EXPECT_EQ(text->source, "Title");
    EXPECT_EQ(text->gain, 0.0);
    // The id is "text-" and 36 more characters, the length of a UUID written with its hyphens.
    EXPECT_EQ(text->id.size(), std::string("text-").size() + 36);

    QTest::mouseClick(open.button("Audio"), Qt::LeftButton);
    // The list holds just "audio", which also shows that the Text tool placed its clip without
    // asking for a file.
    EXPECT_EQ(asked, std::vector<QString>{"audio"});
    EXPECT_EQ(open.model.state().message, "Placed text on layer 2.") << "a cancelled chooser places nothing";
    answer = QString::fromStdString((TestHome::path() / "beep.m4a").string());
    QTest::mouseClick(open.button("Audio"), Qt::LeftButton);
    // The cancelled attempt used up no layer: audio lands on 3, right above the text on 2. No
    // beep.m4a is written by this test, so the path alone is enough to place the clip.
    EXPECT_EQ(open.model.state().message, "Placed audio on layer 3.");

    EXPECT_FALSE(open.page.findChild<QWidget*>("clean-cut-card"));
    QTest::mouseClick(open.button("Clean cut"), Qt::LeftButton);
    QTest::mouseClick(open.button("Clean cut"), Qt::LeftButton);
    // The state counts requests to open and is no on/off switch, so a second press asks again and
    // does not close the card.
    EXPECT_EQ(open.model.state().cleanCutOpen, 2);
    EXPECT_TRUE(open.page.findChild<QWidget*>("clean-cut-card"));
}

// The card follows the take's clean-cut spans as the page reloads them (an undo puts an older
// document back), and its "Open Settings" reaches the page.
TEST(EditorInspector, TheCleanCutCardReReadsTheTakesCutsOnEachReloadAndOpensSettings)
{
    OpenTake open({event("c1", 1000)});
    open.page.show();
    QTest::mouseClick(open.button("Clean cut"), Qt::LeftButton);
    auto* card = open.page.findChild<CleanCutCard*>("clean-cut-card");
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->model().spans().empty());

    // The documents as they were, for the undo below to put back.
    const auto timelineFile = TakePaths::sibling(open.movie, "timeline.json");
    const auto editorFile = TakePaths::sibling(open.movie, "editor.json");
    const std::string before = readText(timelineFile);
    // The editor document may not exist yet. This is noted so that the undo can remove the file in
    // that case and not leave an empty one behind.
    const bool hadEditor = std::filesystem::exists(editorFile);
    const std::string editorBefore = readText(editorFile);
    // The transcript has a gap of 2500 ms between "hello" and "well" and an "um" of 200 ms, so
    // that the search has something to find.
    TakeEditor::storeTranscript(open.movie,
        {"ready", "", {{0, 1000, "hello"}, {3500, 4000, "well"}, {4500, 4700, "um"}, {4800, 10000, "yes"}}},
        FileManager::standard());
    // The cuts are written to the take's files without going through the page, so the card cannot
    // know of them before the reload.
    const auto found = TakeEditor::cleanCut(open.movie, "cleancut.find", CleanCutOptions::card(), {}, 0, FileManager::standard());
    ASSERT_FALSE(found.spans.empty());
    reloaded(open.model);
    // The pointer found at the start is used throughout, so a reload must update the card in place
    // and not build a new one.
    EXPECT_EQ(card->model().spans(), found.spans) << "the reload brought the take's new cuts";

    writeText(timelineFile, before);
    if (hadEditor)
        writeText(editorFile, editorBefore);
    else
        std::filesystem::remove(editorFile);
    // Checks first that the files hold no cuts any more, so a failure after the reload points at
    // the card.
    ASSERT_TRUE(TakeEditor::cleanCuts(open.movie, FileManager::standard()).empty());
    reloaded(open.model);
    EXPECT_TRUE(card->model().spans().empty()) << "cuts the take no longer has are not listed";

    int asked = 0;
    QObject::connect(&open.page, &EditorPage::openSettingsRequested, [&asked] { ++asked; });
    ASSERT_TRUE(card->model().onSettings);
    // The card's callback is called directly, which tests the path from it to the page's signal.
    card->model().onSettings();
    EXPECT_EQ(asked, 1);
}

TEST(TranscriptColumn, ShowsTheLinesOpensOneForEditingAndAsksBeforeCaptioningNothing)
{
    OpenTake open({});
    open.page.show();
    EXPECT_TRUE(open.page.findChild<QLabel*>("noTranscript"));
    // There is no transcript to caption from, so the press raises a question and does not start
    // transcribing by itself.
    QTest::mouseClick(open.find("addCaptions"), Qt::LeftButton);
    EXPECT_TRUE(open.model.state().askTranscribeForCaptions);
    QMessageBox* question = open.page.transcript()->transcribeQuestion();
    ASSERT_TRUE(question->isVisible());
    // Rejecting the box stands for its Cancel button and must also clear the request in the
    // model's state.
    question->reject();
    EXPECT_FALSE(open.model.state().askTranscribeForCaptions);
    EXPECT_FALSE(open.model.state().transcribing) << "Cancel leaves everything as it was";

    TakeEditor::storeTranscript(open.movie,
        TranscriptStatus{"ready", "", {{5000, 6000, "Hello there"}, {7000, 8000, "general Kenobi"}}}, FileManager::standard());
    // The transcript was stored behind the page's back, so its lines appear after a reload.
    reloaded(open.model);
    const auto lines = open.shown("transcriptLine");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(open.page.findChild<QLabel*>("captionNote")->text(),
        "Add captions puts these lines on the caption track and the picture.");
    QTest::mouseClick(lines.front(), Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_TRUE(open.model.state().captionPick);
    EXPECT_EQ(open.model.state().shownMs, 5000u);
    // Carries out pending deletions, so the lookup below cannot return a field that is about to go
    // away.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* field = open.page.findChild<KitField*>("captionField");
    ASSERT_TRUE(field);
    reloaded(open.model);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The same pointer is expected: a rebuilt field would lose the cursor and whatever had been
    // typed.
    ASSERT_EQ(open.page.findChild<KitField*>("captionField"), field) << "a reload keeps the line being edited";
    // Everything is selected so that typing replaces "Hello there" and is not added to it.
    field->selectAll();
    QTest::keyClicks(field, "Hello again");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(open.model.state().message, "Saved the line.");
    // Saving also ends the editing, so no line stays picked.
    EXPECT_FALSE(open.model.state().captionPick);
    keepShot(open.page, "editor-transcript");
}

} // namespace
} // namespace ostrel
