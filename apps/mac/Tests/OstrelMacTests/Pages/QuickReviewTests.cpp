// The quick review's clip board, click list and zoom inspector, transcript column and share
// checks, built offscreen over a fake player and a take whose side files the test writes: typed
// seconds store the selected range, Scale slides over the real punch and reads back what was
// set, undo puts the click list back, a cue or a click row puts the player on its time, and a
// transcript that could not be stored says so.
#include "Editor/ClickZoomDraft.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/KitField.hpp"
#include "Kit/TakeTransport.hpp"
#include "Kit/ValueControls.hpp"
#include "Pages/PageText.hpp"
#include "Pages/Quick/QuickPage.hpp"
#include "Pages/Quick/QuickReviewClips.hpp"
#include "Pages/Quick/QuickReviewInspector.hpp"
#include "Pages/Quick/QuickReviewModel.hpp"
#include "Pages/Quick/QuickReviewPane.hpp"
#include "Pages/Quick/QuickReviewRows.hpp"
#include "Pages/Quick/QuickReviewTranscript.hpp"
#include "Platform/Media/FakePlayer.hpp"
#include "QtTestApplication.hpp"
#include "Controllers/StudioMenu.hpp"
#include "StudioRig.hpp"
#include "Takes/TakePaths.hpp"
#include "Takes/TimelineDocument.hpp"
#include "TestHome.hpp"
#include "ShellConcerns.hpp"

#include <QLabel>
#include <QTest>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using testing::readText;
using testing::TestHome;
using testing::writeText;

// Tests choose only the id, the time and the kind. The other values are fixed and both optionals
// start empty, so two events differ only in what the test names.
ClickEvent event(std::string id, std::uint64_t timeMs, std::string kind = "single")
{
    return {std::move(id), timeMs, 100, 200, 1, 0, std::move(kind), std::nullopt, std::nullopt};
}

// A take whose movie is a stand-in file (no length), with a timeline document of one 0–10 s clip,
// these recorded events and, when given, these cues.
fs::path takeWith(const std::vector<ClickEvent>& events, std::vector<TranscriptCue> cues = {},
    const std::string& name = "take-2026-12-17-1004")
{
    // The movie sits in a folder of its own name, so takes with different names never share side
    // files. A test that reviews two takes has to pass a second name.
    const fs::path movie = TestHome::path() / "takes" / name / (name + ".mp4");
    writeText(movie, "movie");
    // No cues means an unavailable transcript, not a ready one with an empty list. The status line
    // for an untranscribed take depends on that difference.
    auto document = TimelineDocument::quick(movie.string(), 10000,
        cues.empty() ? TranscriptStatus::unavailable() : TranscriptStatus {"ready", "", std::move(cues)});
    document.events = events;
    writeText(TakePaths::sibling(movie, "timeline.json"), document.json().dump(2));
    return movie;
}

// Reads the disk on each call, so a check through it proves what was stored and not just what the
// model holds. It throws on a document that does not parse, which is why the tests with damaged
// files compare raw text instead.
nlohmann::json timelineOf(const fs::path& movie)
{
    return nlohmann::json::parse(readText(TakePaths::sibling(movie, "timeline.json")));
}

// Members are destroyed in reverse order, so the page goes first and the menu, the studio and the
// rig it was built over outlive it. Keep `rig` first and `page` last.
struct Review {
    testing::StudioRig rig;
    WindowStudio studio = rig.window();
    StudioMenu menu {rig.services()};
    // Not owned: the page's player factory sets it, and the page's side holds the real pointer. It
    // is null until the factory has run and is overwritten if the factory runs again.
    FakePlayer* player = nullptr;
    std::unique_ptr<QuickPage> page;

