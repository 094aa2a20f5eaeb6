/*
 * Replaces the installed app folder with one unpacked from a downloaded archive. install() drives
 * the whole path, and each step throws to stop those after it, so their order keeps an archive
 * that failed its signature or hash from being unpacked or run. Work, staging and previous folders
 * sit in the destination's parent, which lets the app move between them by plain renames. The swap
 * gate is taken in replace(), once the new app is staged. Leftovers of an interrupted install are
 * found by name and removed by the next one.
 */
#include "Update/UpdateInstaller.hpp"

#include "Support/ChildProcess.hpp"
#include "Support/FileManager.hpp"
#include "Support/JSONFile.hpp"
#include "Support/Text.hpp"
#include "Support/UUID.hpp"
#include "Update/UpdateArchive.hpp"
#include "Update/UpdateChannel.hpp"
#include "Update/UpdateError.hpp"
#include "Update/UpdateReport.hpp"
#include "Update/UpdateSignature.hpp"
#include "Update/UpdateSwapGate.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ostrel {

namespace {

constexpr std::string_view bundleName = "Ostrel.app";
// The prefixes are shared by the code that creates these folders and by removeLeftovers(). After a
// change, folders left under the old name are no longer swept.
constexpr std::string_view workPrefix = "ostrel-update-";
constexpr std::string_view stagingPrefix = ".Ostrel.installing-";
constexpr std::string_view previousPrefix = ".Ostrel.previous-";

UpdateError notReplaced()
{
    return UpdateError("The app in Applications could not be replaced.");
}

UpdateError notTheApp()
{
    return UpdateError("The archive is not the Ostrel app.");
}

UpdateError otherVersion()
{
    return UpdateError("The archive version does not match the feed.");
}

void removeQuietly(FileManager& fileManager, const fs::path& path)
{
    try {
        fileManager.removeItem(path);
    } catch (const std::exception&) {
        // Cleanup only: what stays is removed by the next install's leftover sweep.
    }
}

// The work folder of one install, owner-only, removed with all it holds however the install ends.
class WorkFolder {
public:
    WorkFolder(const fs::path& parent, FileManager& fileManager)
        : m_path(parent / (std::string(workPrefix) + makeUUID())), m_fileManager(fileManager)
    {
        m_fileManager.createDirectories(m_path);
        // A constructor that throws gets no destructor call, so the folder just created has to be
        // removed here.
        try {
            m_fileManager.setPermissions(m_path, fs::perms::owner_all);
        } catch (...) {
            removeQuietly(m_fileManager, m_path);
            throw;
        }
    }
    ~WorkFolder() { removeQuietly(m_fileManager, m_path); }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    [[nodiscard]] const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
    FileManager& m_fileManager;
};

// Holds the swap gate for one swap.
class HeldGate {
public:
    // A gate that begin() refused was not taken here and must not be ended here, so the answer is
    // kept for the destructor.
    explicit HeldGate(UpdateSwapGate& gate) : m_gate(gate), m_held(gate.begin()) {}
    ~HeldGate()
    {
        if (m_held)
            m_gate.end();
    }
    HeldGate(const HeldGate&) = delete;
    HeldGate& operator=(const HeldGate&) = delete;

    [[nodiscard]] bool held() const { return m_held; }

private:
    UpdateSwapGate& m_gate;
    bool m_held;
};

bool isExecutableFile(const fs::path& path, const FileManager& fileManager)
{
    const auto mode = fileManager.permissions(path);
    return fileManager.isRegularFile(path) && mode && (*mode & fs::perms::owner_exec) != fs::perms::none;
}

bool exchangeUnsupported(const fs::filesystem_error& error)
{
    // These codes are errno values, so the error must be in the generic category, the one
    // exchangeFolders() uses. EINVAL can mean a file system without exchange, ENOSYS a kernel
    // without the call. Others, such as EACCES, get no second attempt.
    const int code = error.code().value();
    return error.code().category() == std::generic_category()
        && (code == EINVAL || code == ENOSYS || code == EOPNOTSUPP || code == ENOTSUP);
}

// Without an exchange: the installed app moves aside, the staged one moves in, and the installed
// one moves back when that fails.
void swapInThreeMoves(const fs::path& staging, const fs::path& destination, FileManager& fileManager)
{
    const fs::path previous
        = destination.parent_path() / (std::string(previousPrefix) + makeUUID() + ".app");
    try {
        fileManager.rename(destination, previous);
    } catch (const std::exception&) {
        removeQuietly(fileManager, staging);
        throw notReplaced();
    }
    try {
        fileManager.rename(staging, destination);
    } catch (const std::exception&) {
        // The previous app moves back only into an empty place, so it is not renamed onto
        // something that has appeared there.
        if (!fileManager.exists(destination)) {
            try {
                fileManager.rename(previous, destination);
            } catch (const std::exception&) {
                // The previous app keeps its hidden name; the next install leaves it alone.
            }
        }
        removeQuietly(fileManager, staging);
        throw notReplaced();
    }
    removeQuietly(fileManager, previous);
}

} // namespace

