/*
 * Stores one preview picture with a JSON record of the attempt, and later checks that a path
 * refers to that picture. jpeg makes the bytes that save takes; save places the picture first and
 * the record second. On the way back, image lets file check the path before it reads anything. The
 * functions share no state except the files in the data folder.
 */
#include "Studio/PreviewStill.hpp"

#include "Home/HomeFiles.hpp"
#include "Home/LegacyPaths.hpp"
#include "Platform/Media/JPEGWriter.hpp"
#include "Support/AtomicFile.hpp"
#include "Support/FileManager.hpp"
#include "Support/StoredFile.hpp"
#include "Support/Text.hpp"

#include <nlohmann/json.hpp>

#include <cmath>

namespace ostrel {

namespace {

// Writes the bytes beside the target and renames them over it: the old file stays whole until
// the new one is complete. The temporary file of a failed step is removed.
std::optional<std::string> replace(const std::filesystem::path& target, const std::filesystem::path& partial,
    std::string_view bytes, FileManager& fileManager)
{
    try {
        AtomicFile::write(partial, bytes, fileManager);
        fileManager.rename(partial, target);
        return std::nullopt;
    } catch (const std::exception& error) {
        // Cleaning up can throw as well; the inner try keeps that error from escaping or hiding
        // the one that stopped the write.
        try {
            if (fileManager.exists(partial))
                fileManager.removeItem(partial);
        } catch (const std::exception&) {
            // The failure is told below; a partial file left behind is replaced by the next write.
        }
        return StoredFile::failure(error);
    }
}

// Follows symbolic links and removes dot parts, so two spellings of one file compare equal. On an
// error weakly_canonical returns an empty path, and the path is then used as given.
std::filesystem::path resolved(const std::filesystem::path& path)
{
    std::error_code ignored;
    const auto real = std::filesystem::weakly_canonical(path, ignored);
    return (real.empty() ? path : real).lexically_normal();
}

} // namespace

std::uint64_t PreviewStill::stamp(std::chrono::system_clock::time_point now)
{
    const double milliseconds = std::chrono::duration<double, std::milli>(now.time_since_epoch()).count();
    // Must come before the cast: a negative double has no defined conversion to an unsigned
    // integer.
    if (!std::isfinite(milliseconds) || milliseconds <= 0)
        return 0;
    return static_cast<std::uint64_t>(milliseconds);
}

std::filesystem::path PreviewStill::snapshotURL(const std::filesystem::path& home)
{
    return LegacyPaths {home}.dotOstrel() / "preview-snapshot.jpg";
}

std::filesystem::path PreviewStill::resultURL(const std::filesystem::path& home)
{
    return LegacyPaths {home}.dotOstrel() / HomeFiles::previewSnapshot;
}

std::optional<std::string> PreviewStill::jpeg(const std::vector<std::uint8_t>& bgra, std::int64_t width,
    std::int64_t height)
{
    // The side limits are tested before the product is formed, which keeps it to at most 16384 ×
    // 16384 × 4 = 1073741824 bytes and lets both sides fit an int.
    if (width < 1 || height < 1 || width > 16384 || height > 16384
        || bgra.size() < static_cast<std::size_t>(width * height * 4))
        return std::nullopt;
    return JPEGWriter::encodeBGRA(bgra.data(), static_cast<int>(width), static_cast<int>(height),
        static_cast<std::size_t>(width) * 4);
}

PreviewStill::Outcome PreviewStill::save(std::string_view jpeg, const std::filesystem::path& home,
    std::uint64_t stamp, std::string_view miss, FileManager& fileManager)
{
    const auto folder = LegacyPaths {home}.dotOstrel();
    try {
        fileManager.createDirectories(folder);
    } catch (const std::exception& error) {
        return {"", StoredFile::failure(error)};
    }
    // The stamp goes into the temporary names, so saves with different stamps do not write to the
    // same partial file.
    const std::string number = std::to_string(stamp);
    std::string note;
    // The picture goes before the record: if it cannot be put in place, the function returns here
    // and the earlier record stays.
    if (!jpeg.empty()) {
        const auto partial = folder / ("preview-snapshot." + number + ".partial");
        if (auto failure = replace(snapshotURL(home), partial, jpeg, fileManager))
            return {"", *failure};
    } else {
        note = trimmed(miss);
        if (note.empty())
            note = noPicture;
    }
    const nlohmann::json record {{"note", note}, {"ok", !jpeg.empty()}, {"stamp", stamp}};
    const auto partial = folder / ("preview-snapshot." + number + ".json.partial");
    if (auto failure = replace(resultURL(home), partial, record.dump(), fileManager))
        return {"", *failure};
    // Without a picture the note comes back as the error, although the record was written, with
    // "ok" false.
    if (jpeg.empty())
        return {"", note};
    return {snapshotURL(home).string(), ""};
}

std::filesystem::path PreviewStill::file(const std::filesystem::path& home, std::string_view path,
    const FileManager& fileManager)
{
    const std::string text = trimmed(path);
    if (text.empty())
        throw StillError(notOnDisk);
    const std::filesystem::path given(text);
    if (!fileManager.exists(given) || fileManager.isDirectory(given))
        throw StillError(notOnDisk);
    // The still itself must exist too, so a missing picture is told apart from a path that names
    // some other file.
    const auto still = snapshotURL(home);
    if (!fileManager.exists(still) || fileManager.isDirectory(still))
        throw StillError(notOnDisk);
    const auto real = resolved(given);
    if (real != resolved(still))
        throw StillError(notSnapshot);
    // The resolved path goes back, not the text given, so image opens the very path that was
    // compared.
    return real;
}

std::string PreviewStill::image(const std::filesystem::path& home, std::string_view path,
    const FileManager& fileManager)
{
    const auto still = file(home, path, fileManager);
    auto bytes = StoredFile::text(still, fileManager);
    // An empty file counts as no still.
    if (!bytes || bytes->empty())
        throw StillError(notOnDisk);
    return std::move(*bytes);
}

std::string PreviewStill::pathText(std::string_view path)
{
    return trimmed(path);
}

} // namespace ostrel
