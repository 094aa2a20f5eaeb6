#include "Speech/SpeechDesk.hpp"

#include "Speech/ParakeetModel.hpp"
#include "Support/Text.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace ostrel {

// The pieces of `text` between white-space characters (line breaks included), empty ones not counted.
static std::size_t wordCount(std::string_view text)
{
    std::size_t count = 0;
    bool inWord = false;
    std::int32_t offset = 0;
    const auto length = static_cast<std::int32_t>(text.size());
    while (offset < length) {
        UChar32 scalar = 0;
        U8_NEXT(text.data(), offset, length, scalar);
        const bool space = scalar >= 0 && u_isUWhiteSpace(scalar);
        if (!space && !inWord)
            ++count;
        inWord = !space;
    }
    return count;
}

SpeechDesk::Problem SpeechDesk::problem(const TranscriptStatus& status)
{
    if (status.state == "ready" && !status.cues.empty())
        return Problem::none;
    if (status.reason == ParakeetModel::missingMessage)
        return Problem::model;
    if (status.reason == helperMissing)
        return Problem::helper;
    return Problem::other;
}

std::string SpeechDesk::outcome(const TranscriptStatus& status)
{
    switch (problem(status)) {
    case Problem::none: {
        std::size_t words = 0;
        for (const TranscriptCue& cue : status.cues)
            words += wordCount(cue.text);
        return words == 1 ? "Transcribed 1 word." : "Transcribed " + std::to_string(words) + " words.";
    }
    case Problem::model:
        return std::string(ParakeetModel::missingMessage) + ". " + std::string(modelHint);
    case Problem::helper:
        return std::string(helperMissing);
    case Problem::other:
        break;
    }
    const std::string reason = trimmed(status.reason);
    return reason.empty() ? "Transcription stopped without words." : "Transcription stopped: " + reason;
}

} // namespace ostrel
