#include "Takes/CanonicalPaths.hpp"

#include <string_view>

namespace fs = std::filesystem;

namespace ostrel {

bool isPlainAbsolutePath(std::string_view text)
{
    if (text.size() < 2 || text.front() != '/' || text.back() == '/')
        return false;
    std::size_t start = 1;
    while (start <= text.size()) {
        const auto slash = std::min(text.find('/', start), text.size());
        const auto part = text.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = slash + 1;
    }
    return true;
}

static std::optional<fs::path> resolvedWhole(const fs::path& path)
{
    std::error_code error;
    auto resolved = fs::weakly_canonical(path, error);
    if (error)
        return std::nullopt;
    return resolved;
}

std::optional<fs::path> CanonicalPaths::of(const fs::path& path)
{
    const auto& text = path.native();
    if (!isPlainAbsolutePath(text))
        return resolvedWhole(path);
    if (const auto found = m_known.find(text); found != m_known.end())
        return found->second;
    std::error_code error;
    const auto type = fs::symlink_status(path, error).type();
    std::optional<fs::path> resolved;
    if (!error && type != fs::file_type::not_found && type != fs::file_type::symlink) {
        if (const auto folder = of(path.parent_path()))
            resolved = *folder / path.filename();
    }
    if (!resolved)
        resolved = resolvedWhole(path);
    return m_known.emplace(text, std::move(resolved)).first->second;
}

} // namespace ostrel
