// Reading a JSON side file, and the field readers that every side-file parser takes values out of
// a decoded object with. The readers are strict about JSON's own types: a whole-number reader
// refuses 5.0 and 1e3, Booleans are never numbers and numbers never Booleans.
//
// A reader takes the value found under a key, or nullptr when the key is absent (see member()).
// The throwing readers throw EditorError("damaged") and nothing else.
#pragma once

#include "Support/StoredFile.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class FileManager;

struct JSONFile {
    // stopped: the read's stop was asked before the whole text was parsed; nothing is known of the file.
    enum class Kind { value, missing, damaged, stopped };
    // Why a damaged file is damaged, for readers that word the cases apart.
    enum class Damage { none, unreadable, tooLarge, notPlainFile, empty, malformed };

    Kind kind = Kind::missing;
    nlohmann::json value; // the top-level object or array when kind is value
    Damage damage = Damage::none;

    // Never throws: nothing at the path is missing; an unreadable, oversized (over `limit`, see
    // StoredFile), empty or non-JSON file, anything but a plain file, or one whose top level is not
    // an object or array, is damaged. A parse whose `stop` is asked ends at its next object or
    // list, stopped: a catalog of 100,000 takes takes half a second to parse.
    [[nodiscard]] static JSONFile load(const std::filesystem::path& path, const FileManager& fileManager,
        std::uintmax_t limit = StoredFile::largest, const std::stop_token& stop = {});
    // As load(), for bytes already read (which are never missing). Never throws. A text of more
    // than mostValues values is too large, whatever its size in bytes: a value costs the parsed
    // document some 16 to 100 bytes, so a few megabytes of "[]" would take gigabytes.
    [[nodiscard]] static JSONFile parse(std::string_view bytes, const std::stop_token& stop = {});
    // Some 15 values a take row: room for a catalog of over 250,000 takes, and a parse that never
    // holds more than some 400 MB.
    static constexpr std::size_t mostValues = 4'000'000;
    // As load(), for the many files whose top level must be an object: an array there is damaged
    // too. Never throws.
    [[nodiscard]] static JSONFile loadObject(const std::filesystem::path& path, const FileManager& fileManager,
        std::uintmax_t limit = StoredFile::largest, const std::stop_token& stop = {});

    // What a page says of a damaged file at `path`: StoredFile's sentence for one too large or not
    // a plain file, else that it is damaged.
    [[nodiscard]] std::string damagedSentence(const std::filesystem::path& path) const;

    [[nodiscard]] bool isValue() const { return kind == Kind::value; }
    [[nodiscard]] bool isMissing() const { return kind == Kind::missing; }
    [[nodiscard]] bool isDamaged() const { return kind == Kind::damaged; }
};

// The value under `key` of an object, or nullptr when `object` is not an object or lacks the key.
[[nodiscard]] const nlohmann::json* member(const nlohmann::json& object, std::string_view key);

// Absent: empty list. An array: its values. Anything else, null included: throws.
[[nodiscard]] std::vector<nlohmann::json> defaultArray(const nlohmann::json* value);
// Absent or null: "". A string: it. Anything else: throws.
[[nodiscard]] std::string defaultString(const nlohmann::json* value);
// Absent: "pip". A string: it. Null or anything else: throws.
[[nodiscard]] std::string defaultLayout(const nlohmann::json* value);
// Absent or null: none. A string: it. Anything else: throws.
[[nodiscard]] std::optional<std::string> optionalString(const nlohmann::json* value);
// Absent: none. true or false: it. Null or anything else: throws.
[[nodiscard]] std::optional<bool> optionalBool(const nlohmann::json* value);
// true or false; anything else, absence included, throws.
[[nodiscard]] bool jsonBool(const nlohmann::json* value);
// Any finite JSON number; anything else, absence included, throws.
[[nodiscard]] double jsonDouble(const nlohmann::json* value);
// A number written as an integer in 0 ... 2^64-1; none for everything else. Never throws.
[[nodiscard]] std::optional<std::uint64_t> integerNumber(const nlohmann::json* value);
// A number written as an integer that fits a signed 64-bit value; none otherwise. Never throws.
[[nodiscard]] std::optional<std::int64_t> signedInteger(const nlohmann::json* value);
// A number written as an integer that fits a signed 32-bit value; anything else throws.
[[nodiscard]] std::int32_t jsonInt32(const nlohmann::json* value);

} // namespace ostrel
