// Reading and unpacking an update archive, a gzip-compressed tar holding one top-level Ostrel.app,
// with libarchive. Every header is checked before anything is written: each name keeps the listing
// rule, only folders, files and symbolic links may appear, a link must stay inside Ostrel.app, and
// the unpacked size is capped. Extraction then writes no owners, modes 0755 (folders and programs)
// or 0644, never through a link and never above its folder, and the result is checked once more
// for anything that resolves outside the app.
//
// Throws UpdateError: "The archive is not the Ostrel app." (no entries, a name outside the bundle
// folder, another entry type, a damaged archive), "The archive tried to write outside the app."
// (an absolute name, "..", a backslash, a link leaving the app, an item resolving outside it) and
// "The update archive is too large.". Blocks its thread on the file system.
#pragma once

#include <cstdint>
#include <filesystem>

namespace ostrel::UpdateArchive {

struct Limits {
    std::uint64_t unpackedBytes = 0; // the sum of the regular files' sizes
    std::uint64_t entries = 100'000;
};

// Reads every header of the archive and applies the rules above without writing anything. The
// listing rule: each name is split at every line break (empty pieces dropped), a leading "./" is
// ignored, and every piece must be "Ostrel.app" or start with "Ostrel.app/"; the first entry that
// fails decides the sentence.
void check(const std::filesystem::path& archive, const Limits& limits);

// Unpacks the checked archive into `folder`, which exists and is empty.
void extract(const std::filesystem::path& archive, const std::filesystem::path& folder, const Limits& limits);

// Everything below `folder` must resolve (links followed) to `app` or inside it.
void assertContained(const std::filesystem::path& folder, const std::filesystem::path& app);

} // namespace ostrel::UpdateArchive
