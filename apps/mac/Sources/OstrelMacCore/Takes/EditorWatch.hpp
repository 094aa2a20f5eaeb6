// Which take each editor window shows, for the whole application: the take-layout migration and
// filing leave those takes where they are. Guarded by its own lock; any thread.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>

namespace ostrel {

class EditorWatch {
public:
    [[nodiscard]] static EditorWatch& shared();

    // `path` is the take's standard path; a window shows one take at a time.
    void show(const std::string& window, const std::string& path);
    void close(const std::string& window);
    [[nodiscard]] std::set<std::string> paths() const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_takes;
};

} // namespace ostrel
