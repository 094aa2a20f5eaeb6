/*
 * Groups transcript cues into caption lines, finds the line for a given time, replaces the words
 * of a range of cues, moves lines onto a cut and writes them as SubRip text. Both forms of lines()
 * share one grouping: the one for graphics first turns caption graphics into cues. srt() writes
 * the times it is given, so lines meant for a cut movie have to pass through onCut() first.
 */
#include "Takes/CaptionTrack.hpp"

#include "Support/Text.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

namespace ostrel {

// Spreading a span of up to 2^64 ms over the words multiplies past 64 bits.
__extension__ typedef unsigned __int128 WideUnsigned;

static constexpr auto largest = std::numeric_limits<std::uint64_t>::max();

static std::uint64_t saturatingAdd(std::uint64_t lhs, std::uint64_t rhs)
{
    // The room left is compared instead of the sum, since the sum itself could wrap round.
    return rhs > largest - lhs ? largest : lhs + rhs;
}

// The text without closing quotes, parentheses and spaces at either end.
static std::string_view withoutClosers(std::string_view text)
{
    // The curly quotes take three bytes each in UTF-8, so the closers are compared as strings and
    // not as single characters.
    static constexpr std::string_view closers[] = {"\"", "'", "\u201D", "\u2019", ")", " "};
    bool changed = true;
    // Passes repeat until one removes nothing, because closers can be nested in any order: for a
    // text ending in .") the first pass takes the parenthesis and the second the quote, which
    // leaves the full stop last.
    while (changed && !text.empty()) {
        changed = false;
        for (const auto closer : closers) {
            if (text.size() >= closer.size() && text.substr(0, closer.size()) == closer) {
                text.remove_prefix(closer.size());
                changed = true;
            }
            if (text.size() >= closer.size() && text.substr(text.size() - closer.size()) == closer) {
                text.remove_suffix(closer.size());
                changed = true;
            }
        }
    }
    return text;
}

static bool endsSentence(std::string_view text)
{
    const auto core = withoutClosers(text);
    return !core.empty() && (core.back() == '.' || core.back() == '?' || core.back() == '!');
}

static void linger(std::vector<CaptionLine>& lines)
{
    for (std::size_t index = 0; index < lines.size(); ++index) {
        auto& line = lines[index];
        auto end = saturatingAdd(line.endMs, CaptionTrack::lingerMs);
        if (index + 1 < lines.size()) {
            const auto nextStart = lines[index + 1].startMs;
            // A line is held longer only up to the start of the next one. Where it already runs
            // past that start, its end is left alone and not cut back.
            end = line.endMs > nextStart ? line.endMs : std::min(end, nextStart);
        }
        line.endMs = std::max(end, saturatingAdd(line.startMs, 1));
    }
}

std::vector<CaptionLine> CaptionTrack::lines(const std::vector<TranscriptCue>& cues)
{
    std::vector<CaptionLine> result;
    std::optional<CaptionLine> open;
    std::optional<std::uint64_t> latestEnd;
    for (std::size_t index = 0; index < cues.size(); ++index) {
        const auto& cue = cues[index];
        auto text = trimmed(cue.text);
        if (text.empty())
            continue;
        // A cue that ends before it starts is treated as having no length; linger() later gives
        // its line at least 1 ms.
        const auto end = std::max(cue.startMs, cue.endMs);
        // The position counts skipped blank cues too, so a line's first and last can be passed to
        // replacing() with the same list of cues.
        const int position = static_cast<int>(index);
        const CaptionLine fresh{cue.startMs, end, text, position, position};
        if (!open) {
            open = fresh;
        } else {
            const auto joined = open->text + " " + text;
            // The pause is measured from the latest end so far, not from the previous cue. After
            // cues at 0–5000 and 1000–2000, a cue at 5200 follows a gap of 200, not 3200.
            const auto gap = latestEnd && cue.startMs > *latestEnd ? cue.startMs - *latestEnd : 0;
            // The limits are tested on the line as it would be with this cue added, and the
            // sentence end on the line as it is. A single cue beyond the limits is not split; it
            // simply stands alone.
            const bool breaks = graphemeCount(joined) > maxCharacters
                || (end > open->startMs && end - open->startMs > maxMs) || gap >= pauseMs || endsSentence(open->text);
            if (breaks) {
                result.push_back(*open);
                open = fresh;
            } else {
                open->text = joined;
                open->endMs = std::max(open->endMs, end);
                open->last = position;
            }
        }
        latestEnd = latestEnd ? std::max(*latestEnd, end) : end;
    }
    if (open)
        result.push_back(*open);
    // Runs once the grouping is complete, because each line's end depends on where the next line
    // starts.
    linger(result);
    return result;
}

std::vector<CaptionLine> CaptionTrack::lines(const std::vector<TimelineGraphic>& graphics)
{
    std::vector<const TimelineGraphic*> captions;
    for (const auto& graphic : graphics) {
        if (graphic.kind == "caption")
            captions.push_back(&graphic);
    }
    // Captions with the same start are ordered by id, so the result does not hang on their order
    // in the document. The positions in the lines returned refer to this sorted list of captions,
    // not to the graphics passed in.
    std::stable_sort(captions.begin(), captions.end(), [](const auto* lhs, const auto* rhs) {
        if (lhs->startMs != rhs->startMs)
            return lhs->startMs < rhs->startMs;
        return lhs->id < rhs->id;
    });
    std::vector<TranscriptCue> cues;
    for (const auto* caption : captions) {
        // A caption without text becomes an empty cue: it shows nothing but still takes up a
        // position.
        const auto text = caption->bindings.find("text");
        cues.push_back({caption->startMs, saturatingAdd(caption->startMs, caption->durationMs),
            text == caption->bindings.end() ? std::string() : text->second});
    }
    return lines(cues);
}

std::optional<CaptionLine> CaptionTrack::line(std::uint64_t timeMs, const std::vector<CaptionLine>& lines)
{
    // Halving is right only when the lines are sorted and do not overlap. Otherwise the slower
    // search below runs from the back, and the last matching line in the list wins.
    bool ordered = true;
    for (std::size_t index = 1; index < lines.size() && ordered; ++index)
        ordered = lines[index].startMs >= lines[index - 1].startMs && lines[index].startMs >= lines[index - 1].endMs;
    if (ordered) {
        const auto after = std::upper_bound(lines.begin(), lines.end(), timeMs,
            [](std::uint64_t time, const CaptionLine& line) { return time < line.startMs; });
        if (after == lines.begin())
            return std::nullopt;
        const auto& candidate = *std::prev(after);
        if (candidate.startMs <= timeMs && timeMs < candidate.endMs)
            return candidate;
        return std::nullopt;
    }
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (it->startMs <= timeMs && timeMs < it->endMs)
            return *it;
    }
    return std::nullopt;
}