    explicit Review(const fs::path& movie)
    {
        menu.attach("A", studio);
        menu.focus("A");
        // The factory lambda captures `this` to fill in `player`, so a Review must stay where it
        // was constructed.
        page = std::make_unique<QuickPage>(studio, ShellConcerns::quick(menu), "A", LayoutRow::Desktop {},
            QuickPage::Review {[this] {
                                   auto made = std::make_unique<FakePlayer>();
                                   // The raw pointer has to be taken before the move below, which
                                   // leaves `made` empty.
                                   player = made.get();
                                   return std::unique_ptr<MediaPlayer>(std::move(made));
                               },
                rig.notifications});
        // The review opens through a capture phase set after the page exists. Later tests use the
        // same route to end a review or to swap in another take under the same page.
        menu.captures().setCapture(CapturePhases::Review {movie});
    }
    // Dereferenced unchecked, as are the accessors built on it, so they may be called only while
    // the page has a review pane.
    QuickReviewPane& pane() const { return *page->review(); }
    QuickReviewModel& model() const { return pane().model(); }
    QuickReviewInspector& inspector() const { return *pane().inspector(); }
    // Where the player is once its seeks have landed.
    double landed() const
    {
        // Completes seeks until none is pending, since finishing one may let another start.
        // Reading the time after a single step could catch the player halfway.
        while (player->completeSeek()) {
        }
        return player->currentTime();
    }
    void shortcut(const std::string& word)
    {
        // Posts the word as a notification and then drains the main queue, so whatever the
        // shortcut queued there has run before the caller checks anything.
        rig.notifications->post("ostrel.shortcut", {{"id", word}});
        rig.main.drain();
    }
};

// The whole text at once, as a paste gives it; every keystroke of typing is such a change too.
void type(KitField* field, const QString& text)
{
    // Qt line edits send `textEdited` for a user's edits and not for `setText`, so the signal is
    // emitted by hand. Without it the field would show the text but nobody would treat it as
    // typed.
    field->setText(text);
    emit field->textEdited(text);
}

TEST(QuickReviewTests, ADamagedTimelineFileIsNamedWhereTheClicksWouldBeAndKept)
{
    const fs::path movie = takeWith({event("click-1", 1200)});
    const fs::path timeline = TakePaths::sibling(movie, "timeline.json");
    // Cut off in the middle of an event: the click's id can still be read in the text, but the
    // JSON does not parse.
    const std::string damaged = R"({"tracks": [], "events": [{"id": "click-1", "time_ms": 12)";
    // Written before the Review is built, so the review meets the damage on its first load.
    writeText(timeline, damaged);
    Review review(movie);
    // `isVisible` is true only when a widget's parents are shown too, so the page is rendered
    // before any label is checked.
    testing::render(*review.page, QSize(1440, 900));

    auto* line = review.inspector().findChild<QLabel*>("clicksDamaged");
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), "take-2026-12-17-1004.timeline.json is damaged and was not replaced");
    for (const QLabel* label : review.inspector().findChildren<QLabel*>())
        EXPECT_FALSE(label->isVisible() && label->text() == "No clicks") << "not said to have no clicks";
    testing::saveScreenshot(testing::render(*review.page, QSize(1440, 900)), "review-timeline-damaged");

    // One edit to the events and one to the clips, because both live in the same document. The
    // text is then compared byte for byte.
    review.model().applyClickZoom();
    review.model().addRange();
    EXPECT_EQ(readText(timeline), damaged) << "no edit writes over it";
}

