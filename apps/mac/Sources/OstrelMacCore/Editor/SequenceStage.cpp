/*
 * Builds one program-wide stage picture from the pictures of single takes. Each take's placement
 * is first reduced to a small set of numbers, which then turn its spans and pins from take time
 * into fractions of the program. The joined lanes, bubbles, zooms and markers are gathered take by
 * take, and the clips laid over the takes are added last as a lane of their own. A sequence that
 * amounts to one whole take skips the join.
 */
#include "Editor/SequenceStage.hpp"

#include "Takes/StageWaveform.hpp"
#include "Takes/TakeNames.hpp"

#include <algorithm>

namespace ostrel {

bool EditorStage::keepsOwnMarkerIDs(const EditSequence& sequence, std::optional<std::uint64_t> programMs)
{
    if (sequence.takes.size() != 1)
        return false;
    const auto& take = sequence.takes.front();
    // A take without a source length counts as untrimmed. The program must also be exactly as long
    // as the take, since a longer one would need its fractions rescaled.
    return take.startMs == 0 && (!take.sourceMs || *take.sourceMs == take.durationMs)
        && programMs.value_or(sequence.durationMs()) == take.durationMs;
}

EditorStage::Picture EditorStage::withPlacedClips(const Picture& picture, const EditSequence& sequence,
    std::optional<std::uint64_t> programMs)
{
    Lane placed{"placed", "Placed", "overlay", false, {}};
    // At least 1 ms, so that an empty program still gives a length to take fractions of.
    const auto length = std::max<std::uint64_t>(programMs.value_or(sequence.durationMs()), 1);
    for (const auto& clip : sequence.compositor.clips) {
        if (clip.kind != "video")
            placed.clips.push_back(span(clip.id, clip.startMs, clip.endMs(), length, 0.02));
    }
    if (placed.clips.empty())
        return picture;
    auto result = picture;
    result.lanes.push_back(std::move(placed));
    return result;
}

namespace {

// One take's numbers in the join, all in 64-bit floating point.
struct TakeFrame {
    double start = 0;    // s: where the take starts in the program
    double placed = 0;   // d: its placed length
    double atLeastOne = 0; // a
    double source = 0;   // src
    // True whenever the source length differs from the placed one, longer or shorter. It decides
    // whether spans are read as fractions of the take or by their milliseconds.
    bool trimmed = false;
    double program = 1;  // T

    TakeFrame(const SequenceTake& take, std::uint64_t programMs)
        : start(static_cast<double>(take.startMs)), placed(static_cast<double>(take.durationMs)),
          atLeastOne(static_cast<double>(std::max<std::uint64_t>(take.durationMs, 1))),
          source(static_cast<double>(take.sourceMs.value_or(take.durationMs))),
          trimmed(take.sourceMs && *take.sourceMs != take.durationMs),
          program(static_cast<double>(std::max<std::uint64_t>(programMs, 1)))
    {
    }

    // The part of a span in take time, or none when trimming leaves nothing of it.
    [[nodiscard]] std::optional<std::pair<double, double>> range(const EditorStage::Span& span, double cap) const
    {
        // Untrimmed, the fractions simply scale and the cap plays no part. In a 4000 ms take, left
        // 0.25 and width 0.5 give 1000 to 3000.
        if (!trimmed)
            return std::pair{span.left * atLeastOne, span.left * atLeastOne + span.width * atLeastOne};
        // Trimmed, the span's fractions refer to the source length, so its milliseconds are used
        // instead and cut at the cap. With 4000 ms placed, a span of 3000 to 5000 keeps 3000 to
        // 4000, and one starting at 4500 is dropped. Ends given in reverse order are swapped.
        const auto low = static_cast<double>(std::min(span.startMs, span.endMs));
        const auto high = std::min(static_cast<double>(std::max(span.startMs, span.endMs)), cap);
        if (high <= low)
            return std::nullopt;
        return std::pair{low, high};
    }

