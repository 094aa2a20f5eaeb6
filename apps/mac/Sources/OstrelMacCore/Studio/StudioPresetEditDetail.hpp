// The preset row format of the studio catalog, shared by the preset operations
// (StudioPresetEdit.cpp) and the row readers and writers (StudioPresetRows.cpp). Readers take the
// value under a key, or nullptr when the key is absent; none of them throws unless it says so.
#pragma once

#include "Studio/StudioPresetRecord.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::detail {

// A text; a number as its decimal text; nothing else.
[[nodiscard]] std::optional<std::string> presetString(const nlohmann::json* value);
// presetString() trimmed, or `fallback` when that is missing or empty.
[[nodiscard]] std::string storedText(const nlohmann::json* value, std::string_view fallback);
// A text trimmed and lower-cased; "" for anything else.
[[nodiscard]] std::string token(const nlohmann::json* value);
// A number that is not a Boolean.
[[nodiscard]] std::optional<double> number(const nlohmann::json* value);
// A Boolean; 0 and 1 are not flags.
[[nodiscard]] std::optional<bool> flag(const nlohmann::json* value);

// The trimmed name; throws StudioPresetError "a preset needs a name" or "a preset name is at most
// 40 letters".
[[nodiscard]] std::string presetName(std::string_view name);

// The "presets" list as it is (no key: empty); throws StudioPresetError for a value that is not
// a list.
[[nodiscard]] nlohmann::json presetRows(const nlohmann::json& catalog);
// Whether the element is an object whose "id" (a text, or a number's decimal text) is `id`.
[[nodiscard]] bool isRow(const nlohmann::json& element, std::string_view id);
[[nodiscard]] std::optional<std::size_t> index(std::string_view id, const nlohmann::json& rows);

[[nodiscard]] StudioPresetList list(const nlohmann::json& catalog);
[[nodiscard]] std::optional<StudioPresetRecord> record(const nlohmann::json& row);
[[nodiscard]] std::map<std::string, std::string> displayNames(const nlohmann::json& row);
[[nodiscard]] std::vector<std::string> microphoneIDs(const nlohmann::json& row);
// The numbers whose integer value is 1 ... 2^32 - 1, without repeats, first kept; empty for a
// value that is not a list.
[[nodiscard]] std::vector<std::uint32_t> screenIDs(const nlohmann::json& list);
[[nodiscard]] LookSetup setup(const nlohmann::json& row);

// Each writer changes the row in place; an absent argument leaves its key as it is.
void writeDevices(nlohmann::json& row, const std::optional<std::map<std::string, std::string>>& displayNames,
    const std::optional<std::string>& cameraID, const std::optional<std::vector<std::string>>& microphoneIDs);
void writeScreensInUse(nlohmann::json& row, const std::optional<std::vector<std::uint32_t>>& screens,
    const nlohmann::json& catalog);
void writeSetup(nlohmann::json& row, const LookSetup& setup);

// The ids as JSON integers.
[[nodiscard]] nlohmann::json screenList(const std::vector<std::uint32_t>& ids);

} // namespace ostrel::detail
