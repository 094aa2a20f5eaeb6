// Hot keys for tests: remembers the registered chords, refuses chosen ones as if another client
// held them, and presses a chord on demand (on the calling thread).
#pragma once

#include "Platform/HotKeys/HotKeys.hpp"

#include <map>
#include <mutex>
#include <vector>

namespace ostrel {

class FakeHotKeys final : public HotKeys {
public:
    std::optional<std::uint32_t> registerHotKey(const HotKeyChord& chord) override;
    void unregisterHotKey(std::uint32_t id) override;
    void setHandler(Handler handler) override;

    // Later registrations of this chord are refused.
    void refuse(const HotKeyChord& chord);
    // Calls the handler with the id of the registered chord; false when none is registered.
    bool press(const HotKeyChord& chord);
    [[nodiscard]] std::vector<HotKeyChord> registered() const;
    [[nodiscard]] int registrations() const;

private:
    mutable std::mutex m_mutex;
    Handler m_handler;
    std::map<std::uint32_t, HotKeyChord> m_chords;
    std::vector<HotKeyChord> m_refused;
    std::uint32_t m_nextID = 1;
    int m_registrations = 0;
};

} // namespace ostrel