    [[nodiscard]] EditorStage::Span placedSpan(const EditorStage::Span& span, std::pair<double, double> range, int index) const
    {
        // Only the position becomes program time; startMs and endMs stay as the take's picture had
        // them. A range of 1000 to 3000 in a take starting at 6000 of a 10000 ms program gives
        // left 0.7 and width 0.2.
        return {std::to_string(index) + "/" + span.id, (range.first + start) / program,
            std::max(range.second - range.first, 0.0) / program, span.startMs, span.endMs, index, {}};
    }
};

std::string takeTitle(const std::filesystem::path& url, const TimeZone& timeZone)
{
    if (auto label = TakeNames::label(url.string(), timeZone))
        return *label;
    return url.stem().string();
}

} // namespace

// Needs one picture per take in the same order, because pictures are indexed by take position
// without a check; sequencePicture compares the counts before calling.
static EditorStage::Picture joined(const EditSequence& sequence, const std::vector<EditorStage::Picture>& pictures,
    const TimeZone& timeZone, std::uint64_t programMs)
{
    EditorStage::Picture result;
    for (std::size_t position = 0; position < sequence.takes.size(); ++position) {
        const auto& take = sequence.takes[position];
        const auto& picture = pictures[position];
        const auto index = static_cast<int>(position);
        const TakeFrame frame(take, programMs);
        result.takes.push_back({index, frame.start / frame.program, frame.atLeastOne / frame.program, takeTitle(take.url, timeZone),
            take.missing});
        for (const auto& lane : picture.lanes) {
            std::vector<EditorStage::Span> spans;
            for (const auto& clip : lane.clips) {
                const auto range = frame.range(clip, frame.placed);
                if (!range)
                    continue;
                auto placed = frame.placedSpan(clip, *range, index);
                // Peaks are cut from the waveform in source time, so a trimmed clip must ask only
                // for the part that remains, or its peaks would be squeezed into the shorter span.
                const auto from = frame.trimmed ? static_cast<std::uint64_t>(range->first) : clip.startMs;
                const auto to = frame.trimmed ? static_cast<std::uint64_t>(range->second) : clip.endMs;
                if (lane.kind == "audio" && !picture.waveform.empty() && frame.source != 0 && from < to)
                    placed.peaks = EditorStage::clipPeaks(picture.waveform, static_cast<std::uint64_t>(frame.source), from, to);
                spans.push_back(std::move(placed));
            }
            // The first lane of a kind sets the id, title and hidden flag; later ones only add
            // their clips.
            const auto merged = std::find_if(result.lanes.begin(), result.lanes.end(), [&](const auto& each) { return each.kind == lane.kind; });
            if (merged != result.lanes.end())
                merged->clips.insert(merged->clips.end(), spans.begin(), spans.end());
            else
                result.lanes.push_back({lane.id, lane.title, lane.kind, lane.hidden, std::move(spans)});
        }
        for (const auto& bubble : picture.bubbles) {
            const auto range = frame.range(bubble, frame.atLeastOne);
            if (!range)
                continue;
            auto placed = frame.placedSpan(bubble, *range, index);
            if (const auto shape = picture.bubbleShapes.find(bubble.id); shape != picture.bubbleShapes.end())
                result.bubbleShapes[placed.id] = shape->second;
            else
                result.bubbleShapes.erase(placed.id);
            result.bubbles.push_back(std::move(placed));
        }
        for (const auto& zoom : picture.zooms) {
            if (const auto range = frame.range(zoom, frame.atLeastOne))
                result.zooms.push_back(frame.placedSpan(zoom, *range, index));
        }
        for (const auto& pin : picture.markers) {
            // A pin's fraction is of the source when trimmed. With 10000 ms of source and 4000
            // placed, 0.3 lands at 3000 and stays, while 0.4 lands at 4000, the excluded end, and
            // is dropped.
            const double time = frame.trimmed ? pin.left * std::max(frame.source, 1.0) : pin.left * frame.atLeastOne;
            if (frame.trimmed && !(time >= 0 && time < frame.atLeastOne))
                continue;
            result.markers.push_back({std::to_string(index) + "/" + pin.id, (time + frame.start) / frame.program, pin.kind,
                pin.zoomed, index});
        }
    }
    return result;
}

EditorStage::Picture EditorStage::sequencePicture(const EditSequence& sequence, const std::vector<Picture>& pictures,
    const TimeZone& timeZone, std::optional<std::uint64_t> programMs)
{
    if (keepsOwnMarkerIDs(sequence, programMs) && pictures.size() == 1)
        return withPlacedClips(pictures.front(), sequence);
    // The join runs only when the counts match, which keeps its indexing in range.
    if (!sequence.takes.empty() && pictures.size() == sequence.takes.size())
        return withPlacedClips(joined(sequence, pictures, timeZone, programMs.value_or(sequence.durationMs())), sequence, programMs);
    return withPlacedClips(pictures.empty() ? Picture::empty() : pictures.front(), sequence, programMs);
}

} // namespace ostrel
