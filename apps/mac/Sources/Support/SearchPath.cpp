#include "Support/SearchPath.hpp"

#include <algorithm>

namespace ostrel {

std::vector<std::filesystem::path> SearchPath::folders(std::string_view list)
{
    std::vector<std::filesystem::path> found;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t colon = std::min(list.find(':', start), list.size());
        if (colon > start)
            found.emplace_back(list.substr(start, colon - start));
        start = colon + 1;
    }
    return found;
}

} // namespace ostrel
