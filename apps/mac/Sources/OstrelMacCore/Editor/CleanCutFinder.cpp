/*
 * Finds stretches worth cutting in a transcript: long pauses, filler words and sentences begun
 * again. find() cleans and sorts the cues, runs the three searches clip by clip, merges candidates
 * that touch within a clip, and carves out time that applied cuts already cover. What is left gets
 * its kept ranges and a unique id. Times are unsigned milliseconds, so each subtraction is
 * preceded by a check that it cannot go below zero.
 */
#include "Editor/CleanCutFinder.hpp"

#include "Support/Text.hpp"

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>

namespace ostrel {

using Kind = CleanCutSpan::Kind;

// Entries are in the form folded() yields, lower case without punctuation; an entry in another
// form would not match.
const std::set<std::string>& CleanCut::fillers()
{
    static const std::set<std::string> words{"um", "umm", "uh", "uhh", "uhm", "er", "erm", "ah", "hmm", "mm", "mhm"};
    return words;
}

std::string CleanCut::normalized(std::string_view text)
{
    std::string kept;
    std::int32_t offset = 0;
    const auto length = static_cast<std::int32_t>(text.size());
    while (offset < length) {
        const auto start = offset;
        UChar32 scalar = 0;
        // U8_NEXT moves offset past the character and yields a negative value for ill-formed
        // bytes, which are dropped. Letters, marks and numbers stay, so "don't" becomes "dont" and
        // a text of punctuation alone becomes empty.
        U8_NEXT(text.data(), offset, length, scalar);
        if (scalar >= 0 && (U_GET_GC_MASK(scalar) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0)
            kept.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(offset - start)));
    }
    return kept;
}

static std::string folded(const std::string& text)
{
    return CleanCut::normalized(lowercased(text));
}

// Tells whether the cues carry a time for each single word, which the retake search needs to find
// where a phrase starts.
bool CleanCut::wordLevel(const std::vector<TranscriptCue>& cues)
{
    return !cues.empty() && std::all_of(cues.begin(), cues.end(), [](const auto& cue) { return wordCount(cue.text) == 1; });
}

// The parts of the span that the clips keep, each with its clip's id. Ends that merely touch yield
// nothing.
std::vector<TimelineClip> CleanCut::intersections(const CleanCutSpan& span, const std::vector<TimelineClip>& clips)
{
    std::vector<TimelineClip> pieces;
    for (const auto& clip : clips) {
        const auto start = std::max(span.startMs, clip.startMs);
        const auto end = std::min(span.endMs, clip.endMs);
        if (start < end)
            pieces.push_back({clip.id, start, end});
    }
    return pieces;
}

static CleanCutSpan candidate(Kind kind, std::uint64_t start, std::uint64_t end, std::string label)
{
    return {"", kind, start, end, std::move(label), CleanCutSpan::State::proposed, {}};
}

// Walks the clip with cursor at the end of the speech heard so far and tests each gap before a
// word, then the one up to the clip's end. Without audio levels the transcript's gaps are trusted
// alone.
static void findSilences(const std::vector<TranscriptCue>& words, const TimelineClip& clip,
    const std::optional<AudioLevels>& levels, const CleanCutOptions& options, std::vector<CleanCutSpan>& found)
{
    auto cursor = clip.startMs;
    auto gapUntil = [&](std::uint64_t p) {
        if (p <= cursor)
            return;
        const auto gap = p - cursor;
        const bool quiet = !levels || levels->isQuiet(cursor, p);
        // Halving the gap guarantees that a stretch remains after padding both sides. A gap of
        // 2000–3000 with a padding of 100 gives the cut 2100–2900, while the label states the full
        // 1.0 s.
        if (gap > options.minSilenceMs && gap / 2 > options.padMs && quiet)
            found.push_back(candidate(Kind::silence, cursor + options.padMs, p - options.padMs,
                fmt::format("Silence {:.1f} s", static_cast<double>(gap) / 1000.0)));
    };
    for (const auto& word : words) {
        gapUntil(std::min(word.startMs, clip.endMs));
        // The max() keeps cursor from moving back when cues overlap or one lies inside another.
        cursor = std::max(cursor, std::min(word.endMs, clip.endMs));
    }
    gapUntil(clip.endMs);
}

