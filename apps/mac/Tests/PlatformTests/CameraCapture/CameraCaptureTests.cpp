/*
 * Feeds camera frames built in memory or by ffmpeg to the decoder and compares pixels of the
 * result, then opens cameras that a fake probe lists and compares the failure reported. No camera
 * is needed: YUYV bytes are computed, JPEG bytes come from an encoder, and the device nodes are
 * ordinary or absent files under the test home. The decoder tests go from bytes through decode()
 * to a BGRA buffer, where an empty result means the frame was refused. The opening test hands its
 * node list to the capture object, which must find a node by its persistent name before it can
 * open the path.
 */
#include "Platform/CameraCapture/CameraFrameDecoder.hpp"
#include "Platform/CameraCapture/V4L2CameraCapture.hpp"
#include "Platform/CaptureDevices/FakeVideoNodeProbe.hpp"
#include "Platform/Media/JPEGWriter.hpp"
#include "Support/ChildProcess.hpp"

#include "TestHome.hpp"

#include <linux/videodev2.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

#include <sys/stat.h>

namespace ostrel {
namespace {

using testing::TestHome;

// The blue, green and red of the pixel at (column, row).
std::array<int, 3> colour(const PixelBuffer& buffer, int column, int row)
{
    // Rows are stepped by bytesPerRow, not by four times the width, because a buffer may pad its
    // rows. The position is not checked, so it must lie inside the picture.
    const std::uint8_t* pixel = buffer.plane(0) + static_cast<std::size_t>(row) * buffer.bytesPerRow(0) + 4U * static_cast<std::size_t>(column);
    return {pixel[0], pixel[1], pixel[2]};
}

// Alpha is left out. The tolerance takes up the rounding of the colour conversion and, for JPEG,
// the loss of compression.
void expectNear(std::array<int, 3> actual, std::array<int, 3> expected, int tolerance)
{
    for (std::size_t index = 0; index < 3; ++index)
        EXPECT_NEAR(actual[index], expected[index], tolerance) << "component " << index;
}

// A YUYV picture whose left half is studio-range white and right half black, with padded rows.
std::vector<std::uint8_t> yuyvHalves(int width, int height, int bytesPerLine)
{
    // A row needs two bytes per pixel, so bytesPerLine must be at least twice the width: width 16
    // fills 32 bytes, and a stride of 40 leaves 8 zero bytes of padding.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(bytesPerLine) * static_cast<std::size_t>(height), 0);
    for (int row = 0; row < height; ++row) {
        // Four bytes carry two pixels: a luma for each and one pair of chroma values they share.
        // The width should therefore be even.
        for (int pair = 0; pair < width / 2; ++pair) {
            std::uint8_t* at = bytes.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(bytesPerLine) + 4U * static_cast<std::size_t>(pair);
            // For width 16, pairs 0 to 3 are white and cover columns 0 to 7. Luma 235 and 16 are
            // the ends of the studio range, and chroma 128 is neutral, so neither half has a tint.
            const std::uint8_t luma = pair < width / 4 ? 235 : 16;
            at[0] = luma;
            at[1] = 128;
            at[2] = luma;
            at[3] = 128;
        }
    }
    return bytes;
}

TEST(CameraFrameDecoder, TurnsYUYVAndMotionJPEGIntoBGRAOfTheStreamSize)
{
    constexpr int width = 16;
    constexpr int height = 8;
    const std::vector<std::uint8_t> yuyv = yuyvHalves(width, height, 40);
    CameraFrameDecoder yuyvDecoder(V4L2_PIX_FMT_YUYV, width, height, 40);
    const PixelBufferRef fromYUYV = yuyvDecoder.decode(yuyv.data(), yuyv.size());
    ASSERT_TRUE(fromYUYV);
    EXPECT_EQ(fromYUYV->format(), pixelFormatBGRA);
    EXPECT_EQ(fromYUYV->width(), width);
    EXPECT_EQ(fromYUYV->height(), height);
    // Row 3 also proves that the stride is honoured. It starts at byte 120; with rows taken as 32
    // bytes it would be read from byte 96, which is byte 16 of row 2, and column 1 would come out
    // black.
    expectNear(colour(*fromYUYV, 1, 3), {255, 255, 255}, 3);
    expectNear(colour(*fromYUYV, width - 2, 3), {0, 0, 0}, 3);

    // A reddish picture through the studio's own JPEG encoder.
    const auto layout = PixelLayout::of(pixelFormatBGRA, width, height);
    const PixelBufferRef source = PixelBuffer::allocate(*layout, false);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            std::uint8_t* pixel = source->plane(0) + static_cast<std::size_t>(row) * source->bytesPerRow(0) + 4U * static_cast<std::size_t>(column);
            pixel[0] = 40;
            pixel[1] = 60;
            pixel[2] = 200;
            pixel[3] = 255;
        }
    }
    const auto jpeg = JPEGWriter::encodeBGRA(source->plane(0), width, height, source->bytesPerRow(0));
    ASSERT_TRUE(jpeg);
    // Compressed data has no fixed row length, hence the 0 for the bytes per line.
    CameraFrameDecoder jpegDecoder(V4L2_PIX_FMT_MJPEG, width, height, 0);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(jpeg->data());
    const PixelBufferRef fromJPEG = jpegDecoder.decode(bytes, jpeg->size());
    ASSERT_TRUE(fromJPEG);
    expectNear(colour(*fromJPEG, 7, 4), {40, 60, 200}, 12);
    // The decoder keeps working frame after frame.
    EXPECT_TRUE(jpegDecoder.decode(bytes, jpeg->size()));
}

