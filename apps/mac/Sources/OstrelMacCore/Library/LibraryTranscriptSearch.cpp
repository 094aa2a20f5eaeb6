/*
 * Walks the catalog's captions down to one take's cues and joins their texts.
 */
#include "Library/LibraryTranscriptSearch.hpp"

#include "Support/JSONFile.hpp"

#include <nlohmann/json.hpp>

namespace ostrel {

std::string LibraryTranscriptSearch::catalogWords(const nlohmann::json& catalog, std::string_view path)
{
    const auto* captions = member(catalog, "captions");
    const auto* entry = captions ? member(*captions, path) : nullptr;
    const auto* status = entry ? member(*entry, "status") : nullptr;
    const auto* cues = status && status->is_object() ? member(*status, "cues") : nullptr;
    if (!cues || !cues->is_array())
        return {};
    std::string words;
    // Tracks the first text added rather than testing for empty words, so the texts "" and "hi"
    // join as " hi". A skipped cue leaves the flag alone and adds no space.
    bool first = true;
    for (const auto& cue : *cues) {
        const auto* text = member(cue, "text");
        if (!text || !text->is_string())
            continue;
        if (!first)
            words += ' ';
        words += text->get<std::string>();
        first = false;
    }
    return words;
}

} // namespace ostrel
