// Every operation that touches files goes through a FileManager, so that tests can make a chosen
// write, rename, create or permission change fail (FakeFileManager) and check that nothing was lost.
//
// The methods throw std::filesystem::filesystem_error on failure, except the queries, which answer
// "no" instead. Any thread may call them; the object holds no state of its own.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// What readFile() throws for a folder, pipe, device or socket: nothing was waited on or read.
class NotPlainFile : public std::filesystem::filesystem_error {
public:
    using std::filesystem::filesystem_error::filesystem_error;
};

class FileManager {
public:
    virtual ~FileManager();

    // The process-wide real file manager.
    static FileManager& standard();

    // Does anything (file, folder, or a link, even a dangling one) stand at the path?
    [[nodiscard]] virtual bool exists(const std::filesystem::path& path) const;
    [[nodiscard]] virtual bool isDirectory(const std::filesystem::path& path) const;
    [[nodiscard]] virtual bool isRegularFile(const std::filesystem::path& path) const;

    // The file's bytes (a link is followed), but never more than `limit` + 1 of them, so a caller
    // sees a file over its limit without reading it all, whatever size it claims. Anything but a
    // plain file throws NotPlainFile, before it could block or stream; an unreadable file throws.
    [[nodiscard]] virtual std::string readFile(const std::filesystem::path& path, std::uintmax_t limit) const;

    // Creates a new file, writes every byte and fsyncs it before closing. Something already at the
    // path, a link included, fails with EEXIST, so a temporary name planted by someone else is never
    // written through. The file gets `mode` when given (before any byte is written, so a secret is
    // never readable by others).
    virtual void writeFile(const std::filesystem::path& path, std::string_view bytes,
        std::optional<std::filesystem::perms> mode = std::nullopt);

    // Creates the folder and its parents; an existing folder is fine. The data folder that went
    // away while the studio runs (HeldFolder) is not made again, nor anything in it: that throws
    // the "No such file or directory" error, with HeldFolder's sentence.
    virtual void createDirectories(const std::filesystem::path& path);

    // rename(2): replaces `to` atomically when both are on one file system.
    virtual void rename(const std::filesystem::path& from, const std::filesystem::path& to);

    // Moves a file or folder to a path where nothing stands yet, copying across file systems.
    virtual void moveItem(const std::filesystem::path& from, const std::filesystem::path& to);

    // Copies a file or a folder tree to a path where nothing stands yet.
    virtual void copyItem(const std::filesystem::path& from, const std::filesystem::path& to);

    // Removes a file or a whole folder tree; nothing at the path is fine.
    virtual void removeItem(const std::filesystem::path& path);

    virtual void setPermissions(const std::filesystem::path& path, std::filesystem::perms mode);
    [[nodiscard]] virtual std::optional<std::filesystem::perms> permissions(const std::filesystem::path& path) const;

    // The entries of a folder, sorted by name; throws when the folder cannot be read.
    [[nodiscard]] virtual std::vector<std::filesystem::path> contentsOfDirectory(const std::filesystem::path& path) const;

    struct FolderEntry {
        std::filesystem::path path;
        bool isDirectory = false; // as isDirectory() answers: a link to a folder is one
        bool isLink = false; // the entry itself is a symbolic link
    };
    // As contentsOfDirectory(), with what each entry is, taken from the listing itself: only a
    // link costs a look at its target. For walks over large trees.
    [[nodiscard]] virtual std::vector<FolderEntry> entriesOfDirectory(const std::filesystem::path& path) const;

    // One entry of a folder as the listing names it: the name and the entry's own type (a link is
    // file_type::symlink, whatever it points at).
    struct Name {
        std::string name;
        std::filesystem::file_type type = std::filesystem::file_type::unknown;
    };
    // The names a folder holds, sorted; throws when the folder cannot be read. Nothing but the
    // listing is read and no path is made: for passes that look at many folders.
    [[nodiscard]] virtual std::vector<Name> namesInDirectory(const std::filesystem::path& path) const;

    // What stands at the path itself, a link not followed: file_type::not_found when nothing does,
    // file_type::none when the path cannot be looked at (a folder on the way that cannot be read).
    [[nodiscard]] virtual std::filesystem::file_type entryType(const std::filesystem::path& path) const;

    [[nodiscard]] virtual std::optional<std::filesystem::file_time_type> modificationTime(const std::filesystem::path& path) const;
    virtual void setModificationTime(const std::filesystem::path& path, std::filesystem::file_time_type time);
    [[nodiscard]] virtual std::optional<std::uintmax_t> fileSize(const std::filesystem::path& path) const;
};

} // namespace ostrel
