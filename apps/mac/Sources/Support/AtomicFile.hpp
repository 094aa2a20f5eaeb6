// The one way a file of the studio is written: the folder is created, the bytes go to a temporary
// file beside the target, are fsynced, and a rename puts them in place. A reader therefore sees the
// old file or the new one, never half of either, and a failed write leaves the old file whole.
//
// Throws std::filesystem::filesystem_error when any step fails, naming the target (a failure of the
// folder names the folder); the temporary file is removed then.
// Any thread may call it; two writers of one file must hold that file's own lock.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

class FileManager;

namespace AtomicFile {

// Writes `bytes` to `path`; `mode` (for example owner read and write only) is set on the temporary
// file before any byte is written, so it holds from the first moment the file is visible.
void write(const std::filesystem::path& path, std::string_view bytes, FileManager& fileManager,
    std::optional<std::filesystem::perms> mode = std::nullopt);

// The studio's JSON form: pretty-printed with two spaces, keys sorted, integers written as
// integers, and a final line break. `expectedSize` (about the text's length, say the file it
// replaces) is reserved up front: a large document otherwise grows its text by copies.
[[nodiscard]] std::string jsonText(const nlohmann::json& value, std::size_t expectedSize = 0);

void writeJSON(const std::filesystem::path& path, const nlohmann::json& value, FileManager& fileManager,
    std::optional<std::filesystem::perms> mode = std::nullopt);

} // namespace AtomicFile
} // namespace ostrel
