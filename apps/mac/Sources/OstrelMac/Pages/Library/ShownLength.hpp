// The added-up length of the takes the browse column shows, for its header. A library of ten
// thousand takes hears a read length hundreds of times a second while it fills the cache: the
// total is kept per take and moved by each arrival, and the takes are asked again only when the
// shown ones are others; none of it looks at the takes' files, which the cache's pool reads. Main
// thread.
#pragma once

#include "Pages/Library/ShownTakes.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace ostrel {

class TakeThumbs;

class ShownLength {
public:
    // The takes shown now. Their cached lengths are added up (a length not read yet adds 0; those
    // are read in one pass, TakeThumbs::readLengths) unless they are the takes already held, in
    // whatever order; the very run last shown is not looked at again.
    void show(const std::shared_ptr<const ShownTakes>& shown, TakeThumbs& thumbs);
    // The takes shown now are those of `before`, the run last shown, but `gone` and with `came`:
    // only those are looked at (a length not held is asked for, TakeThumbs::lengthMs). Nothing
    // is done when `before` is not the run last shown; show() then counts them all.
    void follow(const std::shared_ptr<const ShownTakes>& before, const std::shared_ptr<const ShownTakes>& shown,
        const std::vector<std::string>& gone, const std::vector<std::string>& came, TakeThumbs& thumbs);
    // A read finished for the path; false when it is not shown or its length is the one counted.
    bool arrived(const std::string& path, TakeThumbs& thumbs);
    [[nodiscard]] std::uint64_t totalMs() const { return m_totalMs; }

private:
    std::weak_ptr<const ShownTakes> m_shown;
    std::unordered_map<std::string, std::uint64_t> m_lengths;
    std::uint64_t m_totalMs = 0;
};

} // namespace ostrel
