// The images a presenter imports to stand behind the cut-out person. Each accepted image is copied
// into the data folder's "backgrounds" folder under its SHA-256 digest and detected type
// ("<64 hex digits>.png|jpg|heic|tiff"), and decoded on demand at the size the compositor needs:
// orientation applied, cropped to fill, over a grey fill, with the two most recently used
// pictures cached.
//
// importImage throws BackgroundLibrary::ImportError with the sentence for the presenter, or the
// file system's error unchanged. decode never throws (none when the image cannot be had). Any
// thread: one lock guards the cache and every decode; the compositor decodes under its own lock,
// so this lock always comes after it.
#pragma once

#include "Support/FileManager.hpp"
#include "Support/UserError.hpp"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class BackgroundLibrary {
public:
    class ImportError : public UserError {
    public:
        using UserError::UserError;
        [[nodiscard]] std::string errorDescription() const { return what(); }
    };

    static constexpr std::uintmax_t maximumBytes = 41943040; // 40 MiB
    static constexpr std::string_view unreadable = "The background image could not be read. Showing blur instead.";
    static constexpr std::string_view wrongType = "Choose a PNG, JPEG, HEIC, or TIFF image.";
    static constexpr std::string_view tooLarge = "Choose an image smaller than 40 MB.";
    static constexpr std::string_view notAnImage = "The chosen file could not be read as an image.";

    // `home` holds the data folder; nothing is created until the first import.
    explicit BackgroundLibrary(const std::filesystem::path& home);

    [[nodiscard]] const std::filesystem::path& directory() const { return m_directory; }
    // Copies the image into the library (atomically; the same bytes give the same id) and returns
    // its id. The extension of `file` must be png, jpg, jpeg, heic or tiff in any case; the id's
    // extension follows the decoded type. The copy is written through `fileManager`.
    [[nodiscard]] std::string importImage(const std::filesystem::path& file,
        FileManager& fileManager = FileManager::standard());
    // The file of a well-formed id; none for any other name. Touches no disk.
    [[nodiscard]] std::optional<std::filesystem::path> file(std::string_view id) const;
    // The stored image as opaque BGRA of exactly width × height (each 1 ... 16384); none when it
    // cannot be read.
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> decode(std::string_view id, std::int64_t width,
        std::int64_t height);
    // How many pictures were decoded rather than served from the cache.
    [[nodiscard]] std::int64_t decodes() const;

private:
    struct Entry {
        std::string id;
        std::int64_t width = 0;
        std::int64_t height = 0;
        std::vector<std::uint8_t> bytes;
    };

    std::filesystem::path m_directory;
    mutable std::mutex m_lock;
    std::vector<Entry> m_cache; // oldest first, at most 2
    std::int64_t m_decodes = 0;
};

} // namespace ostrel
