/*
 * Copies a file's bytes to a sibling path, clearing any older copy first.
 */
#include "Support/DamagedCopy.hpp"

#include "Support/FileManager.hpp"

namespace ostrel {

std::filesystem::path DamagedCopy::of(const std::filesystem::path& file)
{
    std::filesystem::path copy = file;
    // Appends to the name itself, where /= would add a folder level: a.json becomes
    // a.json.damaged.
    copy += ".damaged";
    return copy;
}

void DamagedCopy::keep(const std::filesystem::path& file, FileManager& fileManager)
{
    const auto copy = of(file);
    if (fileManager.exists(copy))
        fileManager.removeItem(copy);
    fileManager.copyItem(file, copy);
}

} // namespace ostrel
