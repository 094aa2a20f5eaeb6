// The system calls the V4L2 camera session makes on a video device node: open, the V4L2 ioctls,
// mapping the streaming buffers, and waiting for a filled buffer or a wake-up. The Linux form
// passes them to the kernel; FakeVideoDevice plays a driver in tests, since a machine without a
// camera has no node to stream from. Results follow the kernel's, with errors as negative errno
// values. Any thread; one session's calls come from one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace ostrel {

struct VideoDeviceWait {
    bool woken = false;    // the wake descriptor was signalled
    bool readable = false; // a filled buffer can be dequeued
    bool broken = false;   // the node reported an error or hung up
    int error = 0;         // errno of a failed wait
};

class VideoDevice {
public:
    virtual ~VideoDevice();

    // A descriptor, or -errno.
    [[nodiscard]] virtual int open(const std::filesystem::path& node) = 0;
    virtual void close(int fd) = 0;
    // 0, or -errno.
    [[nodiscard]] virtual int control(int fd, unsigned long request, void* argument) = 0;
    // Null when the buffer cannot be mapped.
    [[nodiscard]] virtual void* map(int fd, std::size_t length, std::uint32_t offset) = 0;
    virtual void unmap(void* start, std::size_t length) = 0;
    // Blocks until `fd` has a filled buffer or breaks, or `wakeFd` is signalled.
    [[nodiscard]] virtual VideoDeviceWait wait(int fd, int wakeFd) = 0;

    // The kernel's.
    [[nodiscard]] static VideoDevice& system();
};

} // namespace ostrel