const std::optional<fs::path>& UpdateInstaller::applicationURL()
{
    // Worked out on the first call and kept. The link follows the running file, so once a swap has
    // moved the old app away it would give the hidden name instead.
    static const std::optional<fs::path> application = [] {
        std::error_code error;
        const fs::path executable = fs::read_symlink("/proc/self/exe", error);
        return error ? std::nullopt : applicationFor(executable);
    }();
    return application;
}

std::optional<fs::path> UpdateInstaller::applicationFor(const fs::path& executable)
{
    // For example, /opt/Ostrel.app/bin/OstrelMac gives /opt/Ostrel.app, while /usr/bin/OstrelMac
    // gives nothing, because the folder above bin is usr.
    const fs::path folder = executable.parent_path();
    const fs::path app = folder.parent_path();
    if (folder.filename() != "bin" || app.filename() != bundleName)
        return std::nullopt;
    return app;
}

void UpdateInstaller::checkDestination(const fs::path& destination)
{
    const fs::path parent = destination.parent_path();
    std::error_code error;
    // The destination itself need not exist, but its parent must be writable and searchable, since
    // the work folder and the renames change entries there.
    if (destination.filename() != bundleName || !fs::is_directory(parent, error)
        || ::access(parent.c_str(), W_OK | X_OK) != 0)
        throw notReplaced();
}

void UpdateInstaller::install(const UpdateReport& report, const UpdateInstallPlan& plan, FileManager& fileManager,
    UpdateSwapGate& gate, const CurlUpdateDownload::Progress& received, const Phase& phase)
{
    checkDestination(plan.destination);
    // The sweep has to come before the work folder is made, because it removes entries with that
    // prefix, the new one included.
    removeLeftovers(plan.destination, fileManager);
    const WorkFolder work(plan.destination.parent_path(), fileManager);
    const UpdateArchiveFile archive = CurlUpdateDownload(plan.trust)
                                          .download(report.artifactURL, work.path() / "update.tar.gz",
                                              plan.archiveLimit, received);
    // The first phase word comes after the download, which reports through `received`.
    // UpdateDesk::installLine() tests for these same words and gives an empty line for an unknown
    // one.
    phase("verifying-signature");
    UpdateSignature::verify(archive, report.signature, report.latest, plan.publicKey);
    phase("verifying-hash");
    checkHash(archive.sha256, report.sha256);
    phase("installing");
    const UpdateArchive::Limits limits {plan.unpackedLimit};
    UpdateArchive::check(archive.path, limits);
    const fs::path unpack = work.path() / "unpack";
    fileManager.createDirectories(unpack);
    UpdateArchive::extract(archive.path, unpack, limits);
    const fs::path app = unpack / bundleName;
    UpdateArchive::assertContained(unpack, app);
    validate(app, report.latest, fileManager);
    // This runs a program out of the archive, so it must stay behind the signature and hash
    // checks.
    assertStarts(app, report.latest, plan.versionWait);
    replace(app, plan.destination, fileManager, gate, plan.exchange ? plan.exchange : UpdateExchange(exchangeFolders));
}

