// What the per-source files write through: the asset writers (a fake in tests) and the limits of
// finishing a file: how long queued media may drain once the session stops, and how long a writer
// may go without progress before its finish is given up as "finish timed out" (its ".part" then
// stays for recovery).
#pragma once

#include "Platform/Media/AssetWriter.hpp"

#include <chrono>

namespace ostrel {

struct IsoWriting {
    AssetWriterFactory makeWriter = standardAssetWriters();
    std::chrono::milliseconds drainLimit{2000};
    std::chrono::milliseconds finishStallLimit{5000};
    // VA-API first for the video files; tests pin the software encoders.
    bool allowsHardware = true;
    // A video file's writer is made on a thread of its own, so the caller of its first frame (the
    // compositor, under its lock) never waits for an encoder to open; tests that read a file at
    // once have it made on the caller's thread.
    bool opensAside = true;
};

} // namespace ostrel
