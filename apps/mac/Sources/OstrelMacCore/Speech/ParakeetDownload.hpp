// Downloading the speech model from the model hub: the catalog names the model's files, a HEAD
// request per file gives its digest and size (SHA-256 for the large networks, the Git blob
// identifier for small files), and each file is fetched into "<file>.partial" beside its final
// place, resumed with a range request after an interruption, verified, and moved into the install
// folder. No digest is built into the studio: every expectation comes from the hub's answers.
//
// download() blocks its thread until done and is run off the main thread; requests run one after
// another. Failures throw ParakeetError with the sentences below, except the file system's own
// errors from creating folders and moving files, which pass through. Any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class FileManager;
class ParakeetTransfer;
struct ParakeetHub;

namespace ParakeetModel {

// One model file: its path in the repository (also below the install folder), exactly one of its
// two digests (lower-case hexadecimal), and the size the hub states (0 when it states none).
struct Piece {
    std::string relativePath;
    std::string sha256;
    std::string gitBlob;
    std::int64_t bytes = 0;

    bool operator==(const Piece&) const = default;
};

using Progress = std::function<void(std::int64_t done, std::int64_t total)>;
// Brings a piece into its partial file, `already` bytes being there; throws on failure.
using Fetch = std::function<void(const Piece& piece, const std::filesystem::path& partial, std::int64_t already)>;

// Fetches the catalog, probes each wanted file and installs them into modelsFolder(home), then
// remembers it. Throws ParakeetError "Download cancelled" once `transfer` is stopped, "The model
// catalog address is not valid", "The model catalog did not list the Parakeet files" (no
// "tokens.txt" among the wanted names; no probe is made then), "The model catalog did not include
// a checksum for <name>", the probe, fetch and install errors below, or a transport error's
// description; the remembered folder is untouched then.
std::filesystem::path download(const std::filesystem::path& home, ParakeetTransfer& transfer, FileManager& fileManager,
    const Progress& progress, const ParakeetHub& hub);

// Installs the pieces into `folder` one by one: a file already matching its piece is kept, a
// partial file of the stated size that matches is promoted without a fetch, any other partial
// file is resumed (or dropped when it is longer than stated). Throws "Download cancelled" when
// `cancelled` says so before or after a fetch, "The model file name is not valid" (empty,
// absolute or holding "..", before anything of that piece is written), "The download did not
// match its checksum" (the partial file is deleted), "The download is not a complete Parakeet
// model"; a fetch's ParakeetError passes through and any other error becomes one with its
// description, the partial file staying for a later attempt.
std::filesystem::path install(const std::vector<Piece>& pieces, const std::filesystem::path& folder, const Fetch& fetch,
    const std::function<bool()>& cancelled, const Progress& progress, FileManager& fileManager);

// "Downloading the transcription model." when total < 1, else that and " <p>%" with
// p = done × 100 / total, truncated and limited to 0…100.
[[nodiscard]] std::string progressLine(std::int64_t done, std::int64_t total);

// The wanted paths of a catalog body ("siblings"[]."rfilename"), the four model files and nothing
// else, sorted; empty for a body that is not such an object.
[[nodiscard]] std::vector<std::string> wantedNames(std::string_view catalog);

// A piece for an entity tag: quotes, blanks and a weak "W/" mark are dropped and the tag
// lower-cased; 64 hexadecimal digits are a SHA-256, 40 a Git blob; none otherwise or for a
// negative size.
[[nodiscard]] std::optional<Piece> piece(const std::string& path, std::string_view etag, std::int64_t bytes);

[[nodiscard]] std::string sha256Hex(std::string_view bytes);
// SHA-256 of a file, read in 1 MiB chunks; none when it cannot be read.
[[nodiscard]] std::optional<std::string> sha256File(const std::filesystem::path& file);
// The Git blob identifier of a file of `count` bytes: SHA-1 of "blob <count>\0" and the contents.
[[nodiscard]] std::optional<std::string> gitBlob(const std::filesystem::path& file, std::int64_t count);
// Whether the file is not empty, has the stated size (when one is stated) and the piece's digest.
[[nodiscard]] bool fileMatches(const std::filesystem::path& file, const Piece& piece, const FileManager& fileManager);

} // namespace ParakeetModel
} // namespace ostrel
