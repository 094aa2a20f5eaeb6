/*
 * Checks how descriptions of video nodes become a list of cameras with stable ids, and how an id
 * leads back to its node. Most cases build the nodes by hand and pass them to the static functions
 * of V4L2Cameras, so they touch no device. The last two go through the device list with an empty
 * fake probe and through the real probe on folders without video nodes.
 */
#include "Platform/CaptureDevices/FakeVideoNodeProbe.hpp"
#include "Platform/CaptureDevices/LinuxCaptureDevices.hpp"
#include "Platform/CaptureDevices/V4L2Cameras.hpp"

#include <linux/videodev2.h>

#include <gtest/gtest.h>

#include <cerrno>

namespace ostrel {
namespace {

// The card name equals that of the loopback node in the list below, which is how that node can be
// told from an unrelated loopback.
const OwnVirtualCamera own {"Ostrel Camera", "76CC4AB1-747D-46F6-9973-EE697B357ED9"};

// The defaults describe an ordinary USB camera without a persistent name; a case passes only what
// sets its node apart.
VideoNode node(std::string path, std::string card, std::uint32_t caps, std::vector<std::uint32_t> formats,
    std::string persistent = "", std::string bus = "usb-0000:00:14.0-1", std::string driver = "uvcvideo")
{
    VideoNode made;
    made.path = std::move(path);
    made.driver = std::move(driver);
    made.card = std::move(card);
    made.busInfo = std::move(bus);
    made.deviceCaps = caps;
    made.captureFormats = std::move(formats);
    made.persistentName = std::move(persistent);
    return made;
}

TEST(V4L2Cameras, ListsCaptureNodesInYUYVOrMJPEGUnderStableIds)
{
    // A node that could not be opened carries only its path and the error, so it has no
    // capabilities or formats to be judged by.
    VideoNode denied;
    denied.path = "/dev/video9";
    denied.openError = EACCES;
    // Three readable nodes must drop out: video1 gives only metadata, video3 offers only grey, and
    // video4 is output only. video5 is output only as well, yet stays because it is the
    // application's own camera.
    const std::vector<VideoNode> nodes {
        node("/dev/video0", "HD Webcam", V4L2_CAP_VIDEO_CAPTURE, {V4L2_PIX_FMT_MJPEG, V4L2_PIX_FMT_YUYV},
            "usb-Maker_HD_Webcam_SN123-video-index0"),
        node("/dev/video1", "HD Webcam", V4L2_CAP_META_CAPTURE, {}, "usb-Maker_HD_Webcam_SN123-video-index1"),
        node("/dev/video2", "Capture Card", V4L2_CAP_VIDEO_CAPTURE_MPLANE, {V4L2_PIX_FMT_YUYV}, "", "pci-0000:03:00.0"),
        node("/dev/video3", "IR Camera", V4L2_CAP_VIDEO_CAPTURE, {V4L2_PIX_FMT_GREY}, "usb-IR-video-index0"),
        node("/dev/video4", "Encoder", V4L2_CAP_VIDEO_OUTPUT, {}, "", "platform:enc"),
        node("/dev/video5", "Ostrel Camera", V4L2_CAP_VIDEO_OUTPUT, {}, "", "platform:v4l2loopback-000", "v4l2loopback"),
        node("/dev/video6", "Other Loopback", V4L2_CAP_VIDEO_CAPTURE, {V4L2_PIX_FMT_YUYV}, "",
            "platform:v4l2loopback-001", "v4l2loopback"),
        denied,
    };
    // The id is the persistent name where there is one, otherwise v4l2: followed by bus and card,
    // as for the capture card. The own camera gets its fixed id instead. The order is that of the
    // nodes.
    EXPECT_EQ(V4L2Cameras::list(nodes, own), (std::vector<CaptureDevice> {
                                                 {"usb-Maker_HD_Webcam_SN123-video-index0", "HD Webcam"},
                                                 {"v4l2:pci-0000:03:00.0:Capture Card", "Capture Card"},
                                                 {own.uniqueID, "Ostrel Camera"},
                                                 {"v4l2:platform:v4l2loopback-001:Other Loopback", "Other Loopback"},
                                             }));
    // Refused nodes are reported apart from the list, so a lack of permission can be told from a
    // lack of cameras.
    EXPECT_EQ(V4L2Cameras::deniedNodes(nodes), (std::vector<std::filesystem::path> {"/dev/video9"}));
}

TEST(V4L2Cameras, TheIdDoesNotDependOnTheNodeNumber)
{
    const auto first = V4L2Cameras::list(
        {node("/dev/video0", "Cam", V4L2_CAP_VIDEO_CAPTURE, {V4L2_PIX_FMT_YUYV}, "usb-Cam_SN1-video-index0")}, own);
    // Both the path and the USB port differ from the first listing. The persistent name wins over
    // the bus position, so neither change reaches the id.
    const auto replugged = V4L2Cameras::list(
        {node("/dev/video4", "Cam", V4L2_CAP_VIDEO_CAPTURE, {V4L2_PIX_FMT_YUYV}, "usb-Cam_SN1-video-index0", "usb-0000:00:14.0-3")},
        own);
    EXPECT_EQ(first, replugged);
}

TEST(V4L2Cameras, FindsTheNodeOfACameraIdIncludingOneThatMayNotBeOpened)
{
    VideoNode denied;
    denied.path = "/dev/video9";
    denied.openError = EACCES;
    // The persistent name is known although opening failed, which is what lets the refused node be
    // found by its id.
    denied.persistentName = "usb-Locked_Cam-video-index0";
    // The metadata node stands before the capture node of the same webcam, and their names differ
    // only in the index, so a loose match would return the wrong one.
    const std::vector<VideoNode> nodes {
        node("/dev/video1", "HD Webcam", V4L2_CAP_META_CAPTURE, {}, "usb-Maker_HD_Webcam_SN123-video-index1"),
        node("/dev/video0", "HD Webcam", V4L2_CAP_VIDEO_CAPTURE, {V4L2_PIX_FMT_MJPEG}, "usb-Maker_HD_Webcam_SN123-video-index0"),
        node("/dev/video2", "Capture Card", V4L2_CAP_VIDEO_CAPTURE, {V4L2_PIX_FMT_YUYV}, "", "pci-0000:03:00.0"),
        denied,
    };
    const struct {
        const char* label;
        std::string uniqueID;
        std::optional<std::filesystem::path> path;
    } cases[] = {
        {"persistent name", "usb-Maker_HD_Webcam_SN123-video-index0", "/dev/video0"},
        {"bus position and card", "v4l2:pci-0000:03:00.0:Capture Card", "/dev/video2"},
        {"a node refused to this user", "usb-Locked_Cam-video-index0", "/dev/video9"},
        {"a metadata node is no camera", "usb-Maker_HD_Webcam_SN123-video-index1", std::nullopt},
        {"an unknown id", "usb-Other-video-index0", std::nullopt},
        {"no id", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::optional<VideoNode> found = V4L2Cameras::node(nodes, c.uniqueID);
        // Compares optional paths, so a missing node and a wrong node both fail with a readable
        // difference.
        EXPECT_EQ(found ? std::optional(found->path) : std::nullopt, c.path);
    }
}

TEST(LinuxCaptureDevices, NoCameraMeansAnEmptyListAndNoDefault)
{
    // No nodes are set on this probe, so it stands for a machine without a camera.
    auto probe = std::make_unique<FakeVideoNodeProbe>();
    LinuxCaptureDevices devices(own, std::move(probe));
    EXPECT_TRUE(devices.devices(CaptureMedia::video).empty());
    EXPECT_EQ(devices.defaultDeviceID(CaptureMedia::video), std::nullopt);
}

TEST(LinuxVideoNodeProbe, AFolderWithoutVideoNodesListsNothing)
{
    LinuxVideoNodeProbe probe(::testing::TempDir());
    EXPECT_TRUE(probe.nodes().empty());
    // A folder that does not exist must give the same empty result as one without video nodes, not
    // an error.
    LinuxVideoNodeProbe missing("/nonexistent/devices");
    EXPECT_TRUE(missing.nodes().empty());
}

} // namespace
} // namespace ostrel
