// The filing bus between the library pages of several windows. Filing moves movies on disk; the
// page that filed publishes the moves here, and every other page asks for the notices it has not
// applied yet, rewrites the paths it holds (LibraryWindowPaths) and reloads. It lives in memory
// for the life of the process; nothing is written to disk.
//
// One process-wide store of at most 64 notices, guarded by its own mutex, which is never held
// while anything else is waited for. Any thread; the pages use it on the main thread.
#pragma once

#include "Takes/TakeLayout.hpp"

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class NotificationCenter;

namespace LibraryFilingBus {

// Posted after a notice is stored; its user info holds the notice id under "id".
inline constexpr std::string_view ostrelLibraryFiling = "ostrel.library-filing";
inline constexpr std::size_t keptNotices = 64;

struct Notice {
    std::string id;     // a new UUID per notice
    std::string sender; // the token of the publishing page
    std::vector<TakeLayout::Move> moves;
    bool operator==(const Notice&) const = default;
};

// The notices, oldest first; only the newest keptNotices stay.
class Store {
public:
    void add(Notice notice);
    [[nodiscard]] std::optional<std::string> latestID() const;
    // From just after `after` (from the start when none; nothing when `after` is no longer
    // stored), the notices of other senders whose ids are not in `seen`, oldest first.
    [[nodiscard]] std::vector<Notice> pending(std::string_view token, const std::set<std::string>& seen,
        const std::optional<std::string>& after) const;

private:
    mutable std::mutex m_mutex;
    std::vector<Notice> m_notices;
};

// Stores the moves that really moved something (status "moved", both paths set and different),
// posts ostrelLibraryFiling and returns the notice; none, and nothing posted, when no move
// qualifies.
std::optional<Notice> publish(std::string_view sender, const std::vector<TakeLayout::Move>& moves,
    NotificationCenter& center);
[[nodiscard]] std::optional<std::string> latestID();
[[nodiscard]] std::vector<Notice> pending(std::string_view token, const std::set<std::string>& seen,
    const std::optional<std::string>& after);
// Where the take at `path` stands now: every notice stored after `after` (from the start when
// none), whoever sent it, followed oldest first. A job that outlives its page notes latestID()
// when it starts and asks this when it ends, so what it writes lands beside the moved take.
[[nodiscard]] std::string followed(std::string_view path, const std::optional<std::string>& after);

} // namespace LibraryFilingBus

// The paths a library page holds, rewritten through the moves another page announced.
struct LibraryWindowPaths {
    std::string opened; // the take in the page's player; empty when none
    std::string naming; // the take whose name is being edited; empty when none
    std::vector<std::string> picked;

    // Follows the "moved" entries with a target: a path a move names becomes its target, a path
    // inside a moved folder keeps its place inside the folder's new location.
    [[nodiscard]] LibraryWindowPaths following(const std::vector<TakeLayout::Move>& moves) const;

    bool operator==(const LibraryWindowPaths&) const = default;
};

} // namespace ostrel
