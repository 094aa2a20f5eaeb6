#include "Support/FreeSpace.hpp"

#include <system_error>

namespace ostrel {

std::optional<std::uintmax_t> FreeSpace::available(const std::filesystem::path& folder)
{
    std::filesystem::path probe = folder;
    std::error_code error;
    // Climbs to what exists: /a/b/c with only /a there is measured at /a. The count ends the loop,
    // since the parent of "/" is "/" again.
    while (!std::filesystem::exists(probe, error) && std::distance(probe.begin(), probe.end()) >= 2)
        probe = probe.parent_path();
    const std::filesystem::space_info space = std::filesystem::space(probe, error);
    if (error || space.available == static_cast<std::uintmax_t>(-1))
        return std::nullopt;
    return space.available;
}

} // namespace ostrel
