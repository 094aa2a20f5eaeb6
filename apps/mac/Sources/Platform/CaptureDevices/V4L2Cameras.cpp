/*
 * Turns probed video nodes into cameras and resolves a camera id back to its node. The list and
 * the lookup derive ids the same way, persistent name first and fallbackID otherwise, so the two
 * must change together. Nodes with an open error are left out of the list, yet the lookup can
 * return them and deniedNodes picks out the permission refusals.
 */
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

std::string fallbackID(const VideoNode& node)
{
    // Without a bus position there is no id, since the card name alone would not tell two equal
    // cameras apart.
    return node.busInfo.empty() ? std::string() : "v4l2:" + node.busInfo + ":" + node.card;
}

} // namespace

std::vector<CaptureDevice> V4L2Cameras::list(const std::vector<VideoNode>& nodes, const OwnVirtualCamera& own)
{
    std::vector<CaptureDevice> cameras;
    for (const VideoNode& node : nodes) {
        if (node.openError != 0)
            continue;
        // Tested before capturesVideo, so the virtual camera is listed even while it offers no
        // capture format.
        if (!own.cardName.empty() && node.driver == "v4l2loopback" && node.card == own.cardName) {
            cameras.push_back({own.uniqueID, node.card});
            continue;
        }
        if (!capturesVideo(node))
            continue;
        std::string uniqueID = node.persistentName.empty() ? fallbackID(node) : node.persistentName;
        if (uniqueID.empty())
            continue;
        cameras.push_back({std::move(uniqueID), node.card});
    }
    return cameras;
}

std::optional<VideoNode> V4L2Cameras::node(const std::vector<VideoNode>& nodes, std::string_view uniqueID)
{
    // A node without a name or bus position has an empty fallbackID, which an empty request would
    // match.
    if (uniqueID.empty())
        return std::nullopt;
    for (const VideoNode& node : nodes) {
        const bool named = node.persistentName.empty() ? fallbackID(node) == uniqueID : node.persistentName == uniqueID;
        if (named && (node.openError != 0 || capturesVideo(node)))
            return node;
    }
    return std::nullopt;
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
