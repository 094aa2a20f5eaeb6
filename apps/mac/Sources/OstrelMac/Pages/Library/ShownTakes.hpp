// The takes the library's browse column shows, in their order, as pointers into the view they were
// worked out from, which they keep alive: the grid and the list hold them across the page model's
// refreshes without a copy of any take, and an unchanged order is handed out again as the same
// object. Read-only once made; main thread.
#pragma once

#include "Library/LibraryView.hpp"

#include <cstddef>
#include <memory>
#include <vector>

namespace ostrel {

struct ShownTakes {
    std::shared_ptr<const LibraryView> library;
    std::vector<const LibraryTake*> takes;

    [[nodiscard]] std::size_t size() const { return takes.size(); }
    [[nodiscard]] bool empty() const { return takes.empty(); }
    [[nodiscard]] const LibraryTake& operator[](std::size_t index) const { return *takes[index]; }
    [[nodiscard]] const LibraryTake& front() const { return *takes.front(); }
    [[nodiscard]] const LibraryTake& back() const { return *takes.back(); }
};

} // namespace ostrel
