/*
 * Compares the drawn text with the sentence word by word, split at any whitespace, so line breaks
 * in the drawing make no difference. The first mismatch that isn't a shortened file name ends the
 * comparison.
 */
#include "ShownSentence.hpp"

#include <sstream>
#include <vector>

namespace ostrel::testing {

namespace {

constexpr std::string_view ellipsis = "\u2026";

std::vector<std::string> words(const std::string& text)
{
    std::istringstream stream(text);
    std::vector<std::string> found;
    for (std::string word; stream >> word;)
        found.push_back(word);
    return found;
}

// `drawn` is `said`, a file name, shortened in its middle: a start and an end of it kept.
bool isShortenedName(const std::string& said, const std::string& drawn)
{
    const auto cut = drawn.find(ellipsis);
    if (said.find_first_of("/.") == std::string::npos || cut == std::string::npos || cut == 0)
        return false;
    const std::string start = drawn.substr(0, cut);
    const std::string end = drawn.substr(cut + ellipsis.size());
    // "recor…12.mp4" passes for "recordings/take-12.mp4": 5 and 6 bytes kept of 22. The strict
    // size test keeps start and end from overlapping in the name.
    return !end.empty() && said.size() > start.size() + end.size() && said.starts_with(start) && said.ends_with(end);
}

} // namespace

std::string unsaidWord(const std::string& shown, const std::string& sentence)
{
    const std::vector<std::string> said = words(sentence);
    const std::vector<std::string> drawn = words(shown);
    for (std::size_t i = 0; i < said.size(); ++i) {
        if (i >= drawn.size())
            return said[i];
        if (drawn[i] != said[i] && !isShortenedName(said[i], drawn[i]))
            return said[i] + " (drawn as " + drawn[i] + ")";
    }
    // Reached once the whole sentence matched, so drawn[said.size()] is the first surplus word.
    return drawn.size() > said.size() ? "more words than the sentence: " + drawn[said.size()] : std::string();
}

} // namespace ostrel::testing