TEST(QuickReviewTests, TypedSecondsStoreTheSelectedRangeAndRetitleItsChip)
{
    const fs::path movie = takeWith({});
    Review review(movie);
    QuickReviewClips& clips = *review.pane().clipsCard();
    ASSERT_EQ(clips.chipCount(), 1);
    EXPECT_EQ(clips.removeButton(0), nullptr) << "the last range cannot be removed";
    EXPECT_EQ(clips.startField()->text(), "0.0");

    // Each edit is stored by itself, so the pair must be in order after each step: first 2.5 to 10
    // s, then 2.5 to 4 s.
    type(clips.startField(), "2.5");
    type(clips.endField(), "4");
    EXPECT_EQ(clips.chip(0)->text(), QString("Clip 1: 2.5s \u2013 4.0s"));
    EXPECT_EQ(clips.endField()->text(), "4") << "the typed text stays as typed";
    // Fields hold seconds and the document holds milliseconds, so 2.5 becomes 2500 and 4 becomes
    // 4000.
    const nlohmann::json stored = timelineOf(movie).at("clips").at(0);
    EXPECT_EQ(stored.at("start_ms"), 2500);
    EXPECT_EQ(stored.at("end_ms"), 4000);

    // Texts that are no time store nothing and say nothing; an end before the start is refused.
    for (const char* text : {"5,5", "5s", "-1", "1:30", "abc"}) {
        SCOPED_TRACE(text);
        type(clips.endField(), text);
        EXPECT_EQ(clips.note(), "");
        // The stored end is still the 4 s typed earlier, so the rejected text neither cleared it
        // nor replaced it with zero.
        EXPECT_EQ(timelineOf(movie).at("clips").at(0).at("end_ms"), 4000);
    }
    // 1 s is a valid time but lies before the start at 2.5 s, so unlike the texts above it gets a
    // note.
    type(clips.endField(), "1");
    EXPECT_EQ(clips.note().toStdString(), ReviewClips::badOrder);
    EXPECT_EQ(clips.chip(0)->text(), QString("Clip 1: 2.5s \u2013 4.0s")) << "the chip keeps its stored range";

    // A second range: appended, selected, and now both chips can be removed.
    type(clips.startField(), "6");
    // A start of 6 s lies after both the stored end of 4 s and the refused 1 s. The pair is in
    // order only once 8 is typed, and then it can be added.
    type(clips.endField(), "8");
    clips.addButton()->click();
    ASSERT_EQ(clips.chipCount(), 2);
    // The index counts from zero, so 1 is the range just appended.
    EXPECT_EQ(review.model().clipBoard().selected, 1);
    EXPECT_NE(clips.removeButton(0), nullptr);
    EXPECT_EQ(timelineOf(movie).at("clips").size(), 2u);
    // Removing the first range moves the appended one to index 0, and its title is numbered anew
    // as Clip 1.
    clips.removeButton(0)->click();
    QApplication::processEvents();
    ASSERT_EQ(clips.chipCount(), 1);
    EXPECT_EQ(clips.chip(0)->text(), QString("Clip 1: 6.0s \u2013 8.0s"));
}

