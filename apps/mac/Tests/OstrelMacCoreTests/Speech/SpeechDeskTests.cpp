// The rules that word a transcription attempt for the person who asked: the pages, the take
// editor's notes and the choice of help all hang on problem() and outcome().
#include "Speech/SpeechDesk.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using SpeechDesk::Problem;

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
            "Transcription model not detected. Download the Parakeet model in Settings. It stays on this Mac."},
        {"the model reason must match exactly", unavailable("Transcription model not detected."), Problem::other,
            "Transcription stopped: Transcription model not detected."},
        {"no helper", unavailable(std::string(SpeechDesk::helperMissing)), Problem::helper, std::string(SpeechDesk::helperMissing)},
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
    TranscriptStatus kept = ready({"kept words"});
    kept.state = "unavailable";
    kept.reason = "Transcription model not detected";
    EXPECT_EQ(SpeechDesk::problem(kept), Problem::model);
}

} // namespace
} // namespace ostrel
