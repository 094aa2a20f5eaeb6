// Tags and display titles of takes. Both live only in the take's catalog row: the movie keeps its
// name and place. The rules, the desk operations that run them in one catalog transaction each,
// and the pure texts and filters of the library page.
//
// The rules and desk operations throw LibraryError ("a tag needs a name", "a recording needs a
// path", "that take is not in the library") and the transaction's own failures. Caller's thread.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class FileManager;
class TimeZone;
struct LegacyPaths;
struct LibraryView;

namespace LibraryRules {
// Appends the trimmed tag unless the take has exactly it already; gives a take known only on disk
// its row first.
void addTag(nlohmann::json& catalog, std::string_view path, std::string_view tag);
// Stores the trimmed title; an empty one clears it so the derived name shows again.
void renameTake(nlohmann::json& catalog, std::string_view path, std::string_view title);
} // namespace LibraryRules

namespace LibraryDesk {
LibraryView addTag(const LegacyPaths& paths, std::string_view path, std::string_view tag, FileManager& fileManager);
LibraryView renameTake(const LegacyPaths& paths, std::string_view path, std::string_view title,
    FileManager& fileManager);
} // namespace LibraryDesk

namespace LibraryTag {
[[nodiscard]] std::string notice(std::string_view tag);
// True for an empty query, else when a lower-cased tag contains the lower-cased (untrimmed) query.
[[nodiscard]] bool shows(const std::vector<std::string>& tags, std::string_view query);
// Without every copy of `path` when it is picked, with it appended otherwise.
[[nodiscard]] std::vector<std::string> toggle(const std::vector<std::string>& picked, std::string_view path);
[[nodiscard]] bool canTag(const std::vector<std::string>& picked, std::string_view tag);
} // namespace LibraryTag

namespace LibraryRename {
// The trimmed title, else the label of the take's file name, else the file name itself.
[[nodiscard]] std::string shownTitle(std::string_view path, std::string_view title, const TimeZone& timeZone);
[[nodiscard]] std::string notice(std::string_view title);
} // namespace LibraryRename

} // namespace ostrel