// A reddish picture as ffmpeg's Motion-JPEG encoder writes it in a sampling: libyuv reads its 4:2:0
// and refuses its 4:2:2 and 4:4:4, which take the other decoder.
TEST(CameraFrameDecoder, DecodesTheSamplingsCamerasSend)
{
    constexpr int width = 64;
    constexpr int height = 32;
    for (const char* sampling : {"yuvj420p", "yuvj422p", "yuvj444p"}) {
        SCOPED_TRACE(sampling);
        ProcessOptions options;
        options.program = "/usr/bin/ffmpeg";
        // The colour is written red first, so 0xC83C28 is red 200, green 60, blue 40, expected
        // below as {40, 60, 200}. The size here must equal width and height, or the decoder
        // refuses the frame. The final dash sends the JPEG to standard output, where the result's
        // output picks it up.
        options.arguments = {"-v", "error", "-nostdin", "-f", "lavfi", "-i", "color=c=0xC83C28:size=64x32:rate=1",
            "-frames:v", "1", "-pix_fmt", sampling, "-f", "mjpeg", "-"};
        const ProcessResult jpeg = runProcess(std::move(options), std::chrono::seconds(20));
        ASSERT_EQ(jpeg.exit.status, 0) << jpeg.error;
        CameraFrameDecoder decoder(V4L2_PIX_FMT_MJPEG, width, height, 0);
        const PixelBufferRef picture
            = decoder.decode(reinterpret_cast<const std::uint8_t*>(jpeg.output.data()), jpeg.output.size());
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width(), width);
        expectNear(colour(*picture, 31, 15), {40, 60, 200}, 6);
        expectNear(colour(*picture, 0, 0), {40, 60, 200}, 6);
    }
}

TEST(CameraFrameDecoder, RefusesShortDamagedAndWronglySizedFrames)
{
    const std::vector<std::uint8_t> yuyv = yuyvHalves(16, 8, 32);
    CameraFrameDecoder yuyvDecoder(V4L2_PIX_FMT_YUYV, 16, 8, 0);
    // Sixteen pixels of two bytes over eight rows make 256 bytes, so this frame lacks just its
    // last byte.
    EXPECT_FALSE(yuyvDecoder.decode(yuyv.data(), yuyv.size() - 1));
    EXPECT_FALSE(yuyvDecoder.decode(nullptr, 0));

    // A JPEG starts with the bytes FF D8, which this filler does not contain.
    const std::vector<std::uint8_t> garbage(512, 0x5A);
    CameraFrameDecoder jpegDecoder(V4L2_PIX_FMT_MJPEG, 16, 8, 0);
    EXPECT_FALSE(jpegDecoder.decode(garbage.data(), garbage.size()));

    // A JPEG of another size than the stream was set up for.
    const auto layout = PixelLayout::of(pixelFormatBGRA, 32, 32);
    // Nothing is drawn into the picture, as its size alone decides the outcome: a valid 32 by 32
    // JPEG meets a decoder set up for 16 by 8.
    const PixelBufferRef other = PixelBuffer::allocate(*layout, false);
    const auto jpeg = JPEGWriter::encodeBGRA(other->plane(0), 32, 32, other->bytesPerRow(0));
    ASSERT_TRUE(jpeg);
    EXPECT_FALSE(jpegDecoder.decode(reinterpret_cast<const std::uint8_t*>(jpeg->data()), jpeg->size()));

    EXPECT_FALSE(CameraFrameDecoder::reads(V4L2_PIX_FMT_GREY));
}

