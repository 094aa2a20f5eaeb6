// The camera pixels' per-frame work at 1920 by 1080, 30 times a second, each beside libyuv doing
// the same conversion into a buffer of its own in the same run: letterboxing a program picture
// for the virtual camera (the studio's side), converting a frame to the virtual camera source's
// '420v' format (the service's side; libyuv's matrix is BT.601 where the transfer's is BT.709,
// the same work), and turning what a V4L2 camera delivers, YUYV or Motion-JPEG, into BGRA. Each
// must stay well under one frame's 33 ms.
#include "OstrelCameraKit/CameraPixels.hpp"
#include "Platform/CameraCapture/CameraFrameDecoder.hpp"
#include "Platform/VirtualCamera/PixelTransfer.hpp"
#include "Support/ChildProcess.hpp"

#include <benchmark/benchmark.h>
#include <libyuv/convert_argb.h>
#include <libyuv/convert_from_argb.h>
#include <libyuv/planar_functions.h>
#include <libyuv/scale_argb.h>
#include <linux/videodev2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int width = 1920;
constexpr int height = 1080;

void letterbox(benchmark::State& state)
{
    const int pictureWidth = static_cast<int>(state.range(0));
    const int pictureHeight = static_cast<int>(state.range(1));
    const ostrel::CameraPixels pixels(ostrel::pixelFormatBGRA, /*shareable=*/true, width, height);
    const std::vector<std::uint8_t> picture(static_cast<std::size_t>(pictureWidth) * 4 * pictureHeight, 128);
    for (auto _ : state)
        benchmark::DoNotOptimize(pixels.letterbox(picture, pictureWidth, pictureHeight));
}
BENCHMARK(letterbox)->Args({1280, 720})->Args({2560, 1440})->Args({1440, 900})->Unit(benchmark::kMillisecond);

