#include "Takes/TakePaths.hpp"

#include "Support/Text.hpp"

#include <string>

namespace ostrel {

std::filesystem::path TakePaths::sibling(const std::filesystem::path& movie, std::string_view suffix)
{
    // A plain path is cut as text: the library asks this for every take it shows.
    if (const std::string_view text = movie.native(); isPlainAbsolutePath(text)) {
        const auto slash = text.rfind('/');
        const auto name = text.substr(slash + 1);
        const auto dot = name.rfind('.');
        const auto stem = dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
        std::string sibling(text.substr(0, slash == 0 ? 1 : slash));
        if (sibling.back() != '/')
            sibling += '/';
        sibling += stem;
        sibling += '.';
        sibling += suffix;
        return sibling;
    }
    auto stem = movie.stem().string();
    if (stem.empty())
        stem = "take";
    return movie.parent_path() / (stem + "." + std::string(suffix));
}

} // namespace ostrel
