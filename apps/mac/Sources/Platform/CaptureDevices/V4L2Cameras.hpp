// The cameras among the video nodes: nodes that capture video in YUYV or Motion-JPEG (metadata
// nodes and output-only nodes are not cameras). A camera's unique id is udev's persistent name of
// the node, which carries the maker, model and serial and so survives re-plugging; without one it
// is the driver's bus position and card name. Never /dev/videoN, which changes with plug order.
//
// The studio's own virtual camera is a v4l2loopback node with a known card name; it is reported
// under the virtual camera's fixed id, so the studio can recognise (and leave out) its own output.
// Never throws; any thread.
#pragma once

#include "Platform/CaptureDevices/CaptureDevices.hpp"
#include "Platform/CaptureDevices/VideoNodeProbe.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

struct OwnVirtualCamera {
    std::string cardName;
    std::string uniqueID;
};

namespace V4L2Cameras {

[[nodiscard]] std::vector<CaptureDevice> list(const std::vector<VideoNode>& nodes, const OwnVirtualCamera& own);

// The node that a camera id of list() names; a node that may not be opened matches by its
// persistent name, so that opening it can report the refusal. None when no node has the id.
[[nodiscard]] std::optional<VideoNode> node(const std::vector<VideoNode>& nodes, std::string_view uniqueID);

// Nodes that exist but may not be opened (usually a missing "video" group membership).
[[nodiscard]] std::vector<std::filesystem::path> deniedNodes(const std::vector<VideoNode>& nodes);

} // namespace V4L2Cameras
} // namespace ostrel
