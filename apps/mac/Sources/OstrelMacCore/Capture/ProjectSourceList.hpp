// The presenter's picks for project sessions, stored in project-sources.json in the data folder,
// and the rules that refuse a pick: a blank device, a source picked twice, or a seventh source of
// its class (video or audio). The list is a value: the pages and the studio controller load it,
// change their copy and save it after each change, on the main thread.
//
// A file that cannot be read or does not hold a valid list loads as the empty unseeded list, as
// if it were missing, so that its callers seed a fresh list and save it over the old file: the
// one stored file a damage does not freeze, since the project page has no other way out. The
// damaged bytes are kept beside it first (project-sources.json.damaged), and read() tells a
// damaged file from a missing one. Refusals and save failures are returned as texts; nothing throws.
#pragma once

#include "Capture/ProjectSourcePick.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class FileManager;
struct ProjectStudioSource;

struct ProjectSourceList {
    static constexpr int limitPerClass = 6;

    std::vector<ProjectSourcePick> picks;
    // Seeded from the studio or changed by the presenter; a seeded list is never seeded again.
    bool seeded = false;

    // Why the source may not be added (or may not replace the pick `replacing`): "Choose a source.",
    // "That source is already in the session.", "Limit is 6 video sources", "Limit is 6 audio
    // sources". The device id is compared untrimmed and exactly; only a blank test trims it.
    [[nodiscard]] std::optional<std::string> refusal(ProjectSourceKind kind, std::string_view deviceID,
        const std::optional<std::string>& replacing = std::nullopt) const;
    // Appends a pick with a new UUID, or returns the refusal and changes nothing.
    [[nodiscard]] std::optional<std::string> add(ProjectSourceKind kind, std::string deviceID, std::string label);
    // Points the pick at another device of its kind; "That source is no longer in the session." for
    // an id that is not in the list.
    [[nodiscard]] std::optional<std::string> replace(const std::string& id, std::string deviceID, std::string label);
    // Drops every pick of that id; marks the list seeded even when nothing was dropped.
    void remove(const std::string& id);
    // Once: the studio's sources that are not refused, each under a new UUID.
    void seed(const std::vector<ProjectStudioSource>& studio);

    // <home>/.ostrel/project-sources.json
    [[nodiscard]] static std::filesystem::path file(const std::filesystem::path& home);
    // <home>/.ostrel/project-sources.json.damaged: the last damaged file a save replaced.
    [[nodiscard]] static std::filesystem::path damagedCopy(const std::filesystem::path& home);
    [[nodiscard]] static ProjectSourceList load(const std::filesystem::path& home, const FileManager& fileManager);

    struct Loaded;
    [[nodiscard]] static Loaded read(const std::filesystem::path& home, const FileManager& fileManager);

    // Written pretty-printed with sorted keys, atomically, over a damaged file once its bytes are
    // kept in damagedCopy(). The system's description of a failure (nothing written then); none
    // on success.
    [[nodiscard]] std::optional<std::string> save(const std::filesystem::path& home, FileManager& fileManager) const;

    bool operator==(const ProjectSourceList&) const = default;
};

struct ProjectSourceList::Loaded {
    ProjectSourceList list;
    bool damaged = false; // the file exists but holds no valid list
};

} // namespace ostrel
