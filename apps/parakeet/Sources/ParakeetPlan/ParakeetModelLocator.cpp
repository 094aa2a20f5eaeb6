/*
 * Sorts the text into a local path or a remote address, then looks for a complete model in the
 * folder and its two known subfolders. plan handles the text and hands local paths to planFolder,
 * which returns the first candidate where every required path is present.
 */
#include "ParakeetPlan/ParakeetModelLocator.hpp"

#include "Support/Text.hpp"

#include <algorithm>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace ostrel {

// The path a "file://" address names, or none when its host is not this machine.
static std::optional<fs::path> fileAddressPath(std::string_view address)
{
    constexpr std::string_view scheme = "file://";
    std::string_view rest = address.substr(scheme.size());
    constexpr std::string_view localhost = "localhost";
    if (asciiLowercased(rest.substr(0, localhost.size())) == localhost && rest.substr(localhost.size()).starts_with('/'))
        rest.remove_prefix(localhost.size());
    if (!rest.starts_with('/'))
        return std::nullopt;
    return fs::path(percentDecoded(rest));
}

// Something stands at the path, following links; errors of any kind mean no.
static bool isPresent(const fs::path& path, ParakeetModelLocator::Presence presence)
{
    std::error_code error;
    // The overload with an error code reports failures without throwing.
    const fs::file_status status = fs::status(path, error);
    if (error || !fs::exists(status))
        return false;
    return presence == ParakeetModelLocator::Presence::anyItem || !fs::is_directory(status);
}

static bool holdsWholeModel(const fs::path& candidate, ParakeetModelLocator::Presence presence)
{
    return std::all_of(ParakeetModelLocator::requiredRelativePaths.begin(), ParakeetModelLocator::requiredRelativePaths.end(),
        [&](std::string_view relative) { return isPresent(candidate / relative, presence); });
}

ParakeetBundlePlan ParakeetModelLocator::plan(std::string_view text, Presence presence)
{
    const std::string path = trimmed(text);
    if (path.empty())
        return ParakeetBundlePlan::missing();
    // The lowered copy serves only to recognise the scheme; the path keeps its case, since file
    // names can differ by case alone.
    const std::string lowered = asciiLowercased(path);
    if (lowered.starts_with("file://")) {
        const auto local = fileAddressPath(path);
        return local ? planFolder(local, presence) : ParakeetBundlePlan::refusedRemoteURL();
    }
    if (lowered.find("://") != std::string::npos)
        return ParakeetBundlePlan::refusedRemoteURL();
    return planFolder(fs::path(path), presence);
}

ParakeetBundlePlan ParakeetModelLocator::planFolder(const std::optional<fs::path>& folder, Presence presence)
{
    if (!folder)
        return ParakeetBundlePlan::missing();
    // Making the base absolute first means a ready plan still names the same folder if the working
    // directory changes later.
    std::error_code error;
    const fs::path base = fs::absolute(*folder, error);
    if (error)
        return ParakeetBundlePlan::missing();
    // Order decides when several candidates are complete: the given folder wins over its
    // subfolders.
    for (const fs::path& candidate : {base, base / folderName, base / onnxFolderName}) {
        if (holdsWholeModel(candidate, presence))
            return ParakeetBundlePlan::ready(candidate);
    }
    return ParakeetBundlePlan::missing();
}

} // namespace ostrel
