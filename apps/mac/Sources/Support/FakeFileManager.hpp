// A FileManager over the real file system that fails chosen operations on demand, for tests that
// prove a failed step leaves the previous state whole. A failed write first writes half of its
// bytes, as a full disk or a crash would.
#pragma once

#include "Support/FileManager.hpp"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace ostrel {

enum class FileOperation { read, write, createDirectories, rename, move, copy, remove, setPermissions, setModificationTime };

class FakeFileManager : public FileManager {
public:
    // The next `times` calls of `operation` on a path containing `pathPart` fail with EIO;
    // times < 0 fails every such call from now on.
    void fail(FileOperation operation, std::string pathPart = {}, int times = 1);
    void clearFailures();

    // How many calls of the operation were made (failed ones included).
    [[nodiscard]] int calls(FileOperation operation) const;

    [[nodiscard]] std::string readFile(const std::filesystem::path& path, std::uintmax_t limit) const override;
    void writeFile(const std::filesystem::path& path, std::string_view bytes,
        std::optional<std::filesystem::perms> mode = std::nullopt) override;
    void createDirectories(const std::filesystem::path& path) override;
    void rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    void moveItem(const std::filesystem::path& from, const std::filesystem::path& to) override;
    void copyItem(const std::filesystem::path& from, const std::filesystem::path& to) override;
    void removeItem(const std::filesystem::path& path) override;
    void setPermissions(const std::filesystem::path& path, std::filesystem::perms mode) override;
    void setModificationTime(const std::filesystem::path& path, std::filesystem::file_time_type time) override;

private:
    struct Failure {
        FileOperation operation;
        std::string pathPart;
        int times;
    };
    [[nodiscard]] bool shouldFail(FileOperation operation, const std::filesystem::path& path) const;

    mutable std::mutex m_mutex;
    mutable std::vector<Failure> m_failures;
    mutable std::map<FileOperation, int> m_calls;
};

} // namespace ostrel
