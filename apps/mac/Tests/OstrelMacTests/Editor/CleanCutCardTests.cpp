#include "Editor/CleanCutActions.hpp"
#include "Editor/TakeTranscript.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/KitToggle.hpp"
#include "Pages/Editor/CleanCutCard.hpp"
#include "Speech/ParakeetModel.hpp"
#include "Support/FileManager.hpp"
#include "Takes/TakePaths.hpp"
#include "Takes/TimelineDocument.hpp"

#include "QtTestApplication.hpp"
#include "TakeFixtures.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace fs = std::filesystem;

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using testing::until;

// Places a fake movie with a 10 s timeline beside it that has no transcript; a test that wants
// words stores them itself.
fs::path placedTake(const std::string& name = "take.mp4")
{
    const auto movie = testing::fakeTake(name);
    const auto timeline = TimelineDocument::quick(movie.string(), 10000, TranscriptStatus::unavailable());
    testing::writeText(TakePaths::sibling(movie, "timeline.json"), timeline.json().dump());
    return movie;
}

// A 2.5 s pause after "hello" and a filler: a silence and a filler proposal.
TranscriptStatus spokenWithGaps()
{
    // The pause from 1000 to 3500 becomes the cut 1120 to 3380, 120 ms inside each word, and "um"
    // becomes 4460 to 4740, 40 ms wider on each side. The 500 ms before "um" is under the 800 ms
    // minimum, so it gives no silence cut.
    return {"ready", "", {{0, 1000, "hello"}, {3500, 4000, "well"}, {4500, 4700, "um"}, {4800, 10000, "yes"}}};
}

// Counts its calls and gives the same answer each time. The counter is held by reference and
// changed from the search's thread, so it must outlive the search and be read only after
// settled().
CleanCutModel::Transcribe refusing(int& calls, TranscriptStatus answer)
{
    return [&calls, answer](const fs::path&, std::stop_token) {
        ++calls;
        return answer;
    };
}

// Pumps the event loop while it waits, since the search hands its result to the main thread there.
// False means it was still busy after 10 s.
bool settled(const CleanCutModel& model)
{
    return until([&model] {
        QCoreApplication::processEvents();
        return !model.busy();
    }, 10s);
}

template<typename Widget>
Widget* child(QWidget& card, const QString& name)
{
    // Rebuilt rows replace the old ones, which go at the next deferred delete; on a shown card
    // the new ones show from the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    for (auto* found : card.findChildren<Widget*>(name)) {
        // On a card that is not shown, any widget of that name counts, even one hidden inside it.
        // A null result there means that no such widget exists.
        if (found->isVisibleTo(&card) || !card.isVisible())
            return found;
    }
    return nullptr;
}

