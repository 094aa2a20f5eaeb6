/*
 * Decides where new takes go on disk and translates paths after folders have moved. A date and
 * time zone give both a stem and a year/month/day folder; the stem is expanded into numbered
 * candidates, and the first one free on disk is the answer, or a UserError when none is. Nothing
 * is reserved: an empty folder still counts as free, so a second call may give the same path until
 * something is written there. The path mapping works on text alone.
 */
#include "Takes/TakeLayout.hpp"

#include "Takes/TakeNames.hpp"
#include "Support/FileManager.hpp"
#include "Support/Text.hpp"
#include "Support/UserError.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <charconv>

#include <fmt/format.h>

namespace ostrel {

namespace fs = std::filesystem;

// The highest suffix tried: a plain stem yields itself and then "-2" to "-999", while a stem
// already numbered above 999 yields no candidate.
static constexpr int lastCopy = 999;

static std::string noFreeName(std::string_view stem)
{
    return fmt::format("Every take name for {} is in use. Wait a minute and record again.", stem);
}

bool TakeLayout::isFreeFolder(const fs::path& folder, const FileManager& fileManager)
{
    if (!fileManager.exists(folder))
        return true;
    if (!fileManager.isDirectory(folder))
        return false;
    try {
        return fileManager.contentsOfDirectory(folder).empty();
    } catch (const std::exception&) {
        return true;
    }
}

static fs::path dayFolder(const fs::path& base, const TakeLayout::Day& day)
{
    return base / fmt::format("{:04d}", day.year) / fmt::format("{:02d}", day.month) / fmt::format("{:02d}", day.day);
}

static fs::path firstFreeFolder(const fs::path& dayBase, std::string_view stem, const FileManager& fileManager)
{
    for (const auto& candidate : TakeLayout::folderCandidates(stem)) {
        auto folder = dayBase / candidate;
        if (TakeLayout::isFreeFolder(folder, fileManager))
            return folder;
    }
    throw UserError(noFreeName(stem));
}

static void createFolderQuietly(const fs::path& folder, FileManager& fileManager)
{
    try {
        fileManager.createDirectories(folder);
    } catch (const std::exception&) {
        // The recorder fails on its own when the folder is not there; the path stays the answer.
    }
}

fs::path TakeLayout::quickMovie(const fs::path& root, std::chrono::system_clock::time_point date,
    const TimeZone& timeZone, FileManager& fileManager)
{
    const auto stem = TakeNames::stem(date, timeZone);
    const auto folder = firstFreeFolder(dayFolder(root / "takes", day(date, timeZone)), stem, fileManager);
    createFolderQuietly(folder, fileManager);
    // The movie takes the folder's name, not the stem, so a collision suffix such as "-2" shows up
    // in both.
    return folder / (folder.filename().string() + ".mp4");
}

fs::path TakeLayout::projectDirectory(const fs::path& root, std::chrono::system_clock::time_point date,
    std::string_view name, const TimeZone& timeZone, const FileManager& fileManager)
{
    const auto stem = TakeNames::stem(date, timeZone);
    return firstFreeFolder(dayFolder(root / "projects" / slug(name), day(date, timeZone)), stem, fileManager);
}

// Different names can share a slug: "My  Demo!" and "my-demo" both give "my-demo", and a name of
// punctuation alone gives "project".
std::string TakeLayout::slug(std::string_view name)
{
    const auto text = trimmed(name);
    auto lower = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // The root locale lowercases alike on every machine; a Turkish one would turn "I" into a
    // dotless "ı".
    lower.toLower(icu::Locale::getRoot());
    icu::UnicodeString result;
    bool lastWasDash = false;
    for (int32_t index = 0; index < lower.length();) {
        const UChar32 scalar = lower.char32At(index);
        index += U16_LENGTH(scalar);
        // Combining marks count too, so an accent stored as its own code point stays with its
        // letter instead of becoming a dash.
        const bool alphanumeric = (U_GET_GC_MASK(scalar) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
        if (alphanumeric) {
            result.append(scalar);
            lastWasDash = false;
        } else if (!result.isEmpty() && !lastWasDash) {
            result.append(UChar32('-'));
            lastWasDash = true;
        }
    }
    std::string slugText;
    result.toUTF8String(slugText);
    while (!slugText.empty() && slugText.back() == '-')
        slugText.pop_back();
    return slugText.empty() ? "project" : slugText;
}

TakeLayout::Day TakeLayout::day(std::chrono::system_clock::time_point date, const TimeZone& timeZone)
{
    const auto parts = timeZone.parts(date);
    return {parts.year, parts.month, parts.day};
}

TakeLayout::CollisionStart TakeLayout::collisionStart(std::string_view stem)
{
    const CollisionStart plain{std::string(stem), 1};
    if (!TakeNames::isStorageName(stem))
        return plain;
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= stem.size()) {
        const auto dash = stem.find('-', start);
        const auto end = dash == std::string_view::npos ? stem.size() : dash;
        if (end > start)
            pieces.push_back(stem.substr(start, end - start));
        start = end + 1;
    }
    if (pieces.size() != 6)
        return plain;
    int copy = 0;
    const auto last = pieces.back();
    const auto [end, error] = std::from_chars(last.data(), last.data() + last.size(), copy);
    // Only the form firstFolderCandidate writes counts as a suffix: "3" passes, while "03", "1",
    // "3b" or a number too large for int leave the stem whole.
    if (error != std::errc() || end != last.data() + last.size() || copy <= 1 || std::to_string(copy) != last)
        return plain;
    std::string base(pieces[0]);
    for (std::size_t index = 1; index < 5; ++index)
        base += "-" + std::string(pieces[index]);
    // The five pieces left must be a storage name by themselves; otherwise the sixth belongs to
    // the name and is no collision suffix.
    if (!TakeNames::isStorageName(base))
        return plain;
    return {base, copy};
}

std::optional<std::string> TakeLayout::firstFolderCandidate(std::string_view stem,
    const std::function<bool(const std::string&)>& accepts)
{
    const auto start = collisionStart(stem);
    if (start.copy <= 1 && accepts(start.base))
        return start.base;
    // Numbering resumes at the stem's own suffix: one ending in "-3" is tried as "-3", then "-4",
    // and its bare base is not offered.
    for (int copy = std::max(start.copy, 2); copy <= lastCopy; ++copy) {
        auto name = fmt::format("{}-{}", start.base, copy);
        if (accepts(name))
            return name;
    }
    return std::nullopt;
}

std::vector<std::string> TakeLayout::folderCandidates(std::string_view stem)
{
    std::vector<std::string> candidates;
    (void)firstFolderCandidate(stem, [&](const std::string& name) {
        candidates.push_back(name);
        return false;
    });
    return candidates;
}

static std::string slashed(std::string_view path)
{
    std::string text(path);
    if (text.empty() || text.back() != '/')
        text += '/';
    return text;
}

std::string TakeLayout::map(std::string_view path, const std::vector<MovePair>& moves)
{
    for (const auto& [from, to] : moves) {
        if (from == path)
            return to;
    }
    // Exact matches in the whole list come first, so a file's own move wins over its folder's even
    // when listed later. The added slash keeps "/a/take" from matching "/a/take-2/x.mp4", while
    // "/a/take/x.mp4" with "/a/take" moved to "/b" becomes "/b/x.mp4". Among folders the first
    // listed wins, and the result is not mapped again.
    for (const auto& [from, to] : moves) {
        const auto prefix = slashed(from);
        if (path.substr(0, prefix.size()) == prefix)
            return slashed(to) + std::string(path.substr(prefix.size()));
    }
    return std::string(path);
}

std::string TakeLayout::rewritten(std::string_view path, const std::vector<Move>& moves)
{
    std::vector<MovePair> pairs;
    pairs.reserve(moves.size());
    for (const auto& move : moves)
        pairs.emplace_back(move.from, move.to);
    return map(path, pairs);
}

} // namespace ostrel
