// The room a recording holds on its volume ahead of the end of its ".part". A full disk must not
// cut a take off in the middle of a fragment and lose the second or two still on its way to the
// file: the writer keeps blocks allocated past the end (fallocate without changing the size), so
// another program's download cannot take them, and says the disk is full while that room still
// holds everything the finish writes (what is queued, the fragment being gathered, the index).
// Its caller then stops the take and the finish writes into the room it holds.
//
// How much is held follows the file's own pace: the largest step the file grew by at once (a
// fragment) sets the least room a finish needs, twice that, 16 KiB and the index's entries of the
// fragments so far; twice that again is asked for. A volume that cannot allocate ahead (no
// fallocate) is watched by its free space instead.
//
// One thread at a time (the writer's muxing thread); nothing throws.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

namespace ostrel {

class PartRoom {
public:
    // Opens `part` (which the muxer has created) a second time, to allocate through; none when it
    // cannot be opened for writing, and the writer then goes without room held ahead.
    [[nodiscard]] static std::unique_ptr<PartRoom> open(const std::filesystem::path& part);

    ~PartRoom();
    PartRoom(const PartRoom&) = delete;
    PartRoom& operator=(const PartRoom&) = delete;

    // Looks at the file's size after a write and holds more room ahead when it runs short. False
    // once the volume cannot give the least room a finish needs; true while it holds it.
    [[nodiscard]] bool keepAhead();
    // Gives back what is held past the end of the file (the file keeps its size). Called when the
    // file is closed; a later keepAhead() holds room again.
    void release();

    // The least room a finish needs, in bytes, as the file's pace stands now.
    [[nodiscard]] std::uint64_t leastRoom() const;

private:
    explicit PartRoom(int descriptor);

    int m_descriptor;
    std::uint64_t m_size = 0;
    std::uint64_t m_heldEnd = 0;
    std::uint64_t m_largestStep = 0;
    std::uint64_t m_steps = 0;
    bool m_allocates = true;
};

} // namespace ostrel