void UpdateInstaller::checkHash(std::string_view archiveSHA256, std::string_view expected)
{
    const std::string wanted = asciiLowercased(trimmed(expected));
    // all_of() is true for an empty string, so the length test below is what refuses a missing
    // hash. The archive's digest is compared as given and must be lower-case.
    const bool isHex = std::all_of(wanted.begin(), wanted.end(),
        [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
    if (wanted.size() != 64 || !isHex)
        throw UpdateError("The update feed has no hash.");
    if (wanted != archiveSHA256)
        throw UpdateError("The update hash does not match.");
}

void UpdateInstaller::validate(const fs::path& app, std::string_view version, const FileManager& fileManager)
{
    const JSONFile manifest = JSONFile::loadObject(app / "app.json", fileManager);
    if (!manifest.isValue())
        throw notTheApp();
    const auto text = [&manifest](std::string_view key) {
        const nlohmann::json* value = member(manifest.value, key);
        return value && value->is_string() ? value->get<std::string>() : std::string();
    };
    // Text is compared here, not numbers: UpdateDesk::compare() treats 1.2 and 1.2.0 as equal, but
    // here they differ. A feed version has lost its leading "v", so the manifest must have none
    // either.
    if (text("version") != version)
        throw otherVersion();
    if (text("identifier") != UpdateChannel::desktopBundleIdentifier)
        throw UpdateError("The archive is not the Ostrel bundle.");
    for (const char* program : {"OstrelMac", "OstrelCamera", "zephyl-parakeet"}) {
        if (!isExecutableFile(app / "bin" / program, fileManager))
            throw notTheApp();
    }
}

void UpdateInstaller::assertStarts(const fs::path& app, std::string_view version, std::chrono::milliseconds wait)
{
    ProcessOptions options;
    options.program = app / "bin" / "OstrelMac";
    options.arguments = {"--version"};
    options.keptOutputBytes = 4096;
    ProcessResult result;
    try {
        result = runProcess(std::move(options), wait);
    } catch (const std::system_error&) {
        throw notTheApp();
    }
    if (result.exit != ProcessExit {0, false})
        throw notTheApp();
    const std::string said = trimmed(result.output);
    // For a wanted 1.3.0, "OstrelMac 1.3.0" passes, "OstrelMac 1.2.0" is another version and a
    // bare "1.3.0" is not the app. The exact match comes first because it also begins with the
    // next test's prefix.
    if (said == "OstrelMac " + std::string(version))
        return;
    if (said.starts_with("OstrelMac "))
        throw otherVersion();
    throw notTheApp();
}

void UpdateInstaller::exchangeFolders(const fs::path& a, const fs::path& b)
{
    // Both names swap in one step, so the destination is at no moment without an app. The call
    // needs both paths to exist; replace() handles a missing destination before it.
    if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) != 0)
        throw fs::filesystem_error("cannot exchange", a, b, std::error_code(errno, std::generic_category()));
}

void UpdateInstaller::replace(const fs::path& app, const fs::path& destination, FileManager& fileManager,
    UpdateSwapGate& gate, const UpdateExchange& exchange)
{
    const fs::path parent = destination.parent_path();
    fileManager.createDirectories(parent);
    const fs::path staging = parent / (std::string(stagingPrefix) + makeUUID() + ".app");
    if (fileManager.exists(staging))
        removeQuietly(fileManager, staging);
    fileManager.rename(app, staging);

    // Held until the function is left by return or throw, so removing the old app also falls
    // inside the gate.
    const HeldGate swap(gate);
    if (!swap.held()) {
        removeQuietly(fileManager, staging);
        throw notReplaced();
    }
    if (!fileManager.exists(destination)) {
        try {
            fileManager.rename(staging, destination);
        } catch (const std::exception&) {
            removeQuietly(fileManager, staging);
            throw notReplaced();
        }
        return;
    }
    try {
        // An exchange function has to report failure as fs::filesystem_error, the one type caught
        // here. An error meaning no support leads to the three moves; another removes the staged
        // copy and ends the install.
        exchange(staging, destination);
    } catch (const fs::filesystem_error& error) {
        if (!exchangeUnsupported(error)) {
            removeQuietly(fileManager, staging);
            throw notReplaced();
        }
        swapInThreeMoves(staging, destination, fileManager);
        return;
    }
    // The exchange left the previous app under the staging name.
    removeQuietly(fileManager, staging);
}

void UpdateInstaller::removeLeftovers(const fs::path& destination, FileManager& fileManager)
{
    std::vector<fs::path> entries;
    try {
        entries = fileManager.contentsOfDirectory(destination.parent_path());
    } catch (const std::exception&) {
        return;
    }
    const bool installed = fileManager.exists(destination);
    for (const fs::path& entry : entries) {
        const std::string name = entry.filename().string();
        // The hidden prefixes count only with the ".app" ending that staging and previous copies
        // are given; a work folder is matched by its prefix alone.
        const bool hiddenApp = name.ends_with(".app");
        // A previous copy is the only app left when a swap in three moves ended half-way.
        if (name.starts_with(workPrefix) || (hiddenApp && name.starts_with(stagingPrefix))
            || (hiddenApp && installed && name.starts_with(previousPrefix)))
            removeQuietly(fileManager, entry);
    }
}

} // namespace ostrel
