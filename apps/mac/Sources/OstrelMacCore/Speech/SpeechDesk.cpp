#include "Speech/SpeechDesk.hpp"

#include "Support/Text.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace ostrel {

SpeechDesk::Problem SpeechDesk::problem(const TranscriptStatus& status)
{
    if (status.state == "ready" && !status.cues.empty())
        return Problem::none;
    if (status.reason == modelMissingReason)
        return Problem::model;
    if (status.reason == helperMissing)
        return Problem::helper;
    return Problem::other;
}

// Pieces between white-space characters, line breaks included.
static std::size_t words(std::string_view text)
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

std::string SpeechDesk::outcome(const TranscriptStatus& status)
{
    switch (problem(status)) {
    case Problem::none: {
        std::size_t count = 0;
        for (const auto& cue : status.cues)
            count += words(cue.text);
        return count == 1 ? "Transcribed 1 word." : "Transcribed " + std::to_string(count) + " words.";
    }
    case Problem::model:
        return std::string(modelMissingReason) + ". " + std::string(modelHint);
    case Problem::helper:
        return std::string(helperMissing);
    case Problem::other:
        break;
    }
    const auto reason = trimmed(status.reason);
    return reason.empty() ? "Transcription stopped without words." : "Transcription stopped: " + reason;
}

} // namespace ostrel
