// The last step shared by the studio's small JSON stores: serialise pretty-printed with sorted
// keys, then write atomically after creating the folder. Each store words its own serialisation
// failure; a file-system failure is told as StoredFile::failure() tells it.
//
// Never throws. Any thread; the stores call it on the main thread.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

class FileManager;

namespace StudioFile {

// None on success; otherwise `serialiseFailure` or StoredFile::failure()'s sentence. A failed write
// leaves the previous file whole.
[[nodiscard]] std::optional<std::string> write(const std::filesystem::path& path, const nlohmann::json& value,
    std::string_view serialiseFailure, FileManager& fileManager,
    std::optional<std::filesystem::perms> mode = std::nullopt);

} // namespace StudioFile
} // namespace ostrel
