// A file manager for one pass over a large library: the questions such a pass asks of every take
// (is anything there, is it a folder, what does this folder hold) are answered from folder
// listings, each folder listed once, instead of a look at the disk per question. Everything else
// goes to the file manager beneath, and every change made through this one forgets the listings
// that change may touch, so the pass sees its own moves and writes.
//
// Only paths inside the folders handed to cover() are answered from listings; a path that is not
// plain (relative, or with "." or ".." parts) always goes beneath. Changes that others make after
// a folder was listed are not seen: one object serves one pass and is then dropped. Not for
// several threads at once. Throws what the file manager beneath throws.
#pragma once

#include "Support/FileManager.hpp"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <functional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class ListedFiles final : public FileManager {
public:
    explicit ListedFiles(FileManager& base);
    ~ListedFiles() override;
    ListedFiles(const ListedFiles&) = delete;
    ListedFiles& operator=(const ListedFiles&) = delete;
    // Over a file manager the pass only reads through: a change made through it throws
    // std::logic_error.
    explicit ListedFiles(const FileManager& base);

    // The listed files a pass uses: `files` itself when it already is one (passes run one after the
    // other then share its listings), else a new one over `files`, kept in `made`.
    [[nodiscard]] static ListedFiles& over(FileManager& files, std::unique_ptr<ListedFiles>& made);
    [[nodiscard]] static const ListedFiles& over(const FileManager& files, std::unique_ptr<ListedFiles>& made);

    // The file manager the listings are read from.
    [[nodiscard]] const FileManager& beneath() const { return m_base; }
    // Is `files` the real file manager, or listed files over it? Only then may what a file held be
    // kept by its stamp (a stand-in may fail a read on purpose).
    [[nodiscard]] static bool readsTheDisk(const FileManager& files);

    // From now on the paths inside `folder` (not the folder itself) are answered from listings.
    // Only changes what is cached, hence const.
    void cover(const std::filesystem::path& folder) const;

    // A document a pass reads whole can be handed to the next reader of the same file in the pass
    // (JSONFile::load) instead of a second read and parse, as long as the file is still the one it
    // was (the same file, size and times: any write replaces or touches it). watchDocument() notes
    // the file before the pass reads it, and again after each change made through this object;
    // keepDocument() then keeps the document as the file stood at the last note (nothing when the
    // file was not watched). Taken once.
    void watchDocument(const std::filesystem::path& path) const;
    void keepDocument(const std::filesystem::path& path, nlohmann::json document) const;
    [[nodiscard]] std::unique_ptr<nlohmann::json> takeDocument(const std::filesystem::path& path) const;

    [[nodiscard]] bool exists(const std::filesystem::path& path) const override;
    [[nodiscard]] bool isDirectory(const std::filesystem::path& path) const override;
    [[nodiscard]] bool isRegularFile(const std::filesystem::path& path) const override;
    [[nodiscard]] std::filesystem::file_type entryType(const std::filesystem::path& path) const override;
    [[nodiscard]] std::vector<std::filesystem::path> contentsOfDirectory(const std::filesystem::path& path) const override;
    [[nodiscard]] std::vector<FolderEntry> entriesOfDirectory(const std::filesystem::path& path) const override;
    [[nodiscard]] std::vector<Name> namesInDirectory(const std::filesystem::path& path) const override;
    // namesInDirectory() of a covered folder as this object holds it, without a copy; null when
    // the folder is not covered, not there or cannot be listed (ask namesInDirectory() then).
    // Valid until the next change made through this object.
    [[nodiscard]] const std::vector<Name>* heldNames(const std::string& path) const;
    // The held listing when `files` is listed files, else null: a walk reads each folder once.
    [[nodiscard]] static const std::vector<Name>* heldNames(const FileManager& files, const std::string& path);

    [[nodiscard]] std::string readFile(const std::filesystem::path& path, std::uintmax_t limit) const override;
    void writeFile(const std::filesystem::path& path, std::string_view bytes,
        std::optional<std::filesystem::perms> mode = std::nullopt) override;
    void createDirectories(const std::filesystem::path& path) override;
    void rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    void moveItem(const std::filesystem::path& from, const std::filesystem::path& to) override;
    void copyItem(const std::filesystem::path& from, const std::filesystem::path& to) override;
    void removeItem(const std::filesystem::path& path) override;
    void setPermissions(const std::filesystem::path& path, std::filesystem::perms mode) override;
    [[nodiscard]] std::optional<std::filesystem::perms> permissions(const std::filesystem::path& path) const override;
    [[nodiscard]] std::optional<std::filesystem::file_time_type> modificationTime(const std::filesystem::path& path) const override;
    void setModificationTime(const std::filesystem::path& path, std::filesystem::file_time_type time) override;
    [[nodiscard]] std::optional<std::uintmax_t> fileSize(const std::filesystem::path& path) const override;