static std::vector<std::string> words(std::string_view text)
{
    std::vector<std::string> result;
    std::string current;
    std::size_t offset = 0;
    // Split at Unicode white space: a character is a separator when trimming removes all of it.
    while (offset < text.size()) {
        std::size_t length = 1;
        const auto lead = static_cast<unsigned char>(text[offset]);
        // The lead byte tells how many bytes the character has. A stray continuation byte counts
        // as one, and a character cut off by the end of the text is shortened to what is there.
        if (lead >= 0xF0)
            length = 4;
        else if (lead >= 0xE0)
            length = 3;
        else if (lead >= 0xC0)
            length = 2;
        length = std::min(length, text.size() - offset);
        const auto piece = text.substr(offset, length);
        if (trimmed(piece).empty()) {
            if (!current.empty())
                result.push_back(std::move(current));
            // A string that was moved from has an unspecified value, so it is cleared before the
            // next word is built.
            current.clear();
        } else {
            current += piece;
        }
        offset += length;
    }
    if (!current.empty())
        result.push_back(std::move(current));
    return result;
}

std::vector<TranscriptCue> CaptionTrack::replacing(const std::vector<TranscriptCue>& cues, int first, int last,
    std::string_view text)
{
    if (first < 0 || last < first || last >= static_cast<int>(cues.size()))
        return cues;
    const auto newWords = words(text);
    const auto count = static_cast<std::size_t>(last - first + 1);
    auto result = cues;
    // When there are as many words as cues, each cue keeps its own times and only its text
    // changes. Otherwise the range's whole span is shared out evenly.
    if (newWords.size() == count) {
        for (std::size_t index = 0; index < count; ++index)
            result[first + index].text = newWords[index];
        return result;
    }
    std::uint64_t lo = largest;
    std::uint64_t hi = 0;
    for (int index = first; index <= last; ++index) {
        lo = std::min(lo, cues[index].startMs);
        hi = std::max(hi, cues[index].endMs);
    }
    // If the cues end before they start, hi can be below lo, and the unsigned difference below
    // would be huge.
    hi = std::max(hi, lo);
    const auto n = std::max<std::uint64_t>(newWords.size(), 1);
    std::vector<TranscriptCue> replaced;
    for (std::size_t k = 0; k < newWords.size(); ++k) {
        const auto span = static_cast<WideUnsigned>(hi - lo);
        // Multiplying before dividing makes each word end exactly where the next begins and the
        // last end at hi. Three words over 1000–2000 get 1000–1333, 1333–1666 and 1666–2000.
        replaced.push_back({lo + static_cast<std::uint64_t>(span * k / n),
            lo + static_cast<std::uint64_t>(span * (k + 1) / n), newWords[k]});
    }
    // For a text without words nothing is put back, so the cues of the range are removed.
    result.erase(result.begin() + first, result.begin() + last + 1);
    result.insert(result.begin() + first, replaced.begin(), replaced.end());
    return result;
}

