/*
 * Serialises the value to text first and only then hands it to AtomicFile::write(), so a value
 * that cannot be serialised never reaches the file; either failure comes back as a sentence,
 * success as none.
 */
#include "Support/StudioFile.hpp"

#include "Support/AtomicFile.hpp"
#include "Support/StoredFile.hpp"

#include <nlohmann/json.hpp>

namespace ostrel {

std::optional<std::string> StudioFile::write(const std::filesystem::path& path, const nlohmann::json& value,
    std::string_view serialiseFailure, FileManager& fileManager, std::optional<std::filesystem::perms> mode)
{
    std::string text;
    try {
        text = AtomicFile::jsonText(value);
    } catch (const nlohmann::json::exception&) {
        return std::string(serialiseFailure);
    }
    try {
        AtomicFile::write(path, text, fileManager, mode);
    } catch (const std::exception& error) {
        return StoredFile::failure(error);
    }
    return std::nullopt;
}

} // namespace ostrel