TEST(QuickReviewTests, ScaleSlidesOverTheRealPunchAndUndoPutsTheOldListBack)
{
    const fs::path movie = takeWith({event("click-1", 1200), event("click-2", 3400), event("key-1", 5000, "key")});
    Review review(movie);
    QuickReviewInspector& inspector = review.inspector();
    ASSERT_EQ(inspector.clickRowCount(), 3);
    EXPECT_FALSE(inspector.applyButton()->isEnabled()) << "no click chosen";
    EXPECT_FALSE(inspector.undoButton()->isEnabled());
    // The whole event array is kept as the baseline. Comparing against it later also catches a
    // leftover zoom entry or a change to an event that was not chosen.
    const nlohmann::json before = timelineOf(movie).at("events");

    inspector.clickRow(1)->click();
    EXPECT_EQ(review.model().clickDraft().id, "click-2");
    EXPECT_DOUBLE_EQ(review.landed(), 3.4) << "choosing a row puts the player on it";
    EXPECT_TRUE(inspector.applyButton()->isEnabled());
    EXPECT_EQ(inspector.scaleText(), "2.0×") << "an unzoomed click offers the full punch, as the editor does";
    EXPECT_EQ(review.model().clickDraft().magnitude, ClickZoomDraft::from(event("click-2", 3400)).magnitude);

    // Apply with Scale untouched stores the full punch.
    inspector.applyButton()->click();
    // A scale of 2.0 stores a magnitude of 2 - 2 / 2 = 1.0.
    EXPECT_EQ(timelineOf(movie).at("events").at(1).at("zoom").at("magnitude").get<double>(), 1.0);
    inspector.undoButton()->click();
    EXPECT_EQ(timelineOf(movie).at("events"), before);

    // Emits the control's own signal, as a move of the slider would, so the request takes the
    // usual path through the inspector.
    emit inspector.scale()->valueRequested(1.5);
    EXPECT_EQ(inspector.scaleText(), "1.5×");
    EXPECT_EQ(timelineOf(movie).at("events"), before) << "moving the slider stores nothing";
    // Each scale reads back as set after it was stored (the slider's whole range, 1.0× to 2.0×).
    for (const double scale : {1.5, 2.0, 1.2}) {
        SCOPED_TRACE(scale);
        emit inspector.scale()->valueRequested(scale);
        inspector.applyButton()->click();
        EXPECT_EQ(review.model().fileNote(), "Zoom on click-2");
        EXPECT_EQ(inspector.scaleText().toStdString(), fmt::format("{:.1f}×", scale));
        // Magnitude is 2 - 2 / scale: 1.5 stores about 0.667, 2.0 stores 1.0 and 1.2 stores about
        // 0.333. Reading back inverts it as 2 / (2 - magnitude), and the small tolerance allows
        // for rounding.
        EXPECT_NEAR(timelineOf(movie).at("events").at(1).at("zoom").at("magnitude").get<double>(), 2 - 2 / scale, 1e-3);
    }
    EXPECT_TRUE(inspector.undoButton()->isEnabled());
    EXPECT_NE(inspector.clickRow(1)->lineText(0).indexOf("zoom"), -1) << "the row shows the zoom";

    // Three undos, newest first, bring the recorded list back as it was.
    for (int undo = 0; undo < 3; ++undo)
        inspector.undoButton()->click();
    // The first apply was already undone, so the history holds exactly the three applies of the
    // loop. One undo fewer would leave the 1.5 zoom in the document.
    EXPECT_EQ(review.model().fileNote(), "Undid zoom");
    EXPECT_EQ(timelineOf(movie).at("events"), before);
    EXPECT_EQ(inspector.scaleText(), "2.0×");
    EXPECT_FALSE(inspector.undoButton()->isEnabled());
    // The shortcut does not go through the disabled button, so the empty history has to be handled
    // behind it as well. The note from the last real undo stays.
    review.shortcut("undo-zoom");
    EXPECT_EQ(review.model().fileNote(), "Undid zoom") << "an empty history does nothing";

    // A key press cannot zoom; its motion chips stay usable and the click zoom is refused.
    inspector.clickRow(2)->click();
    EXPECT_FALSE(inspector.applyButton()->isEnabled());
    EXPECT_FALSE(inspector.chipTitled("Zoom all")->isEnabled());
    // The chip still takes the press, so the refusal comes as a note and not as a greyed control.
    inspector.chipTitled("Click zoom")->click();
    EXPECT_EQ(review.model().fileNote(), "a key marker cannot zoom");
}

TEST(QuickReviewTests, KindFilterAndSeekNextWalkTheShownClicks)
{
    // One event of each of three kinds, a second apart, so both the kind filter and the seek
    // target can be told from the result.
    const fs::path movie
        = takeWith({event("click-1", 1000), event("drag-1", 2000, "drag_start"), event("click-2", 3000, "double")});
    Review review(movie);
    QuickReviewInspector& inspector = review.inspector();
    review.shortcut("seek-next");
    EXPECT_DOUBLE_EQ(review.landed(), 1.0);
    EXPECT_EQ(review.model().clickDraft().id, "click-1") << "the marker reached is the chosen click";
    review.shortcut("seek-next");
    // The search is strictly after the playhead. If a marker at the playhead counted, the second
    // press would stay at 1.0 s.
    EXPECT_DOUBLE_EQ(review.landed(), 2.0) << "from exactly on a marker to the next one";

    inspector.chipTitled("Single")->click();
    // Single matches its own kind only: the drag and the double click are both hidden.
    EXPECT_EQ(inspector.clickRowCount(), 1);
    EXPECT_EQ(review.model().clickDraft().id, "") << "the chosen drag is hidden, so the choice goes";
    review.shortcut("seek-next");
    // The only shown marker is at 1.0 s, behind the playhead at 2.0 s. Seeking neither wraps round
    // to it nor stops at the hidden double click at 3.0 s.
    EXPECT_DOUBLE_EQ(review.landed(), 2.0) << "no shown marker after the playhead";
    inspector.chipTitled("Single")->click();
    EXPECT_EQ(inspector.clickRowCount(), 3) << "pressing the same kind again shows every click";

    const fs::path empty = takeWith({}, {}, "take-2026-12-17-1005");
    // The same inspector is used after the swap, so it must follow the new take. With no events
    // there, the motion chip has nothing to work on.
    review.menu.captures().setCapture(CapturePhases::Review {empty});
    EXPECT_TRUE(inspector.chipTitled("Tutorial") != nullptr && !inspector.chipTitled("Tutorial")->isEnabled());
}

