// What a library refresh reads, stamped with a look at each file instead of a read: the settings
// file, the recording folder's own entry (its top-level takes), the catalog, the recovery journal
// and the move log beside it, any other files the caller names (the upload queue), the takes the
// caller has open and those the editor windows hold. Equal stamps mean a refresh would read what
// the last one read, so a page can skip a pass over the whole library. Any thread; never throws.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ostrel {

class FileManager;
struct LegacyPaths;

class LibraryStamp {
public:
    [[nodiscard]] static LibraryStamp read(const LegacyPaths& paths, const std::vector<std::filesystem::path>& others,
        std::vector<std::string> open, const FileManager& fileManager);

    bool operator==(const LibraryStamp&) const = default;

private:
    struct File {
        std::filesystem::path path;
        std::optional<std::filesystem::file_time_type> modified;
        std::optional<std::uintmax_t> size;

        bool operator==(const File&) const = default;
    };

    std::vector<File> m_files;
    std::vector<std::string> m_open;
    std::set<std::string> m_watched;
};

} // namespace ostrel