// The same fit, aspect kept and centred on black, drawn straight into one buffer.
void libyuvLetterbox(benchmark::State& state)
{
    const int pictureWidth = static_cast<int>(state.range(0));
    const int pictureHeight = static_cast<int>(state.range(1));
    const std::vector<std::uint8_t> picture(static_cast<std::size_t>(pictureWidth) * 4 * pictureHeight, 128);
    std::vector<std::uint8_t> canvas(std::size_t {width} * height * 4);
    const double scale = std::min(double(height) / pictureHeight, double(width) / pictureWidth);
    const int fittedWidth = std::min(width, int(std::lround(scale * pictureWidth)));
    const int fittedHeight = std::min(height, int(std::lround(scale * pictureHeight)));
    std::uint8_t* origin = canvas.data() + std::size_t((height - fittedHeight) / 2) * width * 4
        + std::size_t((width - fittedWidth) / 2) * 4;
    for (auto _ : state) {
        if (fittedWidth != width || fittedHeight != height)
            libyuv::ARGBRect(canvas.data(), width * 4, 0, 0, width, height, 0xFF000000);
        libyuv::ARGBScale(picture.data(), pictureWidth * 4, pictureWidth, pictureHeight, origin, width * 4, fittedWidth,
            fittedHeight, libyuv::kFilterBox);
        benchmark::DoNotOptimize(canvas.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(libyuvLetterbox)->Args({1280, 720})->Args({2560, 1440})->Args({1440, 900})->Unit(benchmark::kMillisecond);

void convertToVideoRange(benchmark::State& state)
{
    const ostrel::CameraPixels bgra(ostrel::pixelFormatBGRA, true, width, height);
    const ostrel::CameraPixels yuv(ostrel::pixelFormat420v, true, width, height);
    const ostrel::PixelBufferRef idle = bgra.idleFrame();
    auto transfer = ostrel::PixelTransfer::create();
    for (auto _ : state) {
        ostrel::PixelBufferRef converted = yuv.makeBuffer();
        benchmark::DoNotOptimize(transfer->transferImage(*idle, *converted));
    }
}
BENCHMARK(convertToVideoRange)->Unit(benchmark::kMillisecond);

void libyuvToVideoRange(benchmark::State& state)
{
    const ostrel::CameraPixels bgra(ostrel::pixelFormatBGRA, true, width, height);
    const ostrel::PixelBufferRef idle = bgra.idleFrame();
    std::vector<std::uint8_t> luma(std::size_t {width} * height);
    std::vector<std::uint8_t> chroma(std::size_t {width} * height / 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(libyuv::ARGBToNV12(idle->plane(0), static_cast<int>(idle->bytesPerRow(0)), luma.data(),
            width, chroma.data(), width, width, height));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(libyuvToVideoRange)->Unit(benchmark::kMillisecond);

// One frame of ffmpeg's moving test picture as a camera would send it: "yuyv422" raw, or a
// Motion-JPEG picture. The JPEG is 4:2:0: many cameras send 4:2:2, but the system's libyuv
// refuses ffmpeg's 4:2:2 and 4:4:4 pictures, and both sides must decode the same one. Empty when
// ffmpeg cannot make it.
std::string cameraFrame(const char* pixelFormat, const char* container)
{
    ostrel::ProcessOptions options;
    options.program = "/usr/bin/ffmpeg";
    options.arguments = {"-v", "error", "-nostdin", "-f", "lavfi", "-i",
        "testsrc2=size=" + std::to_string(width) + "x" + std::to_string(height) + ":rate=1", "-frames:v", "1",
        "-pix_fmt", pixelFormat, "-f", container, "-"};
    options.keptOutputBytes = std::size_t {width} * height * 4;
    ostrel::ProcessResult result = ostrel::runProcess(std::move(options));
    return result.exit.status == 0 ? std::move(result.output) : std::string();
}

const std::string& yuyvFrame()
{
    static const std::string frame = cameraFrame("yuyv422", "rawvideo");
    return frame;
}

const std::string& jpegFrame()
{
    static const std::string frame = cameraFrame("yuvj420p", "mjpeg");
    return frame;
}

void decodeCamera(benchmark::State& state, std::uint32_t fourcc, const std::string& frame)
{
    if (frame.empty()) {
        state.SkipWithError("ffmpeg made no camera frame");
        return;
    }
    ostrel::CameraFrameDecoder decoder(fourcc, width, height, 0);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(frame.data());
    for (auto _ : state) {
        const ostrel::PixelBufferRef picture = decoder.decode(bytes, frame.size());
        if (!picture) {
            state.SkipWithError("the camera frame was not decoded");
            break;
        }
        benchmark::DoNotOptimize(picture->plane(0));
    }
}

void cameraYUYV(benchmark::State& state)
{
    decodeCamera(state, V4L2_PIX_FMT_YUYV, yuyvFrame());
}
BENCHMARK(cameraYUYV)->Unit(benchmark::kMillisecond);

void libyuvYUY2ToARGB(benchmark::State& state)
{
    const std::string& frame = yuyvFrame();
    if (frame.empty()) {
        state.SkipWithError("ffmpeg made no camera frame");
        return;
    }
    std::vector<std::uint8_t> bgra(std::size_t {width} * height * 4);
    for (auto _ : state) {
        benchmark::DoNotOptimize(libyuv::YUY2ToARGB(reinterpret_cast<const std::uint8_t*>(frame.data()), width * 2,
            bgra.data(), width * 4, width, height));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(libyuvYUY2ToARGB)->Unit(benchmark::kMillisecond);

void cameraMotionJPEG(benchmark::State& state)
{
    decodeCamera(state, V4L2_PIX_FMT_MJPEG, jpegFrame());
}
BENCHMARK(cameraMotionJPEG)->Unit(benchmark::kMillisecond);

// libyuv's own JPEG to BGRA in one call (its limited-range matrix, where the studio's decoder uses
// the full range JPEG pictures carry: the same work).
void libyuvMJPGToARGB(benchmark::State& state)
{
    const std::string& frame = jpegFrame();
    if (frame.empty()) {
        state.SkipWithError("ffmpeg made no camera frame");
        return;
    }
    std::vector<std::uint8_t> bgra(std::size_t {width} * height * 4);
    for (auto _ : state) {
        if (libyuv::MJPGToARGB(reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size(), bgra.data(), width * 4,
                width, height, width, height)
            != 0) {
            state.SkipWithError("libyuv could not decode the picture");
            break;
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(libyuvMJPGToARGB)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
