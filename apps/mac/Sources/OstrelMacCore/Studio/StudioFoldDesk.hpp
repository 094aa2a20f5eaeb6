// The inspector's fold state as the interface binds to it: loaded once from the user defaults,
// then the truth; every change writes the whole map back. Observers hear only real changes.
// Main thread.
#pragma once

#include "Studio/StudioFoldBook.hpp"

#include <functional>

namespace ostrel {

class StudioFoldDesk {
public:
    explicit StudioFoldDesk(UserDefaults& defaults);

    [[nodiscard]] const StudioFoldMap& stored() const { return m_stored; }
    void setStored(StudioFoldMap stored);
    [[nodiscard]] bool isOpen(StudioFold fold) const;
    void set(StudioFold fold, bool open);

    void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

private:
    UserDefaults& m_defaults;
    StudioFoldMap m_stored;
    std::function<void()> m_onChange;
};

} // namespace ostrel
