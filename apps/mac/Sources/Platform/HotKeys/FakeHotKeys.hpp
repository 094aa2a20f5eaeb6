// Hot keys for tests: remembers the held chords, refuses chosen ones as if another client held
// them, presses a chord on demand (on the calling thread) and reports the limit it is given.
#pragma once

#include "Platform/HotKeys/HotKeys.hpp"

#include <map>
#include <mutex>
#include <vector>

namespace ostrel {

class FakeHotKeys final : public HotKeys {
public:
    std::vector<std::optional<std::uint32_t>> hold(const std::vector<HotKeyAction>& actions) override;
    void setHandler(Handler handler) override;
    [[nodiscard]] std::optional<std::string> limit() const override;
    [[nodiscard]] std::map<std::string, std::string> desktopTriggers() const override;

    void setLimit(std::optional<std::string> limit);
    // As a desktop that bound the actions to keys of its own choosing.
    void setDesktopTriggers(std::map<std::string, std::string> triggers);
    // Later registrations of this chord are refused.
    void refuse(const HotKeyChord& chord);
    // Calls the handler with the id of the registered chord; false when none is registered.
    bool press(const HotKeyChord& chord);
    [[nodiscard]] std::vector<HotKeyChord> registered() const;
    // Chords asked for over all holds, refused ones too.
    [[nodiscard]] int registrations() const;

private:
    mutable std::mutex m_mutex;
    Handler m_handler;
    std::map<std::uint32_t, HotKeyChord> m_chords;
    std::vector<HotKeyChord> m_refused;
    std::uint32_t m_nextID = 1;
    int m_registrations = 0;
    std::optional<std::string> m_limit;
    std::map<std::string, std::string> m_triggers;
};

} // namespace ostrel
