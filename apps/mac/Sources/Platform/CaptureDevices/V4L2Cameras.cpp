#include "Platform/CaptureDevices/V4L2Cameras.hpp"

#include <linux/videodev2.h>

#include <algorithm>
#include <cerrno>

namespace ostrel {

namespace {

bool capturesVideo(const VideoNode& node)
{
    if ((node.deviceCaps & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE)) == 0)
        return false;
    return std::any_of(node.captureFormats.begin(), node.captureFormats.end(),
        [](std::uint32_t format) { return format == V4L2_PIX_FMT_YUYV || format == V4L2_PIX_FMT_MJPEG; });
}

} // namespace

std::vector<CaptureDevice> V4L2Cameras::list(const std::vector<VideoNode>& nodes, const OwnVirtualCamera& own)
{
    std::vector<CaptureDevice> cameras;
    for (const VideoNode& node : nodes) {
        if (node.openError != 0)
            continue;
        if (!own.cardName.empty() && node.driver == "v4l2loopback" && node.card == own.cardName) {
            cameras.push_back({own.uniqueID, node.card});
            continue;
        }
        if (!capturesVideo(node))
            continue;
        std::string uniqueID = node.persistentName;
        if (uniqueID.empty() && !node.busInfo.empty())
            uniqueID = "v4l2:" + node.busInfo + ":" + node.card;
        if (uniqueID.empty())
            continue;
        cameras.push_back({std::move(uniqueID), node.card});
    }
    return cameras;
}

std::vector<std::filesystem::path> V4L2Cameras::deniedNodes(const std::vector<VideoNode>& nodes)
{
    std::vector<std::filesystem::path> denied;
    for (const VideoNode& node : nodes) {
        if (node.openError == EACCES || node.openError == EPERM)
            denied.push_back(node.path);
    }
    return denied;
}

} // namespace ostrel
