// The one way the studio reads a file it keeps (settings, catalog, journals, queues): the bytes,
// or why there are none. No more than a file's limit is ever read, whatever size it claims, and
// anything but a plain file (a pipe, a device, a folder, a socket) is refused before it is opened
// for reading, so a runaway or planted file cannot stall the start or fill memory; such a file is
// left as it is. Never throws. Any thread.
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

namespace ostrel {

class FileManager;

struct StoredFile {
    enum class Kind { text, missing, unreadable, tooLarge, notPlainFile };

    // The limit of the small files (settings, queues, journals, a take's side files): far above
    // any the studio writes.
    static constexpr std::uintmax_t largest = std::uintmax_t {32} << 20;
    // The limit of the files that grow with the library (the catalog, the take layout's move log):
    // some 4 MB at 10,000 takes, so room for over 150,000 takes, while a catalog this large,
    // parsed as JSONFile parses (within its count of values), keeps the studio under 1.5 GB.
    static constexpr std::uintmax_t largestLibraryFile = std::uintmax_t {64} << 20;

    // What the sentences below say after the file's name.
    static constexpr const char* damagedWords = "is damaged and was not replaced";
    static constexpr const char* tooLargeWords = "is too large to read and was not replaced";
    static constexpr const char* notPlainFileWords = "is not a plain file and was left as it is";

    Kind kind = Kind::missing;
    std::string bytes; // the whole file when kind is text
    std::string error; // the system's description of the failure when kind is unreadable

    // Nothing at the path is missing; an unreadable file, one over `limit` or anything but a plain
    // file (a link to one is followed) is not text.
    [[nodiscard]] static StoredFile read(const std::filesystem::path& path, const FileManager& fileManager,
        std::uintmax_t limit = largest);
    // The bytes, or none for anything but text.
    [[nodiscard]] static std::optional<std::string> text(const std::filesystem::path& path, const FileManager& fileManager,
        std::uintmax_t limit = largest);

    [[nodiscard]] bool isText() const { return kind == Kind::text; }

    // What a page says first of a stored file it cannot use, naming it and where it is (a path
    // of a name alone gives the name alone):
    // "settings.json in /home/a/.ostrel is damaged and was not replaced".
    [[nodiscard]] static std::string damaged(const std::filesystem::path& path);
    // "studio-catalog.json in /home/a/.ostrel is too large to read and was not replaced".
    [[nodiscard]] static std::string tooLarge(const std::filesystem::path& path);
    // "settings.json in /home/a/.ostrel is not a plain file and was left as it is".
    [[nodiscard]] static std::string notPlainFile(const std::filesystem::path& path);
    // The file with its folder, as the sentences above begin: "settings.json in /home/a/.ostrel".
    [[nodiscard]] static std::string named(const std::filesystem::path& path);
    // The sentence of a file that is no text: too large, not a plain file, or else damaged.
    [[nodiscard]] std::string refusal(const std::filesystem::path& path) const;

    // The one sentence a page, a note or the log says of a failure of the studio's stores. A
    // file-system error on a path in the data folder that went away (HeldFolder) gives
    // HeldFolder's sentence, whatever the system said. Else a file-system error names its file and what could not be done with it (read, written, moved,
    // removed, copied, else used), in the system's words for why ("studio-catalog.json in
    // /home/a/.ostrel could not be written: No space left on device."); another system error is its
    // reason as a sentence ("Permission denied."); any other failure (a UserError's words, which
    // may be a clause: "could not read the studio catalog") is said as it is. The library's own
    // wording of a file-system error never reaches a page.
    [[nodiscard]] static std::string failure(const std::exception& error);
};

} // namespace ostrel
