// The iso media queue: the one serial queue of the process ("ostrel.iso-media") on which every
// per-source file and the per-source capture change their state; it is their only lock. Work
// entered from elsewhere runs there while the caller waits; work entered from the queue itself
// runs inline, so code already on the queue can call the public operations of the files and of the
// capture without waiting for itself. Nothing on the queue waits for encoding or for a disk: the
// writers behind it only queue. Lock order: the compositor's lock, then this queue, never the other
// way round.
#pragma once

#include "Support/SerialQueue.hpp"

#include <type_traits>
#include <utility>

namespace ostrel::IsoMedia {

// Made on first use and kept for the life of the process.
[[nodiscard]] SerialQueue& queue();

// Runs `work` on the queue and returns its result.
template<typename Work>
auto run(Work&& work) -> decltype(work())
{
    if constexpr (std::is_void_v<decltype(work())>)
        queue().sync(std::forward<Work>(work));
    else
        return queue().syncResult(std::forward<Work>(work));
}

} // namespace ostrel::IsoMedia
