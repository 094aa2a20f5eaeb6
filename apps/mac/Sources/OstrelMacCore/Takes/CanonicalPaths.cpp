/*
 * Resolves a path by resolving its folder first, by recursion, and adding the last name to the
 * result. Answers, failures included, are kept by path text in m_known, so paths in the same
 * folder share the work. Symbolic links, missing entries and entries of unknown type are handed
 * whole to weakly_canonical().
 */
#include "Takes/CanonicalPaths.hpp"

#include "Support/FileManager.hpp"

#include <string_view>

namespace fs = std::filesystem;

namespace ostrel {

static std::optional<std::string> resolvedWhole(const fs::path& path)
{
    std::error_code error;
    auto resolved = fs::weakly_canonical(path, error);
    if (error)
        return std::nullopt;
    return resolved.string();
}

fs::file_type CanonicalPaths::typeAt(const fs::path& path) const
{
    if (m_fileManager)
        return m_fileManager->entryType(path);
    std::error_code error;
    // symlink_status() does not follow a link, so a link is reported as one and textOf() does not
    // join its name as if it were an ordinary entry.
    const auto type = fs::symlink_status(path, error).type();
    return error && type != fs::file_type::not_found ? fs::file_type::none : type;
}

std::optional<fs::path> CanonicalPaths::of(const fs::path& path)
{
    const auto* text = textOf(path.native());
    return text ? std::optional<fs::path>(*text) : std::nullopt;
}

const std::string* CanonicalPaths::textOf(std::string_view text)
{
    if (!isPlainAbsolutePath(text)) {
        // This answer lives in the single m_whole slot, which the next such path overwrites; a
        // caller that needs the text longer has to copy it.
        m_whole = resolvedWhole(fs::path(text));
        return m_whole ? &*m_whole : nullptr;
    }
    if (const auto found = m_known.find(text); found != m_known.end())
        return found->second ? &*found->second : nullptr;
    const fs::path path(text);
    const auto type = typeAt(path);
    std::optional<std::string> resolved;
    if (type != fs::file_type::none && type != fs::file_type::not_found && type != fs::file_type::symlink) {
        const auto slash = text.rfind('/');
        // For "/Users" the slash is at 0, so one character is kept and the folder is "/" instead
        // of an empty text.
        if (const auto* folder = textOf(text.substr(0, slash == 0 ? 1 : slash))) {
            // The folder's own form joined with the name, as fs::path's "/" joins them.
            std::string joined = *folder;
            if (joined.empty() || joined.back() != '/')
                joined += '/';
            joined += text.substr(slash + 1);
            resolved = std::move(joined);
        }
    }
    if (!resolved)
        resolved = resolvedWhole(path);
    const auto& kept = m_known.emplace(std::string(text), std::move(resolved)).first->second;
    return kept ? &*kept : nullptr;
}

} // namespace ostrel
