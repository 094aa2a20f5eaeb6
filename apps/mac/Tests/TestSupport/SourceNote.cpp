/*
 * Splits a note in two passes: withoutHeld() first cuts out the held sentences and keeps their
 * seconds, then splitSourceNote() walks what remains from one tail to the next. Sentences with a
 * known reason go to `behind`; the others stay in `rest` in their order.
 */
#include "SourceNote.hpp"

#include <array>
#include <string_view>

namespace ostrel::testing {

namespace {

constexpr std::string_view tail = ". Other sources continue.";
constexpr std::string_view heldMarker = ": its encoder fell behind, so its file holds a picture longer in places (";
constexpr std::string_view heldTail = " s in all).";
constexpr std::array<std::string_view, 2> behindReasons {"queued", "backpressure"};

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Takes each held sentence out of `note` into `held`.
std::string withoutHeld(std::string note, std::map<std::string, double>& held)
{
    for (auto marker = note.find(heldMarker); marker != std::string::npos; marker = note.find(heldMarker)) {
        // The label starts after the previous sentence's ". ", or at the start of the note.
        // "Screen" followed by the marker, "0.9" and the end text becomes held["Screen"] = 0.9; a
        // repeated label keeps its last figure.
        const auto stop = note.rfind(". ", marker);
        const std::size_t start = stop == std::string::npos ? 0 : stop + 2;
        const std::size_t number = marker + heldMarker.size();
        const auto end = note.find(heldTail, number);
        // Without its end the sentence stays in the note, and the search must stop or it would
        // find the same marker forever.
        if (end == std::string::npos)
            break;
        held[note.substr(start, marker - start)] = std::stod(note.substr(number, end - number));
        std::size_t after = end + heldTail.size();
        // Takes one following space along, so the sentences on either side stay a single space
        // apart.
        if (after < note.size() && note[after] == ' ')
            ++after;
        note.erase(start, after - start);
    }
    return trimmed(note);
}

} // namespace

SourceNote splitSourceNote(const std::string& whole)
{
    // The failure sentences come after the sources' own notes, each "<label>: <failure>" and the
    // tail; a sentence starts after the last ". " before its tail.
    SourceNote split;
    const std::string note = withoutHeld(whole, split.held);
    std::size_t from = 0;
    for (auto end = note.find(tail); end != std::string::npos; end = note.find(tail, from)) {
        const std::string chunk = note.substr(from, end - from);
        const auto stop = chunk.rfind(". ");
        const std::size_t start = stop == std::string::npos ? 0 : stop + 2;
        const std::string sentence = trimmed(chunk.substr(start));
        // The last ": " counts, so a label may hold one itself. The reason must match in full:
        // "Camera: queued" is taken out, "Camera: queued twice" is not.
        const auto colon = sentence.rfind(": ");
        const std::string_view reason = colon == std::string::npos ? std::string_view {} : std::string_view(sentence).substr(colon + 2);
        bool behind = false;
        for (const std::string_view known : behindReasons)
            behind = behind || reason == known;
        if (behind) {
            split.behind.push_back(sentence);
            // Keeps the text before the sentence, which may name another fault; the sentence and
            // its tail are dropped.
            split.rest.append(chunk, 0, start);
        } else {
            split.rest.append(chunk).append(tail);
        }
        from = end + tail.size();
    }
    split.rest = trimmed(split.rest + note.substr(from));
    return split;
}

} // namespace ostrel::testing