TEST(CleanCutCard, FindsAppliesAndRestoresTheTakesCuts)
{
    const auto movie = placedTake();
    TakeEditor::storeTranscript(movie, spokenWithGaps(), FileManager::standard());
    int transcriptions = 0;
    CleanCutModel model(movie, {movie}, FileManager::standard(), refusing(transcriptions, TranscriptStatus::unavailable()));
    int changes = 0;
    model.onChange = [&changes] { ++changes; };
    std::vector<std::uint64_t> seeks;
    model.onSeek = [&seeks](std::uint64_t ms) { seeks.push_back(ms); };
    CleanCutCard card(model);
    // With a single take there is nothing to choose between, so the toggle is not built; the next
    // test lists two and finds it.
    EXPECT_EQ(child<KitToggle>(card, QStringLiteral("All takes in this edit")), nullptr);
    EXPECT_FALSE(model.showsNoProposals());

    child<KitButton>(card, QStringLiteral("findCuts"))->click();
    EXPECT_TRUE(model.busy());
    EXPECT_FALSE(card.isEnabled());
    ASSERT_TRUE(settled(model));
    EXPECT_EQ(transcriptions, 0); // the saved transcript was usable
    EXPECT_EQ(model.note(), "Found 2 cuts.");
    EXPECT_EQ(model.proposals().size(), 2u);
    EXPECT_EQ(model.selected().size(), 2u); // every new proposal starts ticked
    EXPECT_EQ(model.hasLevels(), std::optional<bool>(false));
    EXPECT_EQ(changes, 1);
    // 2260 ms of silence and 280 ms of filler make 2540 ms, shown as whole seconds.
    EXPECT_EQ(CleanCutModel::removesText(model.proposals()), "Removes 0:02 across 2 cuts.");
    testing::saveScreenshot(testing::render(card, {360, 760}), QStringLiteral("clean-cut-card-found"));

    // The silence at 1.12 s previews from 0.12 s.
    auto* row = child<QWidget>(card, QStringLiteral("span-clean-silence-1120-3380"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->accessibleName().toStdString(),
        std::string("silence, ").append(model.proposals()[0].label).append(", 0:01.1. Preview cut"));

    child<KitToggle>(card, QStringLiteral("select-clean-filler-4460-4740"))->click();
    EXPECT_EQ(model.selected().size(), 1u);
    // The filler was just unticked, yet both cuts are applied: this button goes by the proposals,
    // not by the selection.
    child<KitButton>(card, QStringLiteral("Apply all"))->click();
    EXPECT_TRUE(model.proposals().empty());
    EXPECT_EQ(model.applied().size(), 2u);
    EXPECT_TRUE(model.selected().empty());
    EXPECT_EQ(model.problem(), SpeechDesk::Problem::none);
    EXPECT_FALSE(model.note().empty());
    EXPECT_EQ(TakeEditor::cleanCuts(movie, FileManager::standard()), model.spans());
    testing::saveScreenshot(testing::render(card, {360, 760}), QStringLiteral("clean-cut-card-applied"));

    child<KitButton>(card, QStringLiteral("Restore all"))->click();
    EXPECT_TRUE(model.applied().empty());
    EXPECT_EQ(model.note(), "Saved. Preview and export use the current kept ranges when skipping is on.");
    // One each for the search, the apply and the restore; unticking a row changes nothing stored
    // and is not reported.
    EXPECT_EQ(changes, 3);
}

TEST(CleanCutCard, ATranscriptionThatCannotRunStopsTheSearchWithItsAdvice)
{
    const auto movie = placedTake();
    int transcriptions = 0;
    const TranscriptStatus missing {"unavailable", std::string(ParakeetModel::missingMessage), {}};
    CleanCutModel model(movie, {movie, movie}, FileManager::standard(), refusing(transcriptions, missing));
    int settings = 0;
    model.onSettings = [&settings] { ++settings; };
    CleanCutCard card(model);
    EXPECT_FALSE(model.wordLevel());
    ASSERT_TRUE(child<KitToggle>(card, QStringLiteral("All takes in this edit")));
    model.allTakes = true; // the one take listed twice is searched once
    model.find();
    ASSERT_TRUE(settled(model));
    EXPECT_EQ(transcriptions, 1);
    EXPECT_EQ(model.problem(), SpeechDesk::Problem::model);
    EXPECT_EQ(model.note(), SpeechDesk::outcome(missing));
    EXPECT_FALSE(model.showsNoProposals());
    auto* open = child<KitButton>(card, QStringLiteral("Open Settings"));
    ASSERT_TRUE(open);
    open->click();
    EXPECT_EQ(settings, 1);

    // An unknown action is reported through the same note and problem, replacing the advice about
    // the model.
    model.change("cleancut.nonsense", {});
    EXPECT_EQ(model.problem(), SpeechDesk::Problem::other);
    EXPECT_EQ(model.note(), "unknown clean cut action: cleancut.nonsense");
}

// The panel closes while the search still transcribes: nothing waits for the search, which runs to
// its end, writes its proposals and tells the page to reload.
TEST(CleanCutCard, ACardClosedMidSearchLetsTheSearchFinishAndStillTellsThePage)
{
    const auto movie = placedTake();
    std::atomic<bool> release = false;
    std::atomic<bool> started = false;
    auto model = std::make_unique<CleanCutModel>(movie, std::vector<fs::path> {movie}, FileManager::standard(),
        [&release, &started](const fs::path&, std::stop_token) {
            started = true;
            // Holds the search inside its transcription, so that the model is certain to be
            // destroyed before the search can end.
            while (!release)
                std::this_thread::yield();
            return spokenWithGaps();
        });
    int told = 0;
    model->onChange = [&told] { ++told; };
    model->find();
    ASSERT_TRUE(until([&started] { return started.load(); }, 10s));
    // If destroying the model waited for the search, this line would never return, because release
    // is set only afterwards.
    model.reset(); // the panel closed; this returned while the transcription still runs
    EXPECT_FALSE(release.load());
    release = true;
    // The wait also keeps release, started and told alive until the search has used them.
    EXPECT_TRUE(until([&told] {
        QCoreApplication::processEvents();
        return told == 1;
    }, 10s));
    EXPECT_EQ(TakeEditor::cleanCuts(movie, FileManager::standard()).size(), 2u) << "the search wrote its proposals";
}

TEST(CleanCutCard, SearchNeedsAKindAndTheSilenceRowsFollowTheirToggle)
{
    const auto movie = placedTake();
    CleanCutModel model(movie, {}, FileManager::standard(), [](const fs::path&, std::stop_token) { return TranscriptStatus {}; });
    CleanCutCard card(model);
    auto* shown = child<QLabel>(card, QStringLiteral("minimumSilence"));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->text(), QStringLiteral("Minimum silence 0.8 s"));
    // All three kinds start switched on, so one click each turns them off. Each toggle is looked
    // up afresh because a click may rebuild the rows.
    for (const auto* name : {"Silence", "Filler words", "Retakes"})
        child<KitToggle>(card, QString::fromLatin1(name))->click();
    EXPECT_FALSE(model.canFind());
    EXPECT_FALSE(child<KitButton>(card, QStringLiteral("findCuts"))->isEnabled());
    EXPECT_EQ(child<QLabel>(card, QStringLiteral("minimumSilence")), nullptr);
    // Taking the row away leaves its value as it was, ready for when silence is switched on again.
    EXPECT_EQ(model.options.minSilenceMs, 800u);
}

