#include "Speech/SpeechDesk.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using SpeechDesk::Problem;

TEST(SpeechDesk, ClassifiesAStatusAndWordsItsOutcome)
{
    const TranscriptStatus threeWords{"ready", "", {{0, 500, "hello there"}, {600, 900, "again"}}};
    const TranscriptStatus oneWord{"ready", "", {{0, 500, "hello"}}};
    const TranscriptStatus noCues{"ready", "", {}};
    const TranscriptStatus model{"unavailable", "Transcription model not detected", {}};
    const TranscriptStatus helper{"unavailable", std::string(SpeechDesk::helperMissing), {}};
    const TranscriptStatus blank{"unavailable", " \n ", {}};
    const TranscriptStatus folder{"unavailable", "could not create a folder for the transcript", {}};
    const struct {
        TranscriptStatus status;
        Problem problem;
        std::string outcome;
    } cases[] = {
        {threeWords, Problem::none, "Transcribed 3 words."},
        {oneWord, Problem::none, "Transcribed 1 word."},
        {noCues, Problem::other, "Transcription stopped without words."},
        {model, Problem::model,
            "Transcription model not detected. Download the Parakeet model in Settings. It stays on this Mac."},
        {helper, Problem::helper, std::string(SpeechDesk::helperMissing)},
        {blank, Problem::other, "Transcription stopped without words."},
        {folder, Problem::other, "Transcription stopped: could not create a folder for the transcript"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.outcome);
        EXPECT_EQ(SpeechDesk::problem(item.status), item.problem);
        EXPECT_EQ(SpeechDesk::outcome(item.status), item.outcome);
    }
}

} // namespace
} // namespace ostrel
