/*
 * Reads an owner's editor document into takes on a program timeline, and writes changed take lists
 * and boards back to it. An empty stored board means the layout is derived from the list, end to
 * end; once clips are stored, they decide the positions. Operations that change the list work it
 * out with listedPaths inside the updateDoc callback, then store the list alone or together with a
 * board. The const methods work on an instance that has already been read and convert between
 * program time and take time. When files move, follow rewrites the paths in both the list and the
 * clips.
 */
#include "Takes/EditSequence.hpp"

#include "Home/HomeFiles.hpp"
#include "Support/EditorError.hpp"
#include "Support/FileManager.hpp"
#include "Support/StoredFile.hpp"
#include "Takes/MovieDuration.hpp"
#include "Takes/TakeEditor.hpp"
#include "Takes/TakeFinder.hpp"
#include "Takes/TakePaths.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fs = std::filesystem;

namespace ostrel {

static constexpr std::uint64_t missingLengthMs = 1000;
static constexpr std::string_view videoKind = "video";

// Works on the text alone, so it also serves takes whose file is gone. "/m/b/../a/" normalizes to
// "/m/a/" and then loses its slash to give "/m/a"; the size check keeps the root "/" from becoming
// empty.
static std::string standardized(const fs::path& path)
{
    auto text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// Compares path text without asking the disk, so a relative spelling does not match the absolute
// one. Callers should pass both sides in the same form.
bool EditSequence::isSameTake(const fs::path& lhs, const fs::path& rhs)
{
    return standardized(lhs) == standardized(rhs);
}

// Keeps stored paths independent of the working directory of whichever process reads them later.
// If the path cannot be made absolute, the given text is used rather than failing the write.
static std::string absolutePath(const fs::path& path)
{
    if (path.is_absolute())
        return path.string();
    std::error_code error;
    const auto absolute = fs::absolute(path, error);
    return error ? path.string() : absolute.string();
}

static bool listsTake(const std::vector<fs::path>& list, const fs::path& take)
{
    return std::any_of(list.begin(), list.end(), [&](const auto& entry) { return EditSequence::isSameTake(entry, take); });
}

// The document's take list as the sequence reads it: empty entries and repeats dropped (the first
// spelling stays), the owner first unless it is listed.
static std::vector<fs::path> listedPaths(const EditorDoc& doc, const fs::path& owner)
{
    std::vector<fs::path> list;
    for (const auto& entry : doc.takes) {
        // Checks against the entries kept so far. With owner "/m/a", the entries "/m/b", "",
        // "/m/./b", "/m/a" give "/m/b", "/m/a": an owner that is listed keeps its place and is not
        // pulled to the front.
        if (entry.empty() || listsTake(list, entry))
            continue;
        list.emplace_back(entry);
    }
    if (!listsTake(list, owner))
        list.insert(list.begin(), owner);
    return list;
}

// A length of 0 is raised to 1, because a clip whose end equals its start would cover no time at
// all.
static std::uint64_t movieLength(const fs::path& take)
{
    return std::max<std::uint64_t>(MovieDuration::milliseconds(take), 1);
}

// The list laid end to end on layer 0; a take that is not on disk counts 1000 ms.
static std::vector<SequenceTake> laidEndToEnd(const std::vector<fs::path>& list,
    const std::function<std::uint64_t(const fs::path&)>& lengthOf, const FileManager& fileManager)
{
    std::vector<SequenceTake> takes;
    std::uint64_t start = 0;
    for (const auto& url : list) {
        const bool onDisk = TakeEditor::isOnDisk(url, fileManager);
        // lengthOf is asked only about takes on disk. Lengths 4000, missing and 2000 give starts
        // 0, 4000 and 5000, so a missing take still holds a place in the line.
        const auto length = onDisk ? std::max<std::uint64_t>(lengthOf(url), 1) : missingLengthMs;
        // The source length stays empty because the placed length was taken from the movie itself;
        // playsAsComposition and placedLengthDiffers then find nothing to compare.
        takes.push_back({url, start, length, 0, !onDisk, std::nullopt});
        start = saturatingAdd(start, length);
    }
    return takes;
}

// A list of fewer than two takes is stored as empty, since listedPaths puts the owner back on the
// next read.
static std::vector<std::string> storedList(const std::vector<fs::path>& list)
{
    std::vector<std::string> stored;
    if (list.size() < 2)
        return stored;
    for (const auto& entry : list)
        stored.push_back(absolutePath(entry));
    return stored;
}

// The writing step "store": the list alone, the playhead back to 0 when the edit is one take again.
static void storeList(EditorDoc& doc, const std::vector<fs::path>& list)
{
    doc.takes = storedList(list);
    if (list.size() < 2)
        doc.sequencePlayheadMs = 0;
}

// Leaves the sequence playhead alone even when only one take is listed, because a stored board
// still has a timeline of its own.
static void storeBoard(EditorDoc& doc, const std::vector<fs::path>& list, const TimelineCompositor& board)
{
    doc.takes = storedList(list);
    doc.compositor = board.clips;
}

// The kind is checked as well as the source, so an audio clip drawn from the same movie does not
// count as the take's picture.
static bool isPictureOf(const CompositorClip& clip, const fs::path& take)
{
    return clip.kind == videoKind && EditSequence::isSameTake(clip.source, take);
}

// The id is built from the absolute path, so placing the same path again yields the same id.
// Another spelling of that path gives another id, which is why place() clears old pictures by
// source and not by id.
static CompositorClip pictureClip(const fs::path& take, std::int64_t layer, std::uint64_t startMs, std::uint64_t durationMs)
{
    const auto path = absolutePath(take);
    return {"video-" + path, std::string(videoKind), layer, startMs, durationMs, path, 1.0};
}

EditSequence::EditSequence(fs::path owner, std::vector<SequenceTake> takes, std::optional<TimelineCompositor> compositor)
    : owner(std::move(owner)), takes(std::move(takes))
{
    // The parameters hide the members here, and the `takes` parameter has already been moved from,
    // so the default board must be built from this->takes.
    this->compositor = compositor ? std::move(*compositor) : TimelineCompositor::from(this->takes);
}

std::vector<fs::path> EditSequence::paths(const fs::path& owner, const FileManager& fileManager)
{
    return listedPaths(TakeEditor::readDoc(owner, fileManager).doc, owner);
}

EditSequence EditSequence::read(const fs::path& owner, const DurationOf& durationOf, const FileManager& fileManager)
{
    const auto doc = TakeEditor::readDoc(owner, fileManager).doc;
    // Laid out even when a board is stored, since it is the fallback for a board that holds no
    // usable video clip.
    auto laid = laidEndToEnd(listedPaths(doc, owner), durationOf, fileManager);
    if (doc.compositor.empty())
        return EditSequence(owner, std::move(laid));
    std::vector<SequenceTake> takes;
    for (const auto& clip : doc.compositor) {
        if (clip.kind != videoKind || clip.source.empty())
            continue;
        const fs::path url(clip.source);
        // A take pictured twice on the board becomes two entries here. durationOf is called for
        // missing files too, so it must cope with a path that is not there; its answer is kept
        // beside the placed length for later comparison.
        takes.push_back({url, clip.startMs, clip.durationMs, clip.layer, !TakeEditor::isOnDisk(url, fileManager), durationOf(url)});
    }
    return EditSequence(owner, takes.empty() ? std::move(laid) : std::move(takes), TimelineCompositor{doc.compositor});
}

static void requireOnDisk(const fs::path& take, const FileManager& fileManager)
{
    if (!TakeEditor::isOnDisk(take, fileManager))
        throw EditorError(std::string(TakeEditor::notOnDisk));
}

std::vector<fs::path> EditSequence::add(const fs::path& take, const fs::path& owner, FileManager& fileManager)
{
    // Checked before updateDoc, so a missing file is refused without the document being opened for
    // writing.
    requireOnDisk(take, fileManager);
    std::vector<fs::path> list;
    TakeEditor::updateDoc(owner, fileManager, [&](EditorDoc& doc) {
        list = listedPaths(doc, owner);
        if (!listsTake(list, take))
            list.push_back(take);
        const bool pictured = std::any_of(doc.compositor.begin(), doc.compositor.end(),
            [&](const auto& clip) { return isPictureOf(clip, take); });
        // Without a stored board the next read lays the new take last by itself, and a take
        // already pictured needs no second clip. In both cases storing the list is enough.
        if (doc.compositor.empty() || pictured) {
            storeList(doc, list);
            return;
        }
        // The end is taken over the video clips of every layer, while other kinds are ignored.
        // With pictures ending at 4000 on layer 0 and at 9000 on layer 1, the new one starts at
        // 9000 on layer 0.
        std::uint64_t lineEnd = 0;
        for (const auto& clip : doc.compositor) {
            if (clip.kind == videoKind)
                lineEnd = std::max(lineEnd, clip.endMs());
        }
        const auto board = TimelineCompositor{doc.compositor}.place(pictureClip(take, 0, lineEnd, movieLength(take)));
        storeBoard(doc, list, board);
    });
    return list;
}

std::vector<fs::path> EditSequence::remove(const fs::path& take, const fs::path& owner, FileManager& fileManager)
{
    // The document belongs to the owner, so it is refused before anything is read.
    if (isSameTake(take, owner))
        throw EditorError("the first take holds this edit and cannot leave it");
    std::vector<fs::path> list;
    TakeEditor::updateDoc(owner, fileManager, [&](EditorDoc& doc) {
        list = listedPaths(doc, owner);
        std::erase_if(list, [&](const auto& entry) { return isSameTake(entry, take); });
        storeList(doc, list);
        // Only pictures go; an audio clip from the same movie stays. The remaining clips keep
        // their times, so taking out the middle one of three pictures leaves a gap on the stored
        // board.
        std::erase_if(doc.compositor, [&](const auto& clip) { return isPictureOf(clip, take); });
    });
    return list;
}

// The move of `take` by `offset` within the document's list; none when it stays where it is.
// Throws when the take is not listed, or when a stored board's pictures are not one line.
static std::optional<std::vector<fs::path>> movedList(const EditorDoc& doc, const fs::path& owner, const fs::path& take,
    std::int64_t offset)
{
    auto list = listedPaths(doc, owner);
    const auto found = std::find_if(list.begin(), list.end(), [&](const auto& entry) { return EditSequence::isSameTake(entry, take); });
    if (found == list.end())
        throw EditorError("that take is not in this edit");
    const auto from = static_cast<std::int64_t>(found - list.begin());
    const auto last = static_cast<std::int64_t>(list.size()) - 1;
    // Compares the offset with the room left on each side instead of adding first, so a huge
    // offset cannot overflow. From index 1 of 4 takes, offset 5 exceeds 2 and gives 3, offset -5
    // is below -1 and gives 0, and offset 1 gives 2.
    const auto to = offset > last - from ? last : (offset < -from ? 0 : from + offset);
    if (to == from)
        return std::nullopt;
    auto moving = std::move(list[static_cast<std::size_t>(from)]);
    list.erase(list.begin() + from);
    // The target counts in the list after the erase. Moving b from 1 to 3 in a, b, c, d leaves a,
    // c, d and then inserts at 3, giving a, c, d, b.
    list.insert(list.begin() + to, std::move(moving));
    return list;
}

std::vector<fs::path> EditSequence::move(const fs::path& take, std::int64_t offset, const fs::path& owner, FileManager& fileManager)
{
    // This first look avoids a write when the take has nowhere to go, and raises the unlisted-take
    // error early. Its result is not reused: the move is worked out again inside updateDoc, where
    // the document may have changed.
    const auto preview = TakeEditor::readDoc(owner, fileManager).doc;
    if (!movedList(preview, owner, take, offset))
        return listedPaths(preview, owner);
    std::vector<fs::path> list;
    TakeEditor::updateDoc(owner, fileManager, [&](EditorDoc& doc) {
        auto moved = movedList(doc, owner, take, offset);
        list = moved ? std::move(*moved) : listedPaths(doc, owner);
        if (doc.compositor.empty()) {
            storeList(doc, list);
            return;
        }
        const TimelineCompositor stored{doc.compositor};
        // Checked before the document is touched, since packing overlapping or layered pictures
        // end to end would destroy their placement.
        if (!stored.isContiguousLine())
            throw EditorError("move earlier and later apply to a line of takes. Overlapping takes stay where they were placed.");
        TimelineCompositor board;
        std::uint64_t cursor = 0;
        for (const auto& entry : list) {
            const auto picture = std::find_if(stored.clips.begin(), stored.clips.end(),
                [&](const auto& clip) { return isPictureOf(clip, entry); });
            if (picture == stored.clips.end())
                continue;
            // Only the start and layer change, so a trimmed picture keeps its placed length. If a
            // lasts 4000 and b lasts 3000, swapping them puts b at 0 and a at 3000, ending at
            // 7000.
            auto relaid = *picture;
            relaid.layer = 0;
            relaid.startMs = cursor;
            cursor = relaid.endMs();
            board.clips.push_back(std::move(relaid));
        }
        // Clips of other kinds keep their program times and do not travel with a picture: a clip
        // at 5000 is still at 5000 after the move.
        std::copy_if(stored.clips.begin(), stored.clips.end(), std::back_inserter(board.clips),
            [](const auto& clip) { return clip.kind != videoKind; });
        storeBoard(doc, list, board);
    });
    return list;
}

// The stored board, or the default board of the list laid end to end from the movies' lengths.
static TimelineCompositor boardOf(const EditorDoc& doc, const std::vector<fs::path>& list, const FileManager& fileManager)
{
    if (!doc.compositor.empty())
        return TimelineCompositor{doc.compositor};
    return TimelineCompositor::from(laidEndToEnd(list, movieLength, fileManager));
}

// Also turns a derived layout into a stored one: the takes' end-to-end positions are written as
// clips, and from then on the stored board decides them.
TimelineCompositor EditSequence::place(const fs::path& take, const fs::path& owner, std::uint64_t atMs, std::int64_t layer,
    std::uint64_t durationMs, FileManager& fileManager)
{
    requireOnDisk(take, fileManager);
    const auto length = durationMs == 0 ? movieLength(take) : durationMs;
    TimelineCompositor board;
    TakeEditor::updateDoc(owner, fileManager, [&](EditorDoc& doc) {
        auto list = listedPaths(doc, owner);
        if (!listsTake(list, take))
            list.push_back(take);
        board = boardOf(doc, list, fileManager);
        // Drops every earlier picture of the take, including the one a default board has just
        // given it, so exactly one remains after placing. The other pictures do not close up.
        std::erase_if(board.clips, [&](const auto& clip) { return isPictureOf(clip, take); });
        board = board.place(pictureClip(take, layer, atMs, length));
        storeBoard(doc, list, board);
    });
    return board;
}

TimelineCompositor EditSequence::placeClip(const CompositorClip& clip, const fs::path& owner, FileManager& fileManager)
{
    // A video clip without a source names no take, so it neither joins the list nor displaces a
    // picture.
    const bool isPicture = clip.kind == videoKind && !clip.source.empty();
    TimelineCompositor board;
    TakeEditor::updateDoc(owner, fileManager, [&](EditorDoc& doc) {
        auto list = listedPaths(doc, owner);
        if (isPicture && TakeEditor::isOnDisk(clip.source, fileManager) && !listsTake(list, clip.source))
            list.emplace_back(clip.source);
        if (doc.compositor.empty()) {
            board = TimelineCompositor::from(laidEndToEnd(list, movieLength, fileManager));
            // Only a freshly derived board loses the take's automatic picture, which would
            // otherwise stand beside the placed clip. On a stored board, existing pictures of the
            // same source are left, so a take may be shown more than once under different ids.
            if (isPicture)
                std::erase_if(board.clips, [&](const auto& each) { return isPictureOf(each, clip.source); });
        } else {
            board = TimelineCompositor{doc.compositor};
        }
        board = board.place(clip);
        storeBoard(doc, list, board);
    });
    return board;
}

TimelineCompositor EditSequence::removePlaced(const std::string& id, const fs::path& owner, FileManager& fileManager)
{
    TimelineCompositor board;
    TakeEditor::updateDoc(owner, fileManager, [&](EditorDoc& doc) {
        const auto found = std::find_if(doc.compositor.begin(), doc.compositor.end(), [&](const auto& clip) { return clip.id == id; });
        if (found == doc.compositor.end())
            throw EditorError("that placement is not in this edit");
        // Dropping only the picture would leave the take in the list but absent from the board;
        // remove() changes both together.
        if (found->kind == videoKind)
            throw EditorError("remove a take from the edit to take its picture out");
        std::erase_if(doc.compositor, [&](const auto& clip) { return clip.id == id; });
        board = TimelineCompositor{doc.compositor};
    });
    return board;
}

std::uint64_t EditSequence::playhead(const fs::path& owner, const FileManager& fileManager)
{
    return TakeEditor::readDoc(owner, fileManager).doc.sequencePlayheadMs;
}

void EditSequence::savePlayhead(std::uint64_t ms, const fs::path& owner, FileManager& fileManager)
{
    // The value is stored as given, without being limited to the program length.
    TakeEditor::updateDoc(owner, fileManager, [&](EditorDoc& doc) { doc.sequencePlayheadMs = ms; });
}

std::uint64_t EditSequence::durationMs() const
{
    // The board can outlast the takes: with takes ending at 9000 and an audio clip ending at
    // 12000, the program is 12000 long.
    std::uint64_t end = compositor.durationMs();
    for (const auto& take : takes)
        end = std::max(end, take.endMs());
    return end;
}

bool EditSequence::playsAsComposition() const
{
    if (takes.size() >= 2 || !compositor.isEndToEnd())
        return true;
    if (takes.empty())
        return false;
    const auto& take = takes.front();
    // An unknown or zero source length gives nothing to compare, so a lone take on a plain line
    // plays as its own movie. With a source of 5000 and a picture placed for 3000, the lengths
    // differ and the answer is true.
    if (!take.sourceMs || *take.sourceMs == 0)
        return false;
    const auto picture = std::find_if(compositor.clips.begin(), compositor.clips.end(),
        [](const auto& clip) { return clip.kind == videoKind; });
    const auto placed = picture != compositor.clips.end() ? picture->durationMs : take.durationMs;
    return *take.sourceMs != placed;
}

// False for a layout derived from the list, because those takes carry no source length.
bool EditSequence::placedLengthDiffers() const
{
    return std::any_of(takes.begin(), takes.end(),
        [](const auto& take) { return take.sourceMs && *take.sourceMs != 0 && *take.sourceMs != take.durationMs; });
}

std::optional<std::size_t> EditSequence::index(const fs::path& take) const
{
    // The first match wins when the board pictures the same take several times.
    for (std::size_t position = 0; position < takes.size(); ++position) {
        if (isSameTake(takes[position].url, take))
            return position;
    }
    return std::nullopt;
}

std::size_t EditSequence::focusIndex(const std::optional<fs::path>& take) const
{
    if (!take)
        return 0;
    return index(*take).value_or(0);
}

std::optional<EditSequence::Location> EditSequence::locate(std::uint64_t ms) const
{
    if (takes.empty())
        return std::nullopt;
    std::optional<std::size_t> covering;
    for (std::size_t position = 0; position < takes.size(); ++position) {
        const auto& take = takes[position];
        // Each take covers its start but not its end, so at the seam between 0–4000 and 4000–7000,
        // time 4000 belongs to the second take at local time 0.
        if (take.startMs > ms || ms >= take.endMs())
            continue;
        if (!covering || take.layer >= takes[*covering].layer)
            covering = position;
    }
    if (covering)
        return Location{*covering, ms - takes[*covering].startMs};
    // The total includes clips of other kinds. With takes ending at 9000 and audio at 12000, times
    // from 9000 up to 12000 are a gap with no take, while 12000 and later answer the last take's
    // end.
    const auto total = durationMs();
    if (total == 0 || ms < total)
        return std::nullopt;
    std::size_t last = 0;
    for (std::size_t position = 1; position < takes.size(); ++position) {
        if (takes[position].endMs() > takes[last].endMs())
            last = position;
    }
    return Location{last, takes[last].durationMs};
}

// The way back from locate(). A take at 4000 lasting 3000 maps local 1000 to 5000, and local 9999
// is held at 7000.
std::uint64_t EditSequence::programMs(std::size_t index, std::uint64_t localMs) const
{
    if (index >= takes.size())
        return localMs;
    return saturatingAdd(takes[index].startMs, std::min(localMs, takes[index].durationMs));
}

static std::int32_t roundedPixel(double value)
{
    const double rounded = std::round(value);
    // Written as a negated comparison so that NaN, which fails every comparison, also ends here.
    // Both limits must be tested before the cast, since converting a double outside the integer
    // range is undefined.
    if (!(rounded >= std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(rounded);
}

std::vector<ClickEvent> EditSequence::programEvents(const std::vector<std::vector<ClickEvent>>& events,
    const std::vector<MovieProbe::ShownSize>& sizes) const
{
    const auto program = std::find_if(sizes.begin(), sizes.end(), [](const auto& size) { return size.width >= 2 && size.height >= 2; });
    std::vector<ClickEvent> joined;
    for (std::size_t position = 0; position < std::min(takes.size(), events.size()); ++position) {
        const auto own = position < sizes.size() ? sizes[position] : MovieProbe::ShownSize{};
        const bool scales = program != sizes.end() && own.width > 0 && own.height > 0;
        double scale = 1;
        double offsetX = 0;
        double offsetY = 0;
        if (scales) {
            // The smaller ratio fits the whole picture, and the offsets centre it. A 480 × 540
            // take in a 1920 × 1080 program has ratios 4 and 2, so the scale is 2, offsetX is 480
            // and offsetY is 0; a click at (100, 50) lands on (680, 100).
            scale = std::min(program->width / own.width, program->height / own.height);
            offsetX = (program->width - own.width * scale) / 2;
            offsetY = (program->height - own.height * scale) / 2;
        }
        // Works on a copy, so the caller's events stay in take time. Without known sizes only the
        // time is shifted.
        for (auto event : events[position]) {
            event.timeMs = saturatingAdd(event.timeMs, takes[position].startMs);
            if (scales) {
                event.x = roundedPixel(offsetX + scale * event.x);
                event.y = roundedPixel(offsetY + scale * event.y);
            }
            joined.push_back(std::move(event));
        }
    }
    return joined;
}

std::vector<MotionInstance> EditSequence::programMotion(const std::vector<std::vector<MotionInstance>>& motion) const
{
    std::vector<MotionInstance> joined;
    for (std::size_t position = 0; position < std::min(takes.size(), motion.size()); ++position) {
        for (auto instance : motion[position]) {
            // Only the start time moves to program time; the instance's other values are passed on
            // as they are.
            instance.atMs = saturatingAdd(instance.atMs, takes[position].startMs);
            joined.push_back(std::move(instance));
        }
    }
    return joined;
}

std::vector<CaptionLine> EditSequence::programCaptions(const std::vector<std::vector<CaptionLine>>& captions) const
{
    std::vector<CaptionLine> joined;
    for (std::size_t position = 0; position < std::min(takes.size(), captions.size()); ++position) {
        const auto start = takes[position].startMs;
        const auto length = takes[position].durationMs;
        for (auto line : captions[position]) {
            // Tested in take time, before the shift. For a take at 4000 lasting 3000, a line at
            // 3000 is dropped, while one from 2500 to 3500 becomes 6500 to 7000.
            if (line.startMs >= length)
                continue;
            line.startMs = saturatingAdd(line.startMs, start);
            line.endMs = saturatingAdd(start, std::min(length, line.endMs));
            joined.push_back(std::move(line));
        }
    }
    return joined;
}

using MoveList = std::vector<TakeLayout::Move>;

// Entries that did not move, lack a path or lead back to the same path are dropped first, so an
// empty result tells callers there is nothing to rewrite.
static MoveList applicable(const MoveList& moves)
{
    MoveList kept;
    std::copy_if(moves.begin(), moves.end(), std::back_inserter(kept), [](const auto& move) {
        return move.status == "moved" && !move.from.empty() && !move.to.empty() && move.from != move.to;
    });
    return kept;
}

// Through each move in turn, so that chained moves compose.
static std::string followed(std::string path, const MoveList& moves)
{
    // Order matters: "/m/a" to "/m/b" followed by "/m/b" to "/m/c" brings "/m/a" to "/m/c", while
    // the reverse order would stop at "/m/b".
    for (const auto& move : moves)
        path = TakeLayout::map(path, {{move.from, move.to}});
    return path;
}

// The source of any other kind is left untouched and not treated as a path to follow.
static bool followsMoves(const CompositorClip& clip)
{
    return clip.kind == "video" || clip.kind == "audio" || clip.kind == "image";
}

// Keeps the list before and after the moves, entry for entry, so a change shows as a plain
// inequality.
struct FollowedDoc {
    std::vector<std::string> listed;
    std::vector<std::string> list;
    std::vector<CompositorClip> clips;
    bool listChanged = false;
    bool clipsChanged = false;
};

static FollowedDoc followedDoc(const EditorDoc& doc, const MoveList& moves)
{
    FollowedDoc result;
    std::copy_if(doc.takes.begin(), doc.takes.end(), std::back_inserter(result.listed), [](const auto& entry) { return !entry.empty(); });
    for (const auto& entry : result.listed)
        result.list.push_back(followed(entry, moves));
    result.clips = doc.compositor;
    for (auto& clip : result.clips) {
        // Only the source is rewritten. The clip keeps its id, even one built from the old path,
        // so an id held elsewhere still finds it.
        if (followsMoves(clip))
            clip.source = followed(clip.source, moves);
    }
    // A single listed entry never counts as a change, since storedList would store it as an empty
    // list anyway.
    result.listChanged = result.listed.size() >= 2 && result.list != result.listed;
    result.clipsChanged = result.clips != doc.compositor;
    return result;
}

bool EditSequence::follow(const MoveList& moves, const fs::path& owner, FileManager& fileManager)
{
    const auto kept = applicable(moves);
    if (kept.empty())
        return false;
    // Decides on a plain read first, so a document that names no moved take is not rewritten. The
    // paths are then followed again on the document that updateDoc hands over.
    const auto preview = followedDoc(TakeEditor::readDoc(owner, fileManager).doc, kept);
    if (!preview.listChanged && !preview.clipsChanged)
        return false;
    TakeEditor::updateDoc(owner, fileManager, [&](EditorDoc& doc) {
        const auto changed = followedDoc(doc, kept);
        if (changed.listChanged) {
            std::vector<fs::path> list;
            for (const auto& entry : changed.list) {
                // Two entries can arrive at the same path after the moves; the second is dropped.
                if (!listsTake(list, entry))
                    list.emplace_back(entry);
            }
            if (!listsTake(list, owner))
                list.insert(list.begin(), absolutePath(owner));
            // Stores the list without storeList, so the sequence playhead survives even if repeats
            // shrink the list to one take.
            doc.takes = storedList(list);
        }
        if (changed.clipsChanged)
            doc.compositor = changed.clips;
    });
    return true;
}

std::vector<fs::path> EditSequence::followMoves(const MoveList& moves, const fs::path& root, FileManager& fileManager)
{
    std::vector<fs::path> rewritten;
    if (applicable(moves).empty())
        return rewritten;
    for (const auto& take : TakeFinder::files(root, fileManager)) {
        const auto bytes = StoredFile::text(TakePaths::sibling(take.url, HomeFiles::editor), fileManager);
        if (!bytes)
            continue;
        // A cheap text search that spares most documents a parse. A chance match elsewhere in the
        // text does no harm, because follow() reads the parsed document and decides.
        if (bytes->find("\"takes\"") == std::string::npos && bytes->find("\"compositor\"") == std::string::npos)
            continue;
        try {
            if (follow(moves, take.url, fileManager))
                rewritten.push_back(take.url);
        } catch (const std::exception&) {
            // An owner that is gone or damaged keeps its old paths; the others still follow.
        }
    }
    return rewritten;
}

} // namespace ostrel