TEST(CleanCutCard, TimesAndLengthsReadAsTheCardShowsThem)
{
    EXPECT_EQ(CleanCutModel::startText(65300), "1:05.3");
    // Rounded to tenths before the minutes are split off, so 59.96 s carries over to 1:00.0 and
    // never reads 0:60.0.
    EXPECT_EQ(CleanCutModel::startText(59960), "1:00.0");
    EXPECT_EQ(CleanCutModel::startText(0), "0:00.0");
    EXPECT_EQ(CleanCutModel::minimumSilenceValue(800), "0.8 seconds");
    // Ends before it starts: its length counts as zero, not as a negative or wrapped number,
    // though it still counts as a cut.
    CleanCutSpan backwards;
    backwards.startMs = 5000;
    backwards.endMs = 4000;
    EXPECT_EQ(CleanCutModel::lengthText(backwards), "0.0 s");
    CleanCutSpan almostAMinute;
    almostAMinute.endMs = 59900;
    // Totals drop the fraction, unlike start times: 59.9 s plus zero reads 0:59.
    EXPECT_EQ(CleanCutModel::removesText({almostAMinute, backwards}), "Removes 0:59 across 2 cuts.");
    EXPECT_EQ(CleanCutModel::previewMs(backwards), 4000u);
    CleanCutSpan early;
    early.startMs = 500;
    // The preview starts 1000 ms ahead of the cut, and stops at zero when the cut begins earlier
    // than that.
    EXPECT_EQ(CleanCutModel::previewMs(early), 0u);
    CleanCutSpan filler;
    filler.kind = CleanCutSpan::Kind::filler;
    filler.label = "um";
    filler.startMs = 65300;
    EXPECT_EQ(CleanCutModel::rowLabel(filler), "filler, um, 1:05.3. Preview cut");
}

} // namespace
} // namespace ostrel
