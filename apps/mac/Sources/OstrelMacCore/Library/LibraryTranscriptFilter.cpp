/*
 * Joins a transcript's cues into one text and matches a take's title and transcript against a
 * query, ignoring letter case.
 */
#include "Library/LibraryTranscriptFilter.hpp"

#include "Support/Text.hpp"

namespace ostrel {

std::string LibraryTranscriptSearch::words(const std::vector<TranscriptCue>& cues)
{
    std::string joined;
    for (const auto& cue : cues) {
        // Compares addresses, not texts, so a later cue that repeats the first one's words still
        // gets its space.
        if (&cue != &cues.front())
            joined.push_back(' ');
        joined += cue.text;
    }
    return joined;
}

bool LibraryTranscriptSearch::shows(std::string_view title, std::string_view transcript, std::string_view query)
{
    const std::string wanted = lowercased(trimmed(query));
    if (wanted.empty())
        return true;
    const std::string haystack = lowercased(std::string(title) + " " + std::string(transcript));
    return haystack.find(wanted) != std::string::npos;
}

} // namespace ostrel
