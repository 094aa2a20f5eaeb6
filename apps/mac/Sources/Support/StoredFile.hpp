// The one way the studio reads a file it keeps (settings, catalog, journals, queues): the bytes,
// or why there are none. A file larger than any the studio writes is refused before a byte is
// read, so a runaway or planted file cannot stall the start or fill memory; it counts as damaged
// and is left as it is. Never throws. Any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace ostrel {

class FileManager;

struct StoredFile {
    enum class Kind { text, missing, unreadable, tooLarge };

    // Far above the largest catalog of a busy library (some 4 MB at 10,000 takes).
    static constexpr std::uintmax_t largest = std::uintmax_t {32} << 20;

    Kind kind = Kind::missing;
    std::string bytes; // the whole file when kind is text

    // Nothing at the path is missing; a folder, an unreadable file or one over `largest` is not text.
    [[nodiscard]] static StoredFile read(const std::filesystem::path& path, const FileManager& fileManager);
    // The bytes, or none for anything but text.
    [[nodiscard]] static std::optional<std::string> text(const std::filesystem::path& path, const FileManager& fileManager);

    [[nodiscard]] bool isText() const { return kind == Kind::text; }

    // What a page says first of a stored file it cannot use, naming it and where it is:
    // "settings.json in /home/a/.ostrel is damaged and was not replaced".
    [[nodiscard]] static std::string damaged(const std::filesystem::path& path);
};

} // namespace ostrel