static void findFillers(const std::vector<TranscriptCue>& words, const TimelineClip& clip, std::vector<CleanCutSpan>& found)
{
    for (std::size_t k = 0; k < words.size(); ++k) {
        const auto& word = words[k];
        const auto normal = folded(word.text);
        if (!CleanCut::fillers().contains(normal))
            continue;
        // The cut may reach a margin beyond the filler on both sides, but not into the
        // neighbouring words or out of the clip.
        auto start = std::max(clip.startMs, k == 0 ? clip.startMs : words[k - 1].endMs);
        // Near the start of the take the subtraction would wrap around, so the bound above stands
        // alone.
        if (word.startMs > CleanCut::fillerMarginMs)
            start = std::max(start, word.startMs - CleanCut::fillerMarginMs);
        const auto next = k + 1 < words.size() ? words[k + 1].startMs : clip.endMs;
        const auto end = std::min({word.endMs + CleanCut::fillerMarginMs, next, clip.endMs});
        // Overlapping neighbours can leave no room at all, and the filler is then not proposed.
        if (start < end)
            found.push_back(candidate(Kind::filler, start, end, "\u201c" + normal + "\u201d"));
    }
}

// Groups words into runs without a long pause; a gap of exactly phrasePauseMs already starts a new
// run. The pointers refer into words, which must outlive the result. No run is empty, so callers
// may use front() and back().
static std::vector<std::vector<const TranscriptCue*>> phrases(const std::vector<TranscriptCue>& words)
{
    std::vector<std::vector<const TranscriptCue*>> result;
    for (const auto& word : words) {
        if (!result.empty()) {
            const auto& last = *result.back().back();
            if (word.startMs < last.endMs + CleanCut::phrasePauseMs) {
                result.back().push_back(&word);
                continue;
            }
        }
        result.push_back({&word});
    }
    return result;
}

// Compares each phrase with the one right after it and proposes the earlier one when both open
// with the same three or more words. The later attempt is the one kept.
static void findRetakes(const std::vector<TranscriptCue>& words, const TimelineClip& clip, const CleanCutOptions& options,
    std::vector<CleanCutSpan>& found)
{
    const auto list = phrases(words);
    for (std::size_t index = 0; index + 1 < list.size(); ++index) {
        const auto& attempt = list[index];
        const auto& repeat = list[index + 1];
        const auto attemptStart = attempt.front()->startMs;
        const auto repeatStart = repeat.front()->startMs;
        // The last test protects the subtraction of padMs below, and the one before it does the
        // same for the distance between the starts.
        if (attempt.size() < 3 || attempt.size() > 12 || repeat.size() < 3 || repeatStart < attemptStart ||
            repeatStart - attemptStart > CleanCut::attemptDistanceMs || repeatStart <= options.padMs)
            continue;
        std::size_t matched = 0;
        for (; matched < std::min(attempt.size(), repeat.size()); ++matched) {
            const auto word = folded(attempt[matched]->text);
            // Two cues of pure punctuation both fold to nothing and must not count as a match.
            if (word.empty() || word != folded(repeat[matched]->text))
                break;
        }
        if (matched < 3)
            continue;
        const auto start = std::max(attemptStart, clip.startMs);
        // The cut runs up to just before the repeat and so takes the pause between the attempts
        // with it. With starts at 1000 and 4000 and a padding of 100 it is 1000–3900.
        const auto end = std::min(clip.endMs, repeatStart - options.padMs);
        if (start >= end)
            continue;
        std::string quoted;
        for (std::size_t k = 0; k < std::min<std::size_t>(attempt.size(), 6); ++k)
            quoted += (k == 0 ? "" : " ") + attempt[k]->text;
        found.push_back(candidate(Kind::retake, start, end, "Retake: \u201c" + quoted + "\u2026\u201d"));
    }
}

// Whether one clip holds both spans. Without this test, candidates meeting at a clip border would
// merge into a span across two clips.
static bool sameClip(const std::vector<TimelineClip>& clips, const CleanCutSpan& last, const CleanCutSpan& next)
{
    const auto end = std::max(last.endMs, next.endMs);
    return std::any_of(clips.begin(), clips.end(), [&](const auto& clip) { return clip.startMs <= last.startMs && clip.endMs >= end; });
}

static std::vector<CleanCutSpan> mergedCandidates(std::vector<CleanCutSpan> candidates, const std::vector<TimelineClip>& clips)
{
    // Merging looks only at the last merged span, which works because the candidates are in order
    // of start.
    std::stable_sort(candidates.begin(), candidates.end(), [](const auto& lhs, const auto& rhs) {
        return lhs.startMs != rhs.startMs ? lhs.startMs < rhs.startMs : lhs.endMs < rhs.endMs;
    });
    std::vector<CleanCutSpan> merged;
    for (auto& next : candidates) {
        if (merged.empty() || next.startMs > merged.back().endMs || !sameClip(clips, merged.back(), next)) {
            merged.push_back(std::move(next));
            continue;
        }
        auto& last = merged.back();
        last.endMs = std::max(last.endMs, next.endMs);
        const bool pauseAndFiller = (last.kind == Kind::silence && next.kind == Kind::filler) ||
            (last.kind == Kind::filler && next.kind == Kind::silence);
        // A pause next to a filler counts as a filler: silence 1000–2000 and “um” 1900–2300 become
        // one filler 1000–2300 labelled “um” + pause. Other mixes keep the first kind and join the
        // labels.
        if (pauseAndFiller) {
            last.label = (last.kind == Kind::filler ? last.label : next.label) + " + pause";
            last.kind = Kind::filler;
        } else if (last.label != next.label) {
            last.label += " + " + next.label;
        }
    }
    return merged;
}

