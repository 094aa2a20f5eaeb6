#include "Support/AtomicFile.hpp"

#include "Support/FileManager.hpp"
#include "Support/UserError.hpp"
#include "Support/UUID.hpp"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ostrel {

// What a store says when a text it was given, most often a file name, is not valid UTF-8.
static constexpr std::string_view invalidTextSentence
    = "A file name here is not valid UTF-8, so it cannot be stored. Rename the file and try again.";

// Makes the rename itself durable: without it a crash right after the rename can bring back the
// old directory entry.
static void syncFolder(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

void AtomicFile::write(const fs::path& path, std::string_view bytes, FileManager& fileManager, std::optional<fs::perms> mode)
{
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    fileManager.createDirectories(folder);
    const fs::path temporary = folder / ("." + path.filename().string() + ".tmp-" + makeUUID());
    try {
        fileManager.writeFile(temporary, bytes, mode);
        if (mode)
            fileManager.setPermissions(temporary, *mode);
        fileManager.rename(temporary, path);
    } catch (...) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw;
    }
    syncFolder(folder);
}

std::string AtomicFile::jsonText(const nlohmann::json& value, std::size_t expectedSize)
{
    try {
        // What `dump(2)` does, into a text of the expected size.
        std::string text;
        text.reserve(expectedSize);
        nlohmann::detail::serializer<nlohmann::json> serializer(nlohmann::detail::output_adapter<char, std::string>(text), ' ');
        serializer.dump(value, /*pretty_print=*/true, /*ensure_ascii=*/false, /*indent_step=*/2);
        text.push_back('\n');
        return text;
    } catch (const nlohmann::json::type_error& error) {
        // A file name that is not UTF-8 (a take copied from another system) cannot be stored as
        // JSON text; nothing is written, and the person reads why instead of the parser's words.
        if (error.id == 316)
            throw UserError(std::string(invalidTextSentence));
        throw;
    }
}

void AtomicFile::writeJSON(const fs::path& path, const nlohmann::json& value, FileManager& fileManager, std::optional<fs::perms> mode)
{
    write(path, jsonText(value), fileManager, mode);
}

} // namespace ostrel
