// What a settings pane shows of the studio catalog (its kits, its shortcuts, the recording folder)
// read on the background runner: only what the catalog says beside its takes, so a library of any
// size costs one catalog read and no look at a take on disk, and the window is never held for it.
// The view reaches `show` on the main thread, unless a read begun later was started meanwhile or
// the reader (a pane's member) is gone; a read that fails leaves the pane as it was. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace ostrel {

struct LibraryView;
struct SettingsPaneContext;

class SettingsOffersRead {
public:
    explicit SettingsOffersRead(SettingsPaneContext& context) : m_context(context) {}

    void start(std::function<void(LibraryView view)> show);
    // The reads under way are dropped: the pane shows something newer (what an edit returned).
    void supersede() { ++*m_generation; }

private:
    SettingsPaneContext& m_context;
    std::shared_ptr<std::uint64_t> m_generation = std::make_shared<std::uint64_t>(0);
};

} // namespace ostrel