TEST(QuickReviewTests, ACueClickPutsThePlayerExactlyOnItsStartAndEndsReversePlay)
{
    const fs::path movie = takeWith({}, {{1500, 2000, "Hello"}, {3723000, 3724000, "world"}});
    Review review(movie);
    QuickReviewTranscript& column = *review.pane().transcriptColumn();
    ASSERT_EQ(column.cueCount(), 2);
    // 3723000 ms is 3723 s, or 62 min 3 s. Minutes run on past 60 with no hours part.
    EXPECT_EQ(column.cueRow(1)->lineText(0), "62:03");
    // 59.999 s is cut down to whole seconds; rounding would show 1:00, a time the cue has not
    // reached.
    EXPECT_EQ(QuickReviewTranscript::cueTime(59999), "0:59");
    EXPECT_EQ(column.statusText(), "") << "no status line while cues show";

    review.shortcut("shuttle-reverse");
    // Guards the check after the click: without reverse play running first, finding it stopped
    // would prove nothing.
    ASSERT_TRUE(review.pane().transport().shuttle().reversing());
    column.cueRow(0)->click();
    EXPECT_FALSE(review.pane().transport().shuttle().reversing());
    EXPECT_DOUBLE_EQ(review.landed(), 1.5);

    const fs::path untranscribed = takeWith({}, {}, "take-2026-12-17-1005");
    review.menu.captures().setCapture(CapturePhases::Review {untranscribed});
    EXPECT_EQ(column.cueCount(), 0);
    EXPECT_EQ(column.statusText(), saidText(SpeechDesk::noTranscriptYet)) << "nothing was asked of a transcriber yet";
}

// The review ends while its take is transcribed, and that take is reviewed again once the words
// are in: they show, and Transcribe is free again.
TEST(QuickReviewTests, ATakeReviewedAgainAfterItsTranscriptionEndedUnseenShowsTheWordsAndCanBeTranscribedAgain)
{
    // A helper that waits at its gate until the test opens it, then answers with words.
    const fs::path helper = TestHome::path() / "helper.sh";
    // The script marks that it started, polls for the gate file, then scans its arguments for
    // `--output` and writes one segment to the path that follows. Both marker files are named
    // after the script itself.
    writeText(helper, "#!/bin/sh\ntouch \"$0.started\"\nwhile [ ! -e \"$0.open\" ]; do sleep 0.05; done\n"
                      "while [ $# -gt 0 ]; do [ \"$1\" = --output ] && out=$2; shift; done\n"
                      "printf '{\"segments\":[{\"start\":0.5,\"end\":1.0,\"text\":\"Hello\"}]}' > \"$out\"\n");
    fs::permissions(helper, fs::perms::owner_all);
    // The four model files hold a single letter, since this helper never reads them. The two
    // variables set below belong to the whole process, so they are unset once the transcription
    // has ended.
    const fs::path model = TestHome::path() / "model";
    for (const char* name : {"encoder.int8.onnx", "decoder.int8.onnx", "joiner.int8.onnx", "tokens.txt"})
        writeText(model / name, "x");
    ::setenv("OSTREL_PARAKEET_BIN", helper.c_str(), 1);
    ::setenv("OSTREL_PARAKEET_MODEL", model.c_str(), 1);
    const fs::path movie = takeWith({});
    Review review(movie);
    QuickReviewTranscript& column = *review.pane().transcriptColumn();
    column.transcribeButton()->click();
    // Waits until the helper is really running. Ending the review before that would not test a
    // transcription left under way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(helper.string() + ".started"); }, 30000));

    // The review ends before the gate opens, so the words cannot arrive while the take is still
    // shown.
    review.menu.captures().setCapture(CapturePhases::Idle {});
    writeText(helper.string() + ".open", "");
    // Waiting this way keeps the event loop turning, which lets the result reach the model while
    // no review is open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !review.model().transcribing(); }, 30000));
    ::unsetenv("OSTREL_PARAKEET_BIN");
    ::unsetenv("OSTREL_PARAKEET_MODEL");

    review.menu.captures().setCapture(CapturePhases::Review {movie});
    ASSERT_TRUE(QTest::qWaitFor([&] { return review.page->showsReview(); }, 5000));
    // Asserted and not merely expected, because the next line indexes the first cue.
    ASSERT_EQ(review.model().transcript().cues.size(), 1U);
    EXPECT_EQ(review.model().transcript().cues[0].text, "Hello");
    EXPECT_TRUE(column.transcribeButton()->isEnabled());
}