std::vector<CaptionLine> CaptionTrack::onCut(const std::vector<CaptionLine>& lines, const std::vector<TimelineClip>& clips)
{
    std::vector<CaptionLine> result;
    // The offset is the total length of the clips already placed. With clips 2000–5000 and
    // 8000–10000, a line at 4500–8500 gives two parts, 2500–3000 and 3000–3500, both with its full
    // text and its cue positions.
    std::uint64_t offset = 0;
    for (const auto& clip : clips) {
        if (clip.isEmpty())
            continue;
        for (const auto& line : lines) {
            if (!(clip.startMs < line.endMs && line.startMs < clip.endMs))
                continue;
            CaptionLine part = line;
            part.startMs = offset + std::max(line.startMs, clip.startMs) - clip.startMs;
            part.endMs = offset + std::min(line.endMs, clip.endMs) - clip.startMs;
            if (part.startMs < part.endMs)
                result.push_back(std::move(part));
        }
        offset += clip.endMs - clip.startMs;
    }
    return result;
}

static std::string srtTime(std::uint64_t ms)
{
    // 3723004 ms is written as 01:02:03,004. The hours are not wrapped and take more than two
    // digits from 100 on.
    return fmt::format("{:02}:{:02}:{:02},{:03}", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
}

// SubRip readers take "<word>" for markup and drop it, and they do not decode "&lt;". An empty SSA
// override straight after each "<" makes it plain text to them, and they drop the override itself, so
// the words read back as typed (from the file, and from the movie's track made of it).
static std::string srtText(std::string_view text)
{
    std::string written;
    // Going byte by byte is enough, since the byte for "<" does not occur inside a longer UTF-8
    // character.
    for (const char c : text) {
        written += c;
        if (c == '<')
            written += "{\\}";
    }
    return written;
}

std::string CaptionTrack::srt(const std::vector<CaptionLine>& lines)
{
    std::string text;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const auto& line = lines[index];
        // Entries are numbered from 1, and the empty line after the text closes each one.
        text += fmt::format(
            "{}\n{} --> {}\n{}\n\n", index + 1, srtTime(line.startMs), srtTime(line.endMs), srtText(line.text));
    }
    return text;
}

} // namespace ostrel
