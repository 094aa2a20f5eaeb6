/*
 * Passes file operations on to the real FileManager unless a rule added by fail() matches. Each
 * override first asks shouldFail(), which counts the call and spends a matching rule, then either
 * throws an injected error or calls the base class. Rules and counts share one mutex, which is
 * released before the disk is touched.
 */
#include "Support/FakeFileManager.hpp"

#include <cerrno>
#include <system_error>

namespace fs = std::filesystem;

namespace ostrel {

static fs::filesystem_error injected(const fs::path& path)
{
    return fs::filesystem_error("injected failure", path, std::error_code(EIO, std::generic_category()));
}

// A positive `times` fails that many matching calls, a negative one fails them until
// clearFailures(), and 0 never fails. An empty `pathPart` matches every path.
void FakeFileManager::fail(FileOperation operation, std::string pathPart, int times)
{
    std::lock_guard lock(m_mutex);
    m_failures.push_back({operation, std::move(pathPart), times});
}

void FakeFileManager::clearFailures()
{
    std::lock_guard lock(m_mutex);
    m_failures.clear();
}

int FakeFileManager::calls(FileOperation operation) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_calls.find(operation);
    return found == m_calls.end() ? 0 : found->second;
}

bool FakeFileManager::shouldFail(FileOperation operation, const fs::path& path) const
{
    std::lock_guard lock(m_mutex);
    // Counted before the rules are looked at, so calls() includes the calls that were made to
    // fail.
    ++m_calls[operation];
    for (auto& failure : m_failures) {
        if (failure.operation != operation || failure.times == 0)
            continue;
        if (path.string().find(failure.pathPart) == std::string::npos)
            continue;
        // Only the first matching rule is spent: two matching rules with times 1 fail two calls in
        // turn. A rule that reaches 0 stays listed but is skipped.
        if (failure.times > 0)
            --failure.times;
        return true;
    }
    return false;
}

std::string FakeFileManager::readFile(const fs::path& path, std::uintmax_t limit) const
{
    if (shouldFail(FileOperation::read, path))
        throw injected(path);
    return FileManager::readFile(path, limit);
}

void FakeFileManager::writeFile(const fs::path& path, std::string_view bytes, std::optional<fs::perms> mode)
{
    if (shouldFail(FileOperation::write, path)) {
        // Leaves a half-written file behind, as an interrupted write would: of 9 bytes, 4 are
        // written before the error is thrown.
        FileManager::writeFile(path, bytes.substr(0, bytes.size() / 2), mode);
        throw injected(path);
    }
    FileManager::writeFile(path, bytes, mode);
}

void FakeFileManager::createDirectories(const fs::path& path)
{
    if (shouldFail(FileOperation::createDirectories, path))
        throw injected(path);
    FileManager::createDirectories(path);
}

void FakeFileManager::rename(const fs::path& from, const fs::path& to)
{
    // Rules for rename, move and copy are matched against the destination, never the source.
    if (shouldFail(FileOperation::rename, to))
        throw injected(to);
    FileManager::rename(from, to);
}

void FakeFileManager::moveItem(const fs::path& from, const fs::path& to)
{
    if (shouldFail(FileOperation::move, to))
        throw injected(to);
    FileManager::moveItem(from, to);
}

void FakeFileManager::copyItem(const fs::path& from, const fs::path& to)
{
    if (shouldFail(FileOperation::copy, to))
        throw injected(to);
    FileManager::copyItem(from, to);
}

void FakeFileManager::removeItem(const fs::path& path)
{
    if (shouldFail(FileOperation::remove, path))
        throw injected(path);
    FileManager::removeItem(path);
}

void FakeFileManager::setPermissions(const fs::path& path, fs::perms mode)
{
    if (shouldFail(FileOperation::setPermissions, path))
        throw injected(path);
    FileManager::setPermissions(path, mode);
}

void FakeFileManager::setModificationTime(const fs::path& path, fs::file_time_type time)
{
    if (shouldFail(FileOperation::setModificationTime, path))
        throw injected(path);
    FileManager::setModificationTime(path, time);
}

} // namespace ostrel
