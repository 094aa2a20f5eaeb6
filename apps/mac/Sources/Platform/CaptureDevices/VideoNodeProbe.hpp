// What the V4L2 camera listing reads of each video device node: its capabilities, the pixel
// formats it captures in, and the persistent name udev gives it under /dev/v4l/by-id. The Linux
// probe opens /dev/video*; FakeVideoNodeProbe serves tests. Never throws; any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

struct VideoNode {
    std::filesystem::path path; // /dev/videoN
    int openError = 0;          // errno of a node that could not be opened or queried; 0 when read
    std::string driver;
    std::string card;
    std::string busInfo;
    std::uint32_t deviceCaps = 0;          // V4L2_CAP_* of this node
    std::vector<std::uint32_t> captureFormats; // V4L2 fourcc codes
    std::string persistentName; // the /dev/v4l/by-id entry naming this node; empty when none
    bool operator==(const VideoNode&) const = default;
};

class VideoNodeProbe {
public:
    virtual ~VideoNodeProbe();
    [[nodiscard]] virtual std::vector<VideoNode> nodes() = 0;
};

class LinuxVideoNodeProbe final : public VideoNodeProbe {
public:
    explicit LinuxVideoNodeProbe(std::filesystem::path devices = "/dev");
    std::vector<VideoNode> nodes() override;

private:
    std::filesystem::path m_devices;
};

} // namespace ostrel
