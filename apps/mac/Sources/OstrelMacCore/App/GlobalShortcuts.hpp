// The application's system-wide hot keys: registers the chords of the "record", "bubble_hide" and
// "pause" bindings with the hot-key layer and runs the command of a pressed chord on the main
// thread. `sync` is called on the main thread whenever the catalog's bindings are reloaded; an
// unchanged set of chords leaves the registrations alone. Nothing throws; a chord the system
// refuses is skipped without a message and stays in `current`.
#pragma once

#include "App/GlobalChords.hpp"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class HotKeys;
class MainExecutor;

class GlobalShortcuts {
public:
    using Perform = std::function<void(const std::string& commandID)>;

    GlobalShortcuts(HotKeys& hotKeys, MainExecutor& mainExecutor);
    ~GlobalShortcuts();
    GlobalShortcuts(const GlobalShortcuts&) = delete;
    GlobalShortcuts& operator=(const GlobalShortcuts&) = delete;

    // `perform` receives the command id of a pressed chord, on the main thread.
    void sync(const ShortcutBindings& bindings, Perform perform);
    [[nodiscard]] std::vector<GlobalChord> current() const;
    // The hot-key ids that were registered, in the order of `current`.
    [[nodiscard]] std::vector<std::uint32_t> registered() const;
    // Why the chords cannot reach the studio while another application is in front; none when
    // they can (the hot-key layer's `limit`).
    [[nodiscard]] std::optional<std::string> limit() const;
    // The keys a desktop that chooses them bound for each hot key, in its own words, by the
    // binding's id ("record", "bubble_hide", "pause"); empty where the chords are held as asked.
    [[nodiscard]] std::map<std::string, std::string> desktopTriggers() const;

private:
    struct Shared {
        std::mutex mutex;
        Perform perform;
        std::map<std::uint32_t, std::string> performs;
    };

    HotKeys& m_hotKeys;
    MainExecutor& m_mainExecutor;
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    std::vector<GlobalChord> m_current;
    std::vector<std::uint32_t> m_registered;
    bool m_handlerInstalled = false;
};

} // namespace ostrel
