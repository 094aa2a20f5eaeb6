/*
 * Reads each numbered video node of a device folder into a VideoNode. nodes() first maps the by-id
 * links to the nodes they point at, then gathers the nodes in number order, and last opens each
 * one to query its capabilities and formats. A node that fails to open or answer stays in the
 * result with its errno, so callers can tell a refused node from an absent one.
 */
#include "Platform/CaptureDevices/VideoNodeProbe.hpp"

#include <linux/videodev2.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace ostrel {

namespace fs = std::filesystem;

VideoNodeProbe::~VideoNodeProbe() = default;

namespace {

std::string text(const unsigned char* bytes, std::size_t size)
{
    // The length is bounded by the field's size, so a field filled without a terminating zero is
    // not read past its end.
    return std::string(reinterpret_cast<const char*>(bytes), strnlen(reinterpret_cast<const char*>(bytes), size));
}

int videoIoctl(int fd, unsigned long request, void* argument)
{
    int result = 0;
    do {
        result = ::ioctl(fd, request, argument);
    } while (result == -1 && errno == EINTR);
    return result;
}

// The node number, so that video2 sorts before video10.
long nodeNumber(const fs::path& path)
{
    const std::string name = path.filename().string();
    // Skips the five letters of "video", so video10 gives 10; the caller lets through only names
    // with digits after them.
    return std::strtol(name.c_str() + 5, nullptr, 10);
}

} // namespace

LinuxVideoNodeProbe::LinuxVideoNodeProbe(fs::path devices) : m_devices(std::move(devices)) {}

std::vector<VideoNode> LinuxVideoNodeProbe::nodes()
{
    std::error_code error;
    std::map<fs::path, std::string> persistent;
    // Without this folder the iterator starts at its end and the map stays empty, so the nodes
    // have no persistent name.
    for (const auto& entry : fs::directory_iterator(m_devices / "v4l" / "by-id", error)) {
        const fs::path target = fs::weakly_canonical(entry.path(), error);
        if (!error)
            persistent.emplace(target, entry.path().filename().string());
    }
    error.clear();

    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(m_devices, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("video", 0) == 0 && name.size() > 5
            && std::all_of(name.begin() + 5, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end(), [](const fs::path& a, const fs::path& b) { return nodeNumber(a) < nodeNumber(b); });

    std::vector<VideoNode> nodes;
    for (const fs::path& path : paths) {
        VideoNode node;
        node.path = path;
        if (const auto found = persistent.find(fs::weakly_canonical(path, error)); found != persistent.end())
            node.persistentName = found->second;
        const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            node.openError = errno;
            nodes.push_back(std::move(node));
            continue;
        }
        v4l2_capability capability {};
        if (videoIoctl(fd, VIDIOC_QUERYCAP, &capability) != 0) {
            // errno is kept before close, which may overwrite it.
            node.openError = errno;
            ::close(fd);
            nodes.push_back(std::move(node));
            continue;
        }
        node.driver = text(capability.driver, sizeof capability.driver);
        node.card = text(capability.card, sizeof capability.card);
        node.busInfo = text(capability.bus_info, sizeof capability.bus_info);
        // capabilities describes the whole device and device_caps this node alone, but the latter
        // is valid only with the flag set.
        node.deviceCaps = (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps
                                                                           : capability.capabilities;
        // The driver refuses the first index past its last format, which ends the loop: with two
        // formats, 0 and 1 are read and 2 fails.
        for (std::uint32_t index = 0;; ++index) {
            v4l2_fmtdesc format {};
            format.index = index;
            format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            if (videoIoctl(fd, VIDIOC_ENUM_FMT, &format) != 0)
                break;
            node.captureFormats.push_back(format.pixelformat);
        }
        ::close(fd);
        nodes.push_back(std::move(node));
    }
    return nodes;
}

} // namespace ostrel
