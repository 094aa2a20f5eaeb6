// The lock of each take: every change to a take's side files (editor commands, undo, clean cut,
// transcripts and captions, the review board, click zoom, motion, sequences) holds its take's lock
// from its first read to its last write, so two writers never interleave on one take while writers
// of different takes run side by side.
//
// A take is known by the canonical form of its movie path, so two spellings of one file (a
// relative path, a link, "a/../a") share one lock. A lock is made on first use and kept for the
// life of the process. The locks are not re-entrant: code running under a gate calls only
// unlocked readers and "…Locked" operations, never another gated entry for the same take.
// Any thread.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace ostrel {

class TakeGates {
public:
    // The one table of the process.
    [[nodiscard]] static TakeGates& shared();

    // The lock of the take whose movie is at `video`; the caller holds it around its work.
    [[nodiscard]] std::mutex& gate(const std::filesystem::path& video);

    // Runs `body` with the take's lock held and releases it on every way out, a thrown error included.
    template<typename Body>
    decltype(auto) run(const std::filesystem::path& video, Body&& body)
    {
        std::lock_guard held(gate(video));
        return std::forward<Body>(body)();
    }

    // The key a movie path is known by: its canonical form, or its absolute, normalized form
    // where that cannot be resolved (a take that is not on disk yet).
    [[nodiscard]] static std::string key(const std::filesystem::path& video);

private:
    std::mutex m_lock; // guards m_gates only, never held while a take's lock is awaited
    std::map<std::string, std::unique_ptr<std::mutex>> m_gates;
};

} // namespace ostrel
