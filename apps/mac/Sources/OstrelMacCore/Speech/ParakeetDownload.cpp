/*
 * Fetches a speech model over the network and puts each file in place only once its digest is
 * confirmed. The catalog gives the file names, a header request per name gives a size and a
 * digest, and these become the pieces that the install step works through in order. Each piece
 * passes from a partial file through the digest check to its final name, so an interrupted run can
 * be continued by calling again: finished files are recognised by digest and skipped. The install
 * folder is remembered last, after every piece and the folder as a whole have passed. Cancellation
 * is polled between steps and ends the run as an exception.
 */
#include "Speech/ParakeetDownload.hpp"

#include "Speech/ParakeetError.hpp"
#include "Speech/ParakeetHub.hpp"
#include "Speech/ParakeetModel.hpp"
#include "Speech/ParakeetRequests.hpp"
#include "Speech/ParakeetTransfer.hpp"
#include "Support/FileManager.hpp"
#include "Support/StoredFile.hpp"
#include "Support/Text.hpp"

#include <nlohmann/json.hpp>

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <limits>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ostrel {

namespace {

constexpr std::size_t digestChunk = 1 << 20;
constexpr std::string_view tokensFile = "tokens.txt";

struct DigestDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// Writes two lower-case digits per byte, high half first: 0xAF gives "a" (10) and then "f" (15).
// fileMatches() compares this text directly, so the case matters.
std::string hex(const unsigned char* bytes, unsigned int count)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (unsigned int i = 0; i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

// The digest of `prefix` followed by the file's contents; none when the file cannot be read.
std::optional<std::string> fileDigest(const EVP_MD* algorithm, const fs::path& file, std::string_view prefix)
{
    const int handle = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        return std::nullopt;
    const std::unique_ptr<EVP_MD_CTX, DigestDeleter> context(EVP_MD_CTX_new());
    // A context that could not be created makes this false, which skips the read loop and ends in
    // no digest.
    bool read = context && EVP_DigestInit_ex(context.get(), algorithm, nullptr) == 1
        && EVP_DigestUpdate(context.get(), prefix.data(), prefix.size()) == 1;
    std::vector<char> buffer(digestChunk);
    while (read) {
        const ssize_t count = ::read(handle, buffer.data(), buffer.size());
        // A signal can interrupt read() before it delivers anything; that is no failure, so the
        // same read is tried again.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            read = false;
        // Leaves the loop at the end of the file (0, with `read` still true) and after an error
        // (`read` now false); the check below tells the two apart.
        if (count <= 0)
            break;
        read = EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(count)) == 1;
    }
    ::close(handle);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!read || EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        return std::nullopt;
    return hex(digest, length);
}

// The size of an existing item that is not a folder; 0 otherwise.
std::int64_t byteCount(const fs::path& path, const FileManager& fileManager)
{
    // A folder, like a missing file, counts as 0 bytes, so fileMatches() rejects it and install()
    // treats the partial file as not begun.
    if (fileManager.isDirectory(path))
        return 0;
    return static_cast<std::int64_t>(fileManager.fileSize(path).value_or(0));
}

// Accepts lower-case digits only, so the text must be lower-cased first. An empty text passes,
// which is why piece() tests for that separately.
bool isHex(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool isWanted(std::string_view name)
{
    // Compares the whole catalog path, so a file of the same name inside a subfolder is not
    // wanted.
    return name == "encoder.int8.onnx" || name == "decoder.int8.onnx" || name == "joiner.int8.onnx" || name == tokensFile;
}

// A catalog path that may be written below the install folder, or none.
std::optional<std::string> safeRelative(std::string_view path)
{
    std::string text = trimmed(path);
    // Looks at the trimmed text, so leading blanks cannot hide a slash. Any ".." is refused, even
    // inside a name such as "a..b", which keeps the joined path below the install folder.
    if (text.empty() || text.starts_with('/') || text.find("..") != std::string::npos)
        return std::nullopt;
    return text;
}

void removeQuietly(const fs::path& path, FileManager& fileManager)
{
    try {
        fileManager.removeItem(path);
    } catch (const std::exception&) {
        // A leftover partial file is checked again before it is ever used.
    }
}

fs::path withSuffix(const fs::path& path, std::string_view suffix)
{
    // Appends to the whole text: "tokens.txt" becomes "tokens.txt.partial". Joining with "/" would
    // name a child instead, and replacing the extension would lose ".txt".
    return fs::path(path.string() + std::string(suffix));
}

// Moves a verified partial file into place, keeping a different former file as "<F>.previous".
void promote(const fs::path& partial, const fs::path& final, FileManager& fileManager)
{
    if (fileManager.exists(final)) {
        const fs::path previous = withSuffix(final, ".previous");
        // Clears the older copy first, so at most one former version of a file is kept beside it.
        removeQuietly(previous, fileManager);
        try {
            fileManager.moveItem(final, previous);
        } catch (const std::exception&) {
            // The rename below replaces the former file then.
        }
    }
    fileManager.rename(partial, final);
}

} // namespace

std::string ParakeetModel::sha256Hex(std::string_view bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    return hex(digest, length);
}

std::optional<std::string> ParakeetModel::sha256File(const fs::path& file)
{
    return fileDigest(EVP_sha256(), file, {});
}

std::optional<std::string> ParakeetModel::gitBlob(const fs::path& file, std::int64_t count)
{
    // The zero byte is added as a one-character string, because appending the literal "\0" would
    // add nothing. For 5 bytes the prefix is "blob 5" and a zero byte, 7 bytes in all. A count
    // that differs from the real length gives another identifier.
    return fileDigest(EVP_sha1(), file, "blob " + std::to_string(count) + std::string(1, '\0'));
}

bool ParakeetModel::fileMatches(const fs::path& file, const Piece& piece, const FileManager& fileManager)
{
    const std::int64_t size = byteCount(file, fileManager);
    // The cheap size test comes first, so a file of the wrong length is turned down without being
    // read.
    if (size < 1 || (piece.bytes > 0 && size != piece.bytes))
        return false;
    // An unreadable file yields no digest, and an empty optional never equals a string, so it
    // counts as no match. A piece without either digest matches nothing.
    if (!piece.sha256.empty())
        return sha256File(file) == asciiLowercased(piece.sha256);
    if (!piece.gitBlob.empty())
        return gitBlob(file, size) == asciiLowercased(piece.gitBlob);
    return false;
}

std::string ParakeetModel::progressLine(std::int64_t done, std::int64_t total)
{
    constexpr std::string_view line = "Downloading the transcription model.";
    if (total < 1)
        return std::string(line);
    // Stays 100 when done has reached or passed the total. Below that the division truncates: 2 of
    // 3 gives 66, and 999 of 1000 gives 99.
    std::int64_t percent = 100;
    if (done <= 0)
        percent = 0;
    else if (done < total)
        // done × 100 would overflow only for counts beyond any disk; the total is divided first
        // then, which can round up, and an unfinished download never shows 100.
        percent = done <= std::numeric_limits<std::int64_t>::max() / 100 ? done * 100 / total
                                                                        : std::min<std::int64_t>(99, done / (total / 100));
    return std::string(line) + " " + std::to_string(percent) + "%";
}

std::vector<std::string> ParakeetModel::wantedNames(std::string_view catalog)
{
    // With exceptions off, a malformed body parses to a discarded value, which is not an object
    // and so ends in an empty list.
    const nlohmann::json document = nlohmann::json::parse(catalog, nullptr, /*allow_exceptions=*/false);
    std::vector<std::string> names;
    if (!document.is_object())
        return names;
    const auto siblings = document.find("siblings");
    if (siblings == document.end() || !siblings->is_array())
        return names;
    for (const nlohmann::json& sibling : *siblings) {
        if (!sibling.is_object())
            continue;
        const auto name = sibling.find("rfilename");
        if (name != sibling.end() && name->is_string() && isWanted(name->get_ref<const std::string&>()))
            names.push_back(name->get<std::string>());
    }
    // Makes the order of probes and downloads independent of the catalog's order. A name listed
    // twice stays twice; install() then finds the second one already in place.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<ParakeetModel::Piece> ParakeetModel::piece(const std::string& path, std::string_view etag, std::int64_t bytes)
{
    auto trim = [](std::string_view text, std::string_view marks) {
        const auto first = text.find_first_not_of(marks);
        if (first == std::string_view::npos)
            return std::string_view();
        return text.substr(first, text.find_last_not_of(marks) - first + 1);
    };
    // For W/"ab12" the first trim removes only the closing quote, since the text begins with W.
    // The weak mark is then cut off and the second trim removes the opening quote, leaving ab12.
    std::string tag = asciiLowercased(trim(etag, "\" \n"));
    if (tag.starts_with("w/"))
        tag = std::string(trim(std::string_view(tag).substr(2), "\""));
    if (tag.empty() || bytes < 0 || !isHex(tag))
        return std::nullopt;
    if (tag.size() == 64)
        return Piece {path, tag, {}, bytes};
    if (tag.size() == 40)
        return Piece {path, {}, tag, bytes};
    return std::nullopt;
}

fs::path ParakeetModel::install(const std::vector<Piece>& pieces, const fs::path& folder, const Fetch& fetch,
    const std::function<bool()>& cancelled, const Progress& progress, FileManager& fileManager)
{
    fileManager.createDirectories(folder);
    std::int64_t total = 0;
    // Pieces of unknown size add nothing here or in `finished`. If no size is known the total is
    // 0, and progressLine() shows no percentage.
    for (const Piece& piece : pieces)
        total += std::max<std::int64_t>(piece.bytes, 0);
    std::int64_t done = 0;
    progress(0, total);
    // Progress moves once per finished piece, not during a fetch. Pieces that were already in
    // place count too, so a resumed run still reaches the total.
    auto finished = [&](const Piece& piece) {
        done += std::max<std::int64_t>(piece.bytes, 0);
        progress(done, total);
    };
    auto checkCancelled = [&] {
        if (cancelled())
            throw ParakeetError::cancelled();
    };
    for (const Piece& piece : pieces) {
        checkCancelled();
        const auto relative = safeRelative(piece.relativePath);
        if (!relative)
            throw ParakeetError("The model file name is not valid");
        const fs::path final = folder / *relative;
        fileManager.createDirectories(final.parent_path());
        if (fileMatches(final, piece, fileManager)) {
            finished(piece);
            continue;
        }
        const fs::path partial = withSuffix(final, ".partial");
        std::int64_t have = byteCount(partial, fileManager);
        // With 100 bytes stated, a partial file of 120 is dropped, one of 40 is resumed from 40,
        // and one of exactly 100 is verified without a fetch. With no stated size neither branch
        // applies, and the fetch is handed whatever length is there.
        if (piece.bytes >= 1 && have > piece.bytes) {
            removeQuietly(partial, fileManager);
            have = 0;
        }
        if (piece.bytes >= 1 && have == piece.bytes) {
            if (fileMatches(partial, piece, fileManager)) {
                promote(partial, final, fileManager);
                finished(piece);
                continue;
            }
            removeQuietly(partial, fileManager);
            have = 0;
        }
        checkCancelled();
        try {
            fetch(piece, partial, have);
        } catch (const ParakeetError&) {
            // Passes on unchanged, so that the handler below does not replace its sentence.
            throw;
        } catch (const std::exception& error) {
            throw ParakeetError(StoredFile::failure(error));
        }
        // Must come before the digest check: a stopped fetch may leave a short file, which would
        // be reported as a mismatch and deleted instead of being kept for resuming.
        checkCancelled();
        if (!fileMatches(partial, piece, fileManager)) {
            removeQuietly(partial, fileManager);
            throw ParakeetError::checksum();
        }
        promote(partial, final, fileManager);
        finished(piece);
    }
    // download() insists only on the tokens file in the catalog, so a catalog lacking one of the
    // networks gets as far as this check.
    if (!validated(folder, fileManager))
        throw ParakeetError("The download is not a complete Parakeet model");
    return folder;
}

fs::path ParakeetModel::download(const fs::path& home, ParakeetTransfer& transfer, FileManager& fileManager,
    const Progress& progress, const ParakeetHub& hub)
{
    const auto catalog = hub.catalogURL();
    if (transfer.isCancelled())
        throw ParakeetError::cancelled();
    if (!catalog)
        throw ParakeetError("The model catalog address is not valid");
    const std::vector<std::string> names = wantedNames(ParakeetRequests::pullData(*catalog, transfer, hub));
    if (std::find(names.begin(), names.end(), tokensFile) == names.end())
        throw ParakeetError("The model catalog did not list the Parakeet files");

    // Every file is probed before the first is fetched, so the total is known from the start and a
    // missing checksum ends the run before anything is written.
    std::vector<Piece> pieces;
    for (const std::string& name : names) {
        const auto address = hub.fileURL(name);
        if (transfer.isCancelled())
            throw ParakeetError::cancelled();
        if (!address)
            throw ParakeetError("The model file address is not valid");
        const auto answer = ParakeetRequests::head(*address, transfer, hub);
        auto found = piece(name, answer.etag, answer.bytes);
        if (!found)
            throw ParakeetError("The model catalog did not include a checksum for " + name);
        pieces.push_back(std::move(*found));
    }

    auto fetch = [&](const Piece& piece, const fs::path& partial, std::int64_t already) {
        const auto address = hub.fileURL(piece.relativePath);
        if (!address)
            throw ParakeetError("The model file address is not valid");
        ParakeetRequests::pull(*address, partial, already, piece.bytes, transfer, hub);
    };
    const fs::path folder = install(pieces, modelsFolder(home), fetch, [&transfer] { return transfer.isCancelled(); },
        progress, fileManager);
    // Reached only when install() returned normally; any exception above leaves the earlier choice
    // as it was.
    remember(folder, home, fileManager);
    return folder;
}

} // namespace ostrel
