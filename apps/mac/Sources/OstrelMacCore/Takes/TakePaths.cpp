#include "Takes/TakePaths.hpp"

#include <string>

namespace ostrel {

std::filesystem::path TakePaths::sibling(const std::filesystem::path& movie, std::string_view suffix)
{
    auto stem = movie.stem().string();
    if (stem.empty())
        stem = "take";
    return movie.parent_path() / (stem + "." + std::string(suffix));
}

} // namespace ostrel
