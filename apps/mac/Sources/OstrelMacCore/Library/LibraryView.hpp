// The library view: the one value every library operation hands the pages. It holds what the
// studio catalog says (folders, categories, takes, trash, recovery offers, brand kits, the current
// project's prompter script, the shortcut table, the current project), completed from the disk:
// movies under the recording folder that the catalog does not know, and each take's transcript.
//
// Building a view never fails and never writes; it reads settings.json, scans the recording
// folder and reads the takes' side files. Runs on the caller's thread.
#pragma once

#include "Library/BrandKit.hpp"
#include "Library/LibraryRecovery.hpp"
#include "Library/LibraryShortcut.hpp"
#include "Library/PrompterScript.hpp"
#include "Library/StudioTrack.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <optional>
#include <vector>

namespace ostrel {

class FileManager;
struct LegacyPaths;

struct LibraryFolder {
    std::string id;
    std::string name;
    std::string projectID; // empty: the folder belongs to no project
    bool operator==(const LibraryFolder&) const = default;
};

struct LibraryCategory {
    std::string id;
    std::string name;
    bool operator==(const LibraryCategory&) const = default;
};

struct LibraryTake {
    std::string path; // as the take row or the disk scan gives it; identifies the take
    std::string title;
    std::string folderID;
    std::string categoryID;
    std::string projectID;
    std::vector<std::string> tags;
    bool trashed = false; // always false in a view
    std::string transcript;
    std::vector<StudioTrack> tracks; // the files of a project session, as its row lists them
    bool operator==(const LibraryTake&) const = default;
};

struct LibraryTrash {
    std::string id;
    std::string kind; // "take", "project", or "clip" in older catalogs
    std::string path;
    std::string name; // the name of the project a project entry holds, or the title of a take's
    bool operator==(const LibraryTrash&) const = default;
};

// A clip range of a take; not part of the view (a restore hands it back).
struct LibraryClip {
    std::string id;
    std::uint64_t startMs = 0;
    std::uint64_t endMs = 0;
    bool operator==(const LibraryClip&) const = default;
};

struct LibraryView {
    std::vector<LibraryFolder> folders;
    std::vector<LibraryCategory> categories;
    std::vector<LibraryTake> takes; // catalog rows first, then movies found only on disk
    std::vector<LibraryTrash> trash;
    std::vector<LibraryRecovery> recovery;
    std::vector<BrandKit> kits;
    PrompterScript prompter;
    std::vector<LibraryShortcut> shortcuts; // ascending by action
    std::string currentProjectID;
    std::string storageFolder;
    std::string note;
    // The catalog cannot be read: the takes are those found on disk, and no edit can be saved.
    bool readOnly = false;
    bool operator==(const LibraryView&) const = default;
};

namespace LibraryDesk {

// The recording folder as a path text: the trimmed "folder" of settings.json (a number counts as
// its text), else the data folder. A damaged settings file gives the data folder.
[[nodiscard]] std::string storageFolder(const LegacyPaths& paths, const FileManager& fileManager);

// What the catalog says beside its takes and its trash (offers, shortcuts, prompter, folders,
// categories, kits): the view without a pass over every row; touches no file.
[[nodiscard]] LibraryView offers(const nlohmann::json& catalog, std::string_view storage, std::string_view note);

// The view of a catalog alone; touches no file.
[[nodiscard]] LibraryView view(const nlohmann::json& catalog, std::string_view storage, std::string_view note);

// The view's take of the row at `path` (as view() gives it); none when the catalog shows no such
// take. Touches no file and passes over no other row.
[[nodiscard]] std::optional<LibraryTake> take(const nlohmann::json& catalog, std::string_view path);

// The view's trash of a catalog, as view() gives it.
[[nodiscard]] std::vector<LibraryTrash> trash(const nlohmann::json& catalog);

// The view completed from the disk: movies the catalog does not know, then every take's words.
// Once `stop` is asked the words are read no further (seconds in a big library): the view is
// then incomplete, for a caller that drops it.
[[nodiscard]] LibraryView present(LibraryView view, const nlohmann::json& catalog, std::string_view storage,
    const FileManager& fileManager, const std::stop_token& stop = {});

// The view with the movies found only on disk appended, in file-name order.
[[nodiscard]] LibraryView includingRecordings(LibraryView view, const nlohmann::json& catalog,
    std::string_view storage, const FileManager& fileManager);

// Recording keys of the takes that must not come back from the disk: discarded, trashed rows,
// and the take entries of the trash.
[[nodiscard]] std::set<std::string> hiddenRecordingKeys(const nlohmann::json& catalog);

// The form in which the library compares a take path with the disk: trimmed, symbolic links
// resolved, no "." or ".." left; empty for a blank path.
[[nodiscard]] std::string recordingKey(std::string_view path);

} // namespace LibraryDesk
} // namespace ostrel