// The persistent name is what the test passes to open() as the camera's id. An openError of 0
// lists the node as one that could be opened.
VideoNode cameraNode(std::filesystem::path path, std::string persistent, int openError = 0)
{
    VideoNode node;
    node.path = std::move(path);
    node.openError = openError;
    node.driver = "uvcvideo";
    node.card = "HD Webcam";
    node.busInfo = "usb-0000:00:14.0-1";
    node.deviceCaps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
    node.captureFormats = {V4L2_PIX_FMT_YUYV};
    node.persistentName = std::move(persistent);
    return node;
}

TEST(V4L2CameraCapture, NamesWhyACameraCannotBeOpened)
{
    // A node path that is an ordinary file the driver calls cannot answer, one that is gone, and
    // one this user may not open.
    const std::filesystem::path plain = TestHome::path() / "video7";
    testing::writeText(plain, "not a device");
    const std::filesystem::path locked = TestHome::path() / "video8";
    // The file is written before its mode is cleared, since an ordinary user could not write it
    // afterwards.
    testing::writeText(locked, "");
    ::chmod(locked.c_str(), 0);
    // Root opens the file despite mode 0 and then fails at the driver calls, as with the plain
    // file. The expected failure changes with it, although the listed node still carries EACCES.
    const bool rootIgnoresModes = ::geteuid() == 0;

    auto probe = std::make_unique<FakeVideoNodeProbe>();
    // Nothing creates video3, so that node is listed while its path does not exist. The list is
    // set before the probe is moved into the capture, which owns it from then on.
    probe->setNodes({
        cameraNode(TestHome::path() / "video3", "usb-Gone_Cam-video-index0"),
        cameraNode(plain, "usb-Plain_File-video-index0"),
        cameraNode(locked, "usb-Locked_Cam-video-index0", EACCES),
    });
    V4L2CameraCapture capture(std::move(probe));
    const struct {
        const char* label;
        std::string uniqueID;
        CameraCaptureFailure failure;
    } cases[] = {
        {"an id no node has", "usb-Other_Cam-video-index0", CameraCaptureFailure::deviceMissing},
        {"an empty id", "", CameraCaptureFailure::deviceMissing},
        {"a node that vanished after listing", "usb-Gone_Cam-video-index0", CameraCaptureFailure::deviceMissing},
        {"a node that is no video device", "usb-Plain_File-video-index0", CameraCaptureFailure::failed},
        {"a node this user may not open", "usb-Locked_Cam-video-index0",
            rootIgnoresModes ? CameraCaptureFailure::failed : CameraCaptureFailure::accessDenied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Both handlers set this flag, so the test fails if a refused open also reports through a
        // callback: the failure belongs in the returned value alone. The flag is declared before
        // the result and so outlives it.
        bool called = false;
        const CameraCaptureOpened opened
            = capture.open(c.uniqueID, {[&called](CameraFrame&&) { called = true; }, [&called](CameraCaptureFailure) { called = true; }});
        EXPECT_FALSE(opened.session);
        EXPECT_EQ(opened.failure, c.failure);
        EXPECT_FALSE(called);
    }
    EXPECT_EQ(cameraCaptureFailureText(CameraCaptureFailure::accessDenied), "This user may not open that camera.");
}

} // namespace
} // namespace ostrel