TEST(QuickReviewTests, GoodWordsThatCannotBeStoredSayTheyWereNotSaved)
{
    // A helper that answers with words, and a timeline document that cannot take them.
    const fs::path helper = TestHome::path() / "helper.sh";
    // No gate here: the helper answers at once, as this test concerns storing the words and not
    // when they arrive.
    writeText(helper, "#!/bin/sh\nwhile [ $# -gt 0 ]; do [ \"$1\" = --output ] && out=$2; shift; done\n"
                      "printf '{\"segments\":[{\"start\":0.5,\"end\":1.0,\"text\":\"Hello\"}]}' > \"$out\"\n");
    fs::permissions(helper, fs::perms::owner_all);
    const fs::path model = TestHome::path() / "model";
    for (const char* name : {"encoder.int8.onnx", "decoder.int8.onnx", "joiner.int8.onnx", "tokens.txt"})
        writeText(model / name, "x");
    ::setenv("OSTREL_PARAKEET_BIN", helper.c_str(), 1);
    ::setenv("OSTREL_PARAKEET_MODEL", model.c_str(), 1);
    const fs::path movie = takeWith({});
    Review review(movie);
    // Damaged only after the review has loaded the good document, so what fails is the storing of
    // the words and not the opening of the take.
    writeText(TakePaths::sibling(movie, "timeline.json"), "{ damaged");

    review.pane().transcriptColumn()->transcribeButton()->click();
    // Checked right after the click with no event loop in between, so the button must change
    // within the click itself. That also blocks a second press during the run.
    EXPECT_EQ(review.pane().transcriptColumn()->transcribeButton()->text(), "✦ Transcribing…");
    EXPECT_FALSE(review.pane().transcriptColumn()->transcribeButton()->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !review.model().transcribing(); }, 30000));
    ::unsetenv("OSTREL_PARAKEET_BIN");
    ::unsetenv("OSTREL_PARAKEET_MODEL");
    EXPECT_EQ(review.pane().transcriptColumn()->cueCount(), 1) << "the words of this attempt still show";
    // The note joins the model's own prefix to the reason given for the damaged document, so it
    // tells both that the words were lost to disk and why.
    EXPECT_EQ(review.model().fileNote(),
        std::string(QuickReviewModel::wordsNotSaved) + "take-2026-12-17-1004.timeline.json is damaged and was not replaced");
    // The damaged text is kept as it was, even though there were good words to write.
    EXPECT_EQ(readText(TakePaths::sibling(movie, "timeline.json")), "{ damaged");
}

TEST(QuickReviewTests, SignInRefusesAPlainHttpAddressAwayFromThisMachine)
{
    Review review(takeWith({}));
    QuickReviewModel& model = review.model();
    // One plain-http address on another host and one with a scheme that is not for the web. Both
    // must give the same note.
    const struct {
        const char* base;
        const char* note;
    } cases[] = {
        {"http://share.example.test", "Enter an https:// address."},
        {"ftp://share.example.test", "Enter an https:// address."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        model.setBaseURL(c.base);
        model.signInReview();
        // Read straight after the call with no waiting, so the refusal has to come from the
        // address itself and not from a server's answer.
        EXPECT_EQ(model.fileNote(), c.note);
    }
}

} // namespace
} // namespace ostrel