// The parts of the span that no applied span of history covers.
static std::vector<CleanCutSpan> carved(const CleanCutSpan& span, const std::vector<CleanCutSpan>& history)
{
    std::vector<CleanCutSpan> pieces{span};
    // Each applied span cuts the pieces the earlier ones left. Carving 2000–3000 out of 1000–5000
    // gives 1000–2000 and 3000–5000, both with the original kind and label.
    for (const auto& applied : history) {
        if (applied.state != CleanCutSpan::State::applied)
            continue;
        std::vector<CleanCutSpan> kept;
        for (const auto& piece : pieces) {
            if (!(applied.startMs < piece.endMs && piece.startMs < applied.endMs)) {
                kept.push_back(piece);
                continue;
            }
            if (piece.startMs < applied.startMs) {
                auto left = piece;
                left.endMs = applied.startMs;
                kept.push_back(std::move(left));
            }
            if (piece.endMs > applied.endMs) {
                auto right = piece;
                right.startMs = applied.endMs;
                kept.push_back(std::move(right));
            }
        }
        pieces = std::move(kept);
    }
    return pieces;
}

static std::string_view kindWord(Kind kind)
{
    switch (kind) {
    case Kind::silence:
        return "silence";
    case Kind::filler:
        return "filler";
    case Kind::retake:
        return "retake";
    }
    return "silence";
}

// The order of steps matters: merging comes before carving, so a merge cannot bridge time that is
// already cut, and the length test comes last, so it sees the final pieces.
std::vector<CleanCutSpan> CleanCut::find(const std::vector<TranscriptCue>& cues, const std::vector<TimelineClip>& clips,
    const std::optional<AudioLevels>& levels, const CleanCutOptions& options, const std::vector<CleanCutSpan>& history)
{
    std::vector<TranscriptCue> words;
    std::copy_if(cues.begin(), cues.end(), std::back_inserter(words),
        [](const auto& cue) { return cue.startMs < cue.endMs && !isBlank(cue.text); });
    if (words.empty())
        return {};
    std::stable_sort(words.begin(), words.end(), [](const auto& lhs, const auto& rhs) { return lhs.startMs < rhs.startMs; });
    // Checks the cues as given, before the filter, so a blank or empty-length cue still counts in
    // the decision.
    const bool searchRetakes = options.retakes && wordLevel(cues);

    std::vector<CleanCutSpan> candidates;
    for (const auto& clip : clips) {
        if (clip.isEmpty())
            continue;
        std::vector<TranscriptCue> inside;
        // A word that straddles a clip's edge is included, so the searches clamp to the clip
        // themselves.
        std::copy_if(words.begin(), words.end(), std::back_inserter(inside),
            [&](const auto& word) { return word.endMs > clip.startMs && word.startMs < clip.endMs; });
        if (options.silence)
            findSilences(inside, clip, levels, options, candidates);
        if (options.fillers)
            findFillers(inside, clip, candidates);
        if (searchRetakes)
            findRetakes(inside, clip, options, candidates);
    }

    std::set<std::string> used;
    for (const auto& span : history)
        used.insert(span.id);
    std::vector<CleanCutSpan> result;
    for (const auto& span : mergedCandidates(std::move(candidates), clips)) {
        for (auto piece : carved(span, history)) {
            // Carving can leave slivers; those under shortestMs are not offered.
            if (piece.endMs < piece.startMs + shortestMs)
                continue;
            // apply compares these ranges with the clips later to tell whether the proposal still
            // fits.
            piece.ranges = intersections(piece, clips);
            const auto base = fmt::format("clean-{}-{}-{}", kindWord(piece.kind), piece.startMs, piece.endMs);
            auto id = base;
            // History ids are taken as well: if a restored clean-silence-2100-2900 is found again,
            // the new proposal ends in -2, so a request by id stays unambiguous.
            for (int suffix = 2; used.contains(id); ++suffix)
                id = base + "-" + std::to_string(suffix);
            used.insert(id);
            piece.id = std::move(id);
            piece.state = CleanCutSpan::State::proposed;
            result.push_back(std::move(piece));
        }
    }
    return result;
}

} // namespace ostrel
