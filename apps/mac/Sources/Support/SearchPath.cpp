/*
 * Splits a colon-separated list into folders and tries a bare program name in each, in order,
 * until one holds a regular file that may be executed.
 */
#include "Support/SearchPath.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace ostrel {

std::vector<std::filesystem::path> SearchPath::folders(std::string_view list)
{
    std::vector<std::filesystem::path> found;
    std::size_t start = 0;
    // The end of the list counts as a colon: for "a::b" start goes 0, 2, 3, 5 and the loop ends
    // past size 4.
    while (start <= list.size()) {
        const std::size_t colon = std::min(list.find(':', start), list.size());
        if (colon > start)
            found.emplace_back(list.substr(start, colon - start));
        start = colon + 1;
    }
    return found;
}

std::filesystem::path SearchPath::program(const std::filesystem::path& name, std::string_view list,
    std::error_code& error)
{
    error.clear();
    const std::string text = name.string();
    if (text.find('/') != std::string::npos)
        return name;
    int failure = ENOENT;
    if (!text.empty()) {
        for (const std::filesystem::path& folder : folders(list)) {
            const std::filesystem::path candidate = folder / text;
            std::error_code ignored;
            if (!std::filesystem::is_regular_file(candidate, ignored))
                continue;
            if (::access(candidate.c_str(), X_OK) == 0)
                return candidate;
            // A file that may not be run does not end the search; EACCES is reported only when no
            // later folder has a runnable one.
            failure = EACCES;
        }
    }
    error = std::error_code(failure, std::generic_category());
    return {};
}

} // namespace ostrel
