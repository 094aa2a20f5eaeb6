// The result side of transcription: a transcriber's JSON read into cues, and the rules that word
// an attempt for the person who asked. The pages, the take editor's notes and the choice of help
// all hang on problem() and outcome(); a failed attempt must never cost the stored words.
#include "Speech/SpeechDesk.hpp"
#include "Support/FileManager.hpp"
#include "Support/EditorError.hpp"
#include "Takes/TakePaths.hpp"

#include "ErrorMatchers.hpp"
#include "TakeFixtures.hpp"
#include "TestHome.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using SpeechDesk::Problem;
using testing::ThrowsError;

// Lays the texts end to end as cues of 100 ms: "two words" and "one" become 0-100 and 100-200.
// Texts go in untrimmed, so a row can hand over blank cues, and an empty list gives a status that
// says "ready" and has no cues.
TranscriptStatus ready(std::vector<std::string> texts)
{
    TranscriptStatus status{"ready", "", {}};
    std::uint64_t at = 0;
    for (auto& text : texts) {
        status.cues.push_back({at, at + 100, std::move(text)});
        at += 100;
    }
    return status;
}

TranscriptStatus unavailable(std::string reason)
{
    return {"unavailable", std::move(reason), {}};
}

TEST(SpeechDesk, ProblemAndOutcomeWordEveryKindOfAttempt)
{
    // The rows fix what counts as success: a ready status needs at least one cue, not at least one
    // word. Two blank cues are Problem::none with 0 words, while no cues at all is Problem::other.
    // Line feed, U+2028, no-break space and tab all part words, so the third row counts five.
    const struct {
        const char* label;
        TranscriptStatus status;
        Problem problem;
        std::string outcome;
    } cases[] = {
        {"two cues, three words", ready({"two words", "one"}), Problem::none, "Transcribed 3 words."},
        {"one word", ready({"Hello"}), Problem::none, "Transcribed 1 word."},
        {"words split at any white space", ready({"a\nb\u2028c\u00A0d\te"}), Problem::none, "Transcribed 5 words."},
        {"cues of blanks count nothing", ready({"  ", ""}), Problem::none, "Transcribed 0 words."},
        {"ready without cues", ready({}), Problem::other, "Transcription stopped without words."},
        {"no model", unavailable("Transcription model not detected"), Problem::model,
            "Transcription model not detected. Download the Parakeet model in Settings › Transcription, or put its four "
            "files in ~/models/parakeet-tdt-0.6b-v3. It stays on this computer."},
        {"the model reason must match exactly", unavailable("Transcription model not detected."), Problem::other,
            "Transcription stopped: Transcription model not detected."},
        {"no helper", unavailable(std::string(SpeechDesk::helperMissing)), Problem::helper,
            "Ostrel could not find its speech helper (zephyl-parakeet) beside the program, in its build folder or on PATH, "
            "so it cannot transcribe on this computer. Build it with scripts/build, or set OSTREL_PARAKEET_BIN to a "
            "zephyl-parakeet program."},
        {"a reason of spaces", unavailable("   \n"), Problem::other, "Transcription stopped without words."},
        {"any other reason, trimmed", unavailable("  could not create a folder for the transcript\n"), Problem::other,
            "Transcription stopped: could not create a folder for the transcript"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(SpeechDesk::problem(c.status), c.problem);
        EXPECT_EQ(SpeechDesk::outcome(c.status), c.outcome);
    }
}

TEST(SpeechDesk, AStatusWithCuesButAFailedStateIsNotATranscript)
{
    // Cues together with a failed state is the shape shownAfterAttempt() gives when a new attempt
    // fails over stored words. The state must be judged before the cues, or the kept words would
    // hide the missing model and the help for it.
    TranscriptStatus kept = ready({"kept words"});
    kept.state = "unavailable";
    kept.reason = "Transcription model not detected";
    EXPECT_EQ(SpeechDesk::problem(kept), Problem::model);
}

TEST(SpeechDesk, ReadsBothTranscriberShapes)
{
    using Cues = std::vector<TranscriptCue>;
    // The optional tells two empty results apart: nullopt when the top of the JSON is not an
    // object, and an empty list when it is an object that yields no cue. The runner words these
    // differently, so they must not be merged.
    const struct {
        const char* label;
        const char* json;
        // Segment times are seconds, multiplied by 1000 and cut, so 1.2345 becomes 1234; offsets
        // are milliseconds already, so 120.9 becomes 120. Negative or non-numeric times become 0,
        // 1e300 stops at UINT64_MAX, and an end that is absent or before the start takes the
        // start. 9007199254740993 is 2^53 + 1, which a double cannot hold, so whole numbers have
        // to be read as integers.
        std::optional<Cues> cues;
    } cases[] = {
        {"a list at the top", "[]", std::nullopt},
        {"a string at the top", R"("words")", std::nullopt},
        {"neither key", R"({"words": []})", Cues {}},
        {"no segments", R"({"segments": []})", Cues {}},
        {"segments not a list", R"({"segments": {"start": 1}})", Cues {}},
        {"seconds cut toward zero", R"({"segments": [{"start": 1.2345, "end": 2.0009, "text": "a"}]})", Cues {{1234, 2000, "a"}}},
        {"no end", R"({"segments": [{"start": 1.5, "text": "word"}]})", Cues {{1500, 1500, "word"}}},
        {"an end before the start", R"({"segments": [{"start": 2, "end": 1, "text": "b"}]})", Cues {{2000, 2000, "b"}}},
        {"a negative start", R"({"segments": [{"start": -3, "end": 0.0019, "text": "c"}]})", Cues {{0, 1, "c"}}},
        {"times that are no numbers", R"({"segments": [{"start": "1", "end": true, "text": "d"}]})", Cues {{0, 0, "d"}}},
        {"a huge time", R"({"segments": [{"start": 1e300, "text": "e"}]})", Cues {{UINT64_MAX, UINT64_MAX, "e"}}},
        {"blank and foreign elements skipped, words trimmed",
            R"({"segments": [7, {"start": 1, "text": " \n "}, {"start": 2, "text": 5}, {"start": 3, "text": "\u2003 f \n"}]})",
            Cues {{3000, 3000, "f"}}},
        {"milliseconds of the Whisper shape", R"({"transcription": [{"offsets": {"from": 120.9, "to": 480}, "text": " g"}]})",
            Cues {{120, 480, "g"}}},
        {"no offsets", R"({"transcription": [{"text": "h"}]})", Cues {{0, 0, "h"}}},
        {"offsets without an end", R"({"transcription": [{"offsets": {"from": 9}, "text": "i"}]})", Cues {{9, 9, "i"}}},
        {"large whole milliseconds kept exactly",
            R"({"transcription": [{"offsets": {"from": 9007199254740993, "to": -4}, "text": "j"}]})",
            Cues {{9007199254740993u, 9007199254740993u, "j"}}},
        {"only the Whisper list is read when there is one",
            R"({"transcription": [], "segments": [{"start": 1, "text": "k"}]})", Cues {}},
        {"a Whisper key that is no list leaves the segments",
            R"({"transcription": "none", "segments": [{"start": 1, "text": "l"}]})", Cues {{1000, 1000, "l"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(SpeechDesk::cues(nlohmann::json::parse(c.json)), c.cues);
    }
}

TEST(SpeechDesk, AFailedAttemptKeepsTheStoredWordsOnShow)
{
    // Forty cues of 90 ms with gaps of 10 ms, from 0-90 to 3900-3990, so that cues lost or rebuilt
    // on the way would show in the comparison.
    TranscriptStatus stored = ready({});
    for (int i = 0; i < 40; ++i)
        stored.cues.push_back({std::uint64_t(i) * 100, std::uint64_t(i) * 100 + 90, "word"});
    const TranscriptStatus failed = unavailable("Parakeet failed");
    const TranscriptStatus fresh = ready({"new words"});

    EXPECT_FALSE(SpeechDesk::replacesSavedTranscript(failed));
    // A ready status without cues must not replace anything either, or an empty result would wipe
    // the stored words.
    EXPECT_FALSE(SpeechDesk::replacesSavedTranscript(ready({})));
    EXPECT_TRUE(SpeechDesk::replacesSavedTranscript(fresh));

    // State and reason come from the new attempt and the cues from the stored one, so the failure
    // is told while the words stay. A fresh transcript replaces the whole status, and with nothing
    // stored the failure passes through as it is.
    EXPECT_EQ(SpeechDesk::shownAfterAttempt(stored, failed), (TranscriptStatus {"unavailable", "Parakeet failed", stored.cues}));
    EXPECT_EQ(SpeechDesk::shownAfterAttempt(stored, fresh), fresh);
    EXPECT_EQ(SpeechDesk::shownAfterAttempt(TranscriptStatus::unavailable(), failed), failed);

    EXPECT_TRUE(SpeechDesk::showsReviewTranscript(std::filesystem::path("/takes/a.mp4"), "/takes/a.mp4"));
    // The paths are compared as written, not resolved: "/takes/./a.mp4" names the same file and
    // still does not match.
    EXPECT_FALSE(SpeechDesk::showsReviewTranscript(std::filesystem::path("/takes/./a.mp4"), "/takes/a.mp4"));
    EXPECT_FALSE(SpeechDesk::showsReviewTranscript(std::nullopt, "/takes/a.mp4"));
}

TEST(SpeechDesk, TheAttributionEndsAsTheSettingsPageShowsIt)
{
    // Just the two ends are pinned; the wording between them can change without touching this
    // test.
    const std::string_view text = SpeechDesk::attribution;
    EXPECT_TRUE(text.starts_with("Speech-to-text on this Mac uses NVIDIA Parakeet TDT 0.6B v3. The model is CC BY 4.0. "));
    EXPECT_TRUE(text.ends_with("A copy already on this Mac is reused. Otherwise the download stays in the app."));
}

TEST(SpeechDesk, AStoredAttemptReadsBackAndItsCaptionsAreEditedInPlace)
{
    FileManager& files = FileManager::standard();
    const auto take = testing::fakeTake("take.mp4");
    const TranscriptStatus attempt = ready({"Hello", "world"});
    ASSERT_TRUE(SpeechDesk::replacesSavedTranscript(attempt));
    SpeechDesk::store(take, attempt, files);
    EXPECT_EQ(SpeechDesk::saved(take, files), attempt);

    // An end equal to the start is a caption of no length, not an error; the text is trimmed.
    const TranscriptStatus edited = SpeechDesk::editCaption(take, 1, "  there \n", 250, 250, files);
    // Indexes count from 0, so caption 1 is "world". Its times 100-200 give way to 250-250, and
    // caption 0 stays as it was.
    EXPECT_EQ(edited, (TranscriptStatus {"ready", "", {attempt.cues[0], {250, 250, "there"}}}));
    EXPECT_EQ(SpeechDesk::saved(take, files), edited);

    // Taken after the good edit and before the refused ones. The comparison below then shows that
    // a refused edit leaves the file exactly as it was.
    const std::string timeline = testing::readText(TakePaths::sibling(take, "timeline.json"));
    // One millisecond decides: 300-299 is refused where 250-250 was accepted above.
    EXPECT_THAT([&] { (void)SpeechDesk::editCaption(take, 0, "x", 300, 299, files); },
        ThrowsError<EditorError>("a caption has to end after it starts"));
    // The track holds two captions, so 2 is the first index past its end; -1 checks the other
    // side, since the index is signed.
    EXPECT_THAT([&] { (void)SpeechDesk::editCaption(take, 2, "x", 0, 10, files); },
        ThrowsError<EditorError>("that caption is not on the track"));
    EXPECT_THAT([&] { (void)SpeechDesk::editCaption(take, -1, "x", 0, 10, files); },
        ThrowsError<EditorError>("that caption is not on the track"));
    EXPECT_THAT([&] { (void)SpeechDesk::editCaption(testing::TestHome::path() / "gone.mp4", 0, "x", 0, 10, files); },
        ThrowsError<EditorError>("that take is not on disk"));
    EXPECT_EQ(testing::readText(TakePaths::sibling(take, "timeline.json")), timeline);

    // The line spans both captions, "Hello" and "there". The count of 2 below shows that neither
    // old word survives beside "Hi all"; a leftover would make it 3. How the new words are spread
    // over cues is not pinned here.
    const TranscriptStatus line = SpeechDesk::editCaptionLine(take, 0, 1, "Hi all", files);
    EXPECT_EQ(line.state, "ready");
    EXPECT_EQ(SpeechDesk::saved(take, files), line);
    EXPECT_EQ(SpeechDesk::outcome(line), "Transcribed 2 words.");
}

} // namespace
} // namespace ostrel