private:
    // A folder's names, sorted; none when nothing (or a file) stands at the folder's path. A name
    // moved out of a listing is only marked gone (its type `none`): a pass that moves every take out
    // of one large folder would otherwise shift the rest of its listing at each move. The marked
    // names leave when the listing is next handed out whole.
    using Listing = std::optional<std::vector<Name>>;
    struct Held {
        Listing names;
        std::size_t gone = 0;
    };

    [[nodiscard]] bool isCovered(const std::string& path, bool orSelf) const;
    // The folder's listing as cached or read now; null when it cannot be read (ask beneath). May
    // hold names marked gone.
    [[nodiscard]] const Listing* listing(std::string_view folder) const;
    // The listing without the names marked gone, to be handed out whole.
    [[nodiscard]] const Listing* wholeListing(std::string_view folder) const;
    // The type of what stands at the path, from its folder's listing; none when the listing cannot
    // tell and the file manager beneath must be asked.
    [[nodiscard]] std::optional<std::filesystem::file_type> listedType(const std::filesystem::path& path) const;
    [[nodiscard]] FileManager& writable() const;
    // After a change at the path: its listing, those below it and its folder's are read again.
    void forget(const std::filesystem::path& path);
    // A watched or kept document at the path is noted as changed.
    void noteChange(const std::filesystem::path& path);
    // After a move made: the listings follow it, as `forget` of both paths would read them again.
    // The types are what the listings said of both paths before the move.
    void forgetMoved(const std::filesystem::path& from, const std::filesystem::path& to,
        std::optional<std::filesystem::file_type> fromType, std::optional<std::filesystem::file_type> toType);
    // Moves a file's entry from its folder's listing into the other's; false when the source
    // folder's listing is not held.
    [[nodiscard]] bool shiftEntry(const std::filesystem::path& from, const std::filesystem::path& to);
    // After folders were made on the way to the path; `made`: the change succeeded.
    void forgetMade(const std::filesystem::path& path, bool made);
    void dropListing(std::string_view folder) const;
    void dropAll() const;

    struct Kept;
    struct Watched;

    const FileManager& m_base;
    FileManager* m_writable = nullptr;
    mutable std::vector<std::string> m_scopes;
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    // The listings by folder, and the same folders in order, so that a change finds the folders
    // below it at once. The order is made at the first change: a pass that only reads never needs it.
    mutable std::unordered_map<std::string, Held, Hash, std::equal_to<>> m_listings;
    mutable std::set<std::string_view> m_folders;
    mutable bool m_foldersOrdered = false;
    // The folders asked about last: a pass asks about the entries of a take folder and of the day
    // folder above it in turn.
    struct Recent {
        const std::string* folder = nullptr;
        const Listing* listing = nullptr;
    };
    mutable std::array<Recent, 4> m_recent {};
    mutable std::size_t m_nextRecent = 0;
    mutable std::unique_ptr<Watched> m_watched;
    mutable std::unique_ptr<Kept> m_kept;
};

} // namespace ostrel
