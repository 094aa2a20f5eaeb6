/*
 * Converts a timeline document to and from JSON and keeps its manual cut points consistent with
 * its clips and applied clean cuts. Parsing reads the values one after another and hands them to
 * the builder, which derives boundary fields that were not given and then prunes them. Deriving
 * and pruning share the same idea of a joint: one clip ending exactly where the next in the list
 * begins. Pruning can be run again on its own after the clips or cuts have changed.
 */
#include "Takes/TimelineDocument.hpp"

#include "Takes/SideFileDetail.hpp"

#include <algorithm>

namespace ostrel {

using Boundaries = TimelineDocument::Boundaries;

// Braced initialisation evaluates its elements from left to right, so the members are read in the
// order id, label, kind, path. Any string is taken as a kind; it is not checked against a list.
TimelineTrack TimelineTrack::parse(const nlohmann::json& value)
{
    detail::requireObject(value);
    return {detail::requiredString(member(value, "id")), detail::requiredString(member(value, "label")),
        detail::requiredString(member(value, "kind")), detail::requiredString(member(value, "path"))};
}

TimelineGraphic TimelineGraphic::parse(const nlohmann::json& value)
{
    detail::requireObject(value);
    TimelineGraphic graphic;
    graphic.id = detail::requiredString(member(value, "id"));
    graphic.kind = detail::requiredString(member(value, "kind"));
    graphic.startMs = detail::requiredInteger(member(value, "start_ms"));
    graphic.durationMs = detail::requiredInteger(member(value, "duration_ms"));
    // The bindings object must be present even when it has no entries: an empty object is
    // accepted, a missing one is refused.
    const auto* bindings = member(value, "bindings");
    if (!bindings || !bindings->is_object())
        throw EditorError::damaged();
    // Values are not converted to text, so each binding has to be a JSON string already.
    for (const auto& [key, text] : bindings->items())
        graphic.bindings[key] = detail::requiredString(&text);
    return graphic;
}

// The time is not compared with the take's duration here, nor is the layout name checked against
// known ones.
LayoutChange LayoutChange::parse(const nlohmann::json& value)
{
    detail::requireObject(value);
    return {detail::requiredInteger(member(value, "at_ms")), detail::requiredString(member(value, "layout"))};
}

// The pointers refer into the vector passed in, so they hold only while that vector lives and is
// not resized.
static std::vector<const CleanCutSpan*> appliedSpans(const std::vector<CleanCutSpan>& spans)
{
    std::vector<const CleanCutSpan*> applied;
    for (const auto& span : spans) {
        if (span.state == CleanCutSpan::State::applied)
            applied.push_back(&span);
    }
    return applied;
}

// Ends of clips that a next, non-empty clip continues without a gap, in list order.
static Boundaries internalJoints(const std::vector<TimelineClip>& clips)
{
    Boundaries joints;
    // Writing index + 1 < size rather than index < size - 1 matters for an empty list, where the
    // unsigned subtraction would wrap round.
    for (std::size_t index = 0; index + 1 < clips.size(); ++index) {
        const auto& clip = clips[index];
        const auto& next = clips[index + 1];
        // Only list neighbours are compared, so 0–1000 followed by 1000–4000 gives the joint 1000,
        // while the same two clips in the opposite order give none.
        if (!clip.isEmpty() && !next.isEmpty() && clip.endMs == next.startMs)
            joints.insert(clip.endMs);
    }
    return joints;
}

// The joints the clips would show if every applied span were put back, minus the spans' own edges:
// what a document written before manual boundaries were stored must have split by hand.
static Boundaries migratedBoundaries(const std::vector<TimelineClip>& clips, const std::vector<CleanCutSpan>& cuts)
{
    const auto applied = appliedSpans(cuts);
    Boundaries edges;
    // Works on a copy, because the removed ranges are merged in only to find the joints. With
    // clips 0–2000, 3000–5000 and 5000–8000 and an applied span 2000–3000 holding that one range,
    // the joints are 2000, 3000 and 5000; the span's edges drop out and 5000 remains.
    auto pieces = clips;
    for (const auto* span : applied) {
        edges.insert(span->startMs);
        edges.insert(span->endMs);
        pieces.insert(pieces.end(), span->ranges.begin(), span->ranges.end());
    }
    // internalJoints() compares list neighbours, so the ranges appended at the end must first be
    // sorted in among the clips.
    std::stable_sort(pieces.begin(), pieces.end(), [](const auto& lhs, const auto& rhs) { return lhs.startMs < rhs.startMs; });
    Boundaries result;
    for (const auto joint : internalJoints(pieces)) {
        if (!edges.contains(joint))
            result.insert(joint);
    }
    return result;
}

TimelineDocument TimelineDocument::make(std::vector<TimelineTrack> tracks, std::vector<TimelineGraphic> graphics,
    std::uint64_t durationMs, TranscriptStatus transcript, std::uint64_t trimStartMs, std::uint64_t trimEndMs,
    std::vector<TimelineClip> clips, std::string layout, std::vector<LayoutChange> layoutChanges,
    std::vector<ClickEvent> events, std::vector<BubbleSegment> bubbles, std::vector<CleanCutSpan> cleanCuts,
    std::map<std::string, std::string> cleanCutClipOrigins, std::optional<Boundaries> manualBoundaries,
    std::optional<std::map<std::string, Boundaries>> cleanCutManualBoundaries)
{
    TimelineDocument document;
    document.tracks = std::move(tracks);
    document.graphics = std::move(graphics);
    document.durationMs = durationMs;
    document.transcript = std::move(transcript);
    document.trimStartMs = trimStartMs;
    document.trimEndMs = trimEndMs;
    document.clips = std::move(clips);
    document.layout = std::move(layout);
    document.layoutChanges = std::move(layoutChanges);
    document.events = std::move(events);
    document.bubbles = std::move(bubbles);
    document.cleanCuts = std::move(cleanCuts);
    document.cleanCutClipOrigins = std::move(cleanCutClipOrigins);
    // An empty set that was given counts as given and stays empty; only a missing one is derived.
    // The derivation reads document.clips and document.cleanCuts, since the parameters have
    // already been moved from.
    document.manualBoundaries = manualBoundaries ? std::move(*manualBoundaries)
                                                 : migratedBoundaries(document.clips, document.cleanCuts);
    if (cleanCutManualBoundaries) {
        document.cleanCutManualBoundaries = std::move(*cleanCutManualBoundaries);
    } else {
        // When the manual boundaries were given but the per-span ones were not, a derived time is
        // kept for a span only if the given set holds it too. Each applied span gets an entry,
        // even an empty one.
        const auto migrated = migratedBoundaries(document.clips, document.cleanCuts);
        for (const auto* span : appliedSpans(document.cleanCuts)) {
            Boundaries kept;
            for (const auto time : migrated) {
                if (document.manualBoundaries.contains(time) && span->startMs <= time && time <= span->endMs)
                    kept.insert(time);
            }
            document.cleanCutManualBoundaries[span->id] = std::move(kept);
        }
    }
    // Pruning comes last because it reads the clips, the cuts and both boundary fields.
    document.pruneManualBoundaries();
    return document;
}

// Works in two passes: first it filters the times kept for each applied span, then it keeps the
// manual boundaries that are a present joint or one of those times. With manual boundaries 1000,
// 2500 and 7000, a joint at 1000 and 2500 kept by a span, 7000 is dropped.
void TimelineDocument::pruneManualBoundaries()
{
    const auto applied = appliedSpans(cleanCuts);
    auto pieces = clips;
    for (const auto* span : applied) {
        // A span without ranges of its own stands in with its whole extent, so times inside it can
        // still count as covered.
        if (span->ranges.empty())
            pieces.push_back({"", span->startMs, span->endMs});
        else
            pieces.insert(pieces.end(), span->ranges.begin(), span->ranges.end());
    }
    const auto cover = CleanCut::coverage(pieces);
    // A time equal to either end of a covered pair fails, since a cut point needs material on both
    // sides.
    auto strictlyCovered = [&](std::uint64_t time) {
        return std::any_of(cover.begin(), cover.end(), [&](const auto& pair) { return pair.first < time && time < pair.second; });
    };
    Boundaries kept;
    if (!cleanCutManualBoundaries.empty()) {
        for (const auto* span : applied) {
            const auto entry = cleanCutManualBoundaries.find(span->id);
            // An applied span without an entry is skipped, not given one. Entries whose span is
            // not applied are never visited, so they stay as they are and protect no boundary.
            if (entry == cleanCutManualBoundaries.end())
                continue;
            Boundaries filtered;
            for (const auto time : entry->second) {
                if (span->startMs <= time && time <= span->endMs && strictlyCovered(time))
                    filtered.insert(time);
            }
            entry->second = filtered;
            kept.insert(filtered.begin(), filtered.end());
        }
    }
    auto allowed = internalJoints(clips);
    allowed.insert(kept.begin(), kept.end());
    Boundaries pruned;
    // Iterating over the existing manual boundaries, not over the allowed times, is what keeps an
    // ordinary joint from turning into a manual one.
    for (const auto time : manualBoundaries) {
        if (allowed.contains(time))
            pruned.insert(time);
    }
    manualBoundaries = std::move(pruned);
}

// A single clip has no neighbour to join and there are no clean cuts, so leaving out both boundary
// arguments makes the derived sets empty.
TimelineDocument TimelineDocument::quick(const std::string& path, std::uint64_t durationMs, const TranscriptStatus& transcript)
{
    return make({{"quick", "Quick", "video", path}}, {}, durationMs, transcript, 0, durationMs,
        {TimelineClip::full(durationMs)}, "pip", {}, {}, {}, {}, {});
}

// The set is already sorted and free of duplicates, so the times are written in ascending order.
static nlohmann::json boundaryList(const Boundaries& boundaries)
{
    return nlohmann::json(std::vector<std::uint64_t>(boundaries.begin(), boundaries.end()));
}

nlohmann::json TimelineDocument::json() const
{
    // Each list starts as an explicit array because a default-constructed json value is null: a
    // document without tracks must write an empty array, which requiredArray() accepts, and not
    // null, which it refuses.
    auto trackList = nlohmann::json::array();
    for (const auto& track : tracks)
        trackList.push_back({{"id", track.id}, {"label", track.label}, {"kind", track.kind}, {"path", track.path}});
    auto graphicList = nlohmann::json::array();
    for (const auto& graphic : graphics)
        graphicList.push_back({{"id", graphic.id}, {"kind", graphic.kind}, {"start_ms", graphic.startMs},
            {"duration_ms", graphic.durationMs}, {"bindings", graphic.bindings}});
    auto clipList = nlohmann::json::array();
    for (const auto& clip : clips)
        clipList.push_back(clip.json());
    auto changeList = nlohmann::json::array();
    for (const auto& change : layoutChanges)
        changeList.push_back({{"at_ms", change.atMs}, {"layout", change.layout}});
    auto eventList = nlohmann::json::array();
    for (const auto& event : events)
        eventList.push_back(event.json());
    auto bubbleList = nlohmann::json::array();
    for (const auto& bubble : bubbles)
        bubbleList.push_back(bubble.json());
    auto cutList = nlohmann::json::array();
    for (const auto& cut : cleanCuts)
        cutList.push_back(cut.json());
    // Starts as an object for the same reason: parse() ignores a value here that is not an object
    // and would derive the per-span boundaries instead of reading back an empty map.
    auto spanBoundaries = nlohmann::json::object();
    for (const auto& [id, boundaries] : cleanCutManualBoundaries)
        spanBoundaries[id] = boundaryList(boundaries);
    return {{"tracks", std::move(trackList)}, {"graphics", std::move(graphicList)}, {"duration_ms", durationMs},
        {"transcript", transcript.json()}, {"trim_start_ms", trimStartMs}, {"trim_end_ms", trimEndMs},
        {"clips", std::move(clipList)}, {"layout", layout}, {"layout_changes", std::move(changeList)},
        {"events", std::move(eventList)}, {"bubbles", std::move(bubbleList)}, {"cleanCuts", std::move(cutList)},
        {"cleanCutClipOrigins", cleanCutClipOrigins}, {"manualBoundaries", boundaryList(manualBoundaries)},
        {"cleanCutManualBoundaries", std::move(spanBoundaries)}};
}

// Only presence and type are checked, so an empty array passes. The elements are copied out,
// leaving the source value unchanged.
static std::vector<nlohmann::json> requiredArray(const nlohmann::json* value)
{
    if (!value || !value->is_array())
        throw EditorError::damaged();
    return std::vector<nlohmann::json>(value->begin(), value->end());
}

// Zero replaces only an absent value; one that is present must still pass requiredInteger().
static std::uint64_t integerOrZero(const nlohmann::json* value)
{
    return value ? detail::requiredInteger(value) : 0;
}

// An array of whole numbers; none when it is anything else or holds anything else.
static std::optional<Boundaries> boundarySet(const nlohmann::json* value)
{
    if (!value || !value->is_array())
        return std::nullopt;
    Boundaries boundaries;
    for (const auto& element : *value) {
        const auto number = integerNumber(&element);
        // One bad element discards the whole set, so make() derives the boundaries afresh and
        // never works from a partial list.
        if (!number)
            return std::nullopt;
        boundaries.insert(*number);
    }
    return boundaries;
}

// Records keep the order of the array, and an exception from one element abandons the whole list.
template<typename Record>
static std::vector<Record> parsedList(const std::vector<nlohmann::json>& values)
{
    std::vector<Record> records;
    records.reserve(values.size());
    for (const auto& value : values)
        records.push_back(Record::parse(value));
    return records;
}

// Damage is treated in two ways. The main fields are read strictly and can throw, while clip
// origins and the two boundary fields fall back when malformed: origins to an empty map,
// boundaries to what make() derives.
TimelineDocument TimelineDocument::parse(const nlohmann::json& value)
{
    detail::requireObject(value);
    auto tracks = parsedList<TimelineTrack>(requiredArray(member(value, "tracks")));
    auto graphics = parsedList<TimelineGraphic>(requiredArray(member(value, "graphics")));
    const auto durationMs = detail::requiredInteger(member(value, "duration_ms"));
    auto transcript = TranscriptStatus::parse(member(value, "transcript"));
    const auto trimStartMs = integerOrZero(member(value, "trim_start_ms"));
    const auto trimEndMs = integerOrZero(member(value, "trim_end_ms"));
    auto clips = parsedList<TimelineClip>(defaultArray(member(value, "clips")));
    auto layout = defaultLayout(member(value, "layout"));
    auto layoutChanges = parsedList<LayoutChange>(defaultArray(member(value, "layout_changes")));
    auto events = parsedList<ClickEvent>(defaultArray(member(value, "events")));
    auto bubbles = parsedList<BubbleSegment>(defaultArray(member(value, "bubbles")));
    auto cleanCuts = parsedList<CleanCutSpan>(defaultArray(member(value, "cleanCuts")));

    std::map<std::string, std::string> origins;
    if (const auto* found = member(value, "cleanCutClipOrigins"); found && found->is_object()) {
        // Origins are taken all together or not at all: {"a": "b", "c": 3} gives an empty map, not
        // the one readable pair.
        const bool allText = std::all_of(found->begin(), found->end(), [](const auto& item) { return item.is_string(); });
        if (allText) {
            for (const auto& [key, text] : found->items())
                origins[key] = text.template get<std::string>();
        }
    }
    auto manual = boundarySet(member(value, "manualBoundaries"));
    std::optional<std::map<std::string, Boundaries>> perSpan;
    if (const auto* found = member(value, "cleanCutManualBoundaries"); found && found->is_object()) {
        // Entries are gathered apart and handed over only once every list has been read, so one
        // unreadable list leaves perSpan unset and make() derives the boundaries for all applied
        // spans.
        std::map<std::string, Boundaries> entries;
        bool allRead = true;
        for (const auto& [id, list] : found->items()) {
            auto set = boundarySet(&list);
            if (!set) {
                allRead = false;
                break;
            }
            entries[id] = std::move(*set);
        }
        if (allRead)
            perSpan = std::move(entries);
    }
    // Unset boundary fields are passed on as they are, because make() tells an absent field from
    // an empty one.
    return make(std::move(tracks), std::move(graphics), durationMs, std::move(transcript), trimStartMs, trimEndMs,
        std::move(clips), std::move(layout), std::move(layoutChanges), std::move(events), std::move(bubbles),
        std::move(cleanCuts), std::move(origins), std::move(manual), std::move(perSpan));
}

} // namespace ostrel
