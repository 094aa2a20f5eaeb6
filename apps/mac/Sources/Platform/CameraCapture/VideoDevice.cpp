/*
 * Passes each call straight to the kernel, turning failures into the negative errno or null that
 * the session expects. Nothing here tracks descriptors or mappings, so the caller pairs each open
 * with close and each map with unmap.
 */
#include "Platform/CameraCapture/VideoDevice.hpp"

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace ostrel {

namespace {

class SystemVideoDevice final : public VideoDevice {
public:
    int open(const std::filesystem::path& node) override
    {
        // Non-blocking, so that dequeuing with no filled buffer returns an error at once and
        // blocking is left to wait().
        const int fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        return fd >= 0 ? fd : -errno;
    }

    void close(int fd) override { ::close(fd); }

    int control(int fd, unsigned long request, void* argument) override
    {
        int result = 0;
        do {
            result = ::ioctl(fd, request, argument);
        } while (result == -1 && errno == EINTR);
        // Any result other than -1 becomes 0, so a positive ioctl result does not reach the
        // caller.
        return result == -1 ? -errno : 0;
    }

    void* map(int fd, std::size_t length, std::uint32_t offset) override
    {
        void* start = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, static_cast<off_t>(offset));
        return start == MAP_FAILED ? nullptr : start;
    }

    void unmap(void* start, std::size_t length) override { ::munmap(start, length); }

    VideoDeviceWait wait(int fd, int wakeFd) override
    {
        for (;;) {
            pollfd waits[] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
            if (::poll(waits, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return {.error = errno};
            }
            // Several flags can be set at once. An error on the wake descriptor also counts as
            // woken, which ends the wait.
            return {.woken = waits[1].revents != 0,
                .readable = (waits[0].revents & POLLIN) != 0,
                .broken = (waits[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0};
        }
    }
};

} // namespace

VideoDevice::~VideoDevice() = default;

VideoDevice& VideoDevice::system()
{
    static SystemVideoDevice device;
    return device;
}

} // namespace ostrel
