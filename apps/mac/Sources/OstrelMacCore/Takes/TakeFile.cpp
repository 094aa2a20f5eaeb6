/*
 * Gives a take its display name and judges file names as movies or exports by their text alone,
 * without looking at the disk.
 */
#include "Takes/TakeFile.hpp"

#include "Support/Text.hpp"
#include "Takes/TakeNames.hpp"

namespace ostrel {

std::string TakeFile::name() const
{
    if (auto label = TakeNames::label(url.string(), TimeZone::current()))
        return *label;
    return url.filename().string();
}

bool TakeFile::isMovieName(std::string_view name)
{
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return false;
    const std::string extension = asciiLowercased(name.substr(dot));
    return extension == ".mp4" || extension == ".mov" || extension == ".m4v";
}

bool TakeFile::isExportName(std::string_view name)
{
    const auto dot = name.rfind('.');
    // Without a dot, npos keeps the whole name, so a bare "demo-export" counts too.
    return name.substr(0, dot).ends_with("-export");
}

} // namespace ostrel
