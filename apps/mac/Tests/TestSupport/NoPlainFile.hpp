// Things that are no plain file, planted where the studio keeps a file, for tests that prove a
// reader refuses them without waiting on them or reading them: a named pipe no one writes to, a
// link to the endless /dev/zero, a folder, and a listening socket.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ostrel::testing {

enum class NoPlainFile { namedPipe, linkToZero, folder, socket };

inline constexpr NoPlainFile noPlainFiles[] = {NoPlainFile::namedPipe, NoPlainFile::linkToZero, NoPlainFile::folder,
    NoPlainFile::socket};

[[nodiscard]] std::string label(NoPlainFile kind);

// Puts `kind` at each of `paths` (their folders made first) and holds what must stay open (the
// sockets) until it is destroyed, which removes nothing.
class PlantedEntries {
public:
    PlantedEntries(NoPlainFile kind, const std::vector<std::filesystem::path>& paths);
    ~PlantedEntries();
    PlantedEntries(const PlantedEntries&) = delete;
    PlantedEntries& operator=(const PlantedEntries&) = delete;

    // Whether every path still holds what was planted, as it was planted.
    [[nodiscard]] bool standAsPlanted() const;

private:
    NoPlainFile m_kind;
    std::vector<std::filesystem::path> m_paths;
    std::vector<int> m_sockets;
};

} // namespace ostrel::testing
