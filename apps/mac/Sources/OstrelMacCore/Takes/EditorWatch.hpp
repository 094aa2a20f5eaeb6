// Which take each open editor page, and each export it started, is using, for the whole
// application: the take-layout migration and filing leave those takes where they are. Each user
// holds a token of its own (a UUID); the table is guarded by its own lock, held only for one map
// operation or snapshot. Any thread.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace ostrel {

class EditorWatch {
public:
    [[nodiscard]] static EditorWatch& shared();

    // Records the path, trimmed and standardized ("." and ".." resolved), as what `token` uses; a
    // path that is none or blank clears the token's entry.
    void replace(const std::string& token, const std::optional<std::string>& path);
    // The paths held now, by any token.
    [[nodiscard]] std::set<std::string> paths() const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_held;
};

} // namespace ostrel
