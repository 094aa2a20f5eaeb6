/*
 * Turns a BGRA picture into a person mask: segment() scales the picture to the model's input size,
 * fills a float tensor, runs a net and reads back the part of the output that the picture covered.
 * Both nets are loaded once, in the constructor, and a failed load or run ends in an empty
 * optional instead of an OpenCV exception. Each run changes the state of its net, so calls must
 * not overlap.
 */
#include "Platform/PersonSegmentation/OpenCVPersonSegmenter.hpp"

#include "Platform/VirtualCamera/PixelImage.hpp"

#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <optional>
#include <vector>

namespace fs = std::filesystem;

namespace ostrel {

// Defined here so that the header needs no OpenCV types. An empty entry is a model that did not
// load.
struct OpenCVPersonSegmenter::Nets {
    std::optional<cv::dnn::Net> square;
    std::optional<cv::dnn::Net> landscape;
};

// A missing file, an empty net and a parse exception all give none, so a bad model costs only its
// own entry and the other still works.
static std::optional<cv::dnn::Net> loaded(const fs::path& file)
{
    std::error_code error;
    if (!fs::is_regular_file(file, error))
        return std::nullopt;
    try {
        cv::dnn::Net net = cv::dnn::readNetFromONNX(file.string());
        if (net.empty())
            return std::nullopt;
        net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
        net.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
        return net;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

OpenCVPersonSegmenter::OpenCVPersonSegmenter(const fs::path& folder) : m_nets(std::make_unique<Nets>())
{
    m_nets->square = loaded(folder / squareModel);
    m_nets->landscape = loaded(folder / landscapeModel);
}

// Defined where Nets is complete, which unique_ptr needs to delete it.
OpenCVPersonSegmenter::~OpenCVPersonSegmenter() = default;

std::optional<fs::path> OpenCVPersonSegmenter::modelFolder()
{
    std::vector<fs::path> folders;
    if (const char* named = std::getenv("OSTREL_SEGMENTATION_DIR"); named && *named)
        folders.emplace_back(named);
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (!error)
        folders.push_back(self.parent_path() / "segmentation");
#ifdef OSTREL_SEGMENTATION_SOURCE_DIR
    folders.emplace_back(OSTREL_SEGMENTATION_SOURCE_DIR);
#endif
    for (const fs::path& folder : folders) {
        // The landscape model is not checked: a folder without it still wins, even when a later
        // folder holds both.
        if (fs::is_regular_file(folder / squareModel, error))
            return folder;
    }
    return std::nullopt;
}

bool OpenCVPersonSegmenter::isAvailable() const
{
    return m_nets->square.has_value();
}

std::optional<PersonMask> OpenCVPersonSegmenter::segment(const std::uint8_t* bgra, std::int64_t width,
    std::int64_t height, SegmentationQuality quality)
{
    if (!bgra || width <= 0 || height <= 0 || !m_nets->square)
        return std::nullopt;
    // Without the landscape net, fast falls back to the square one and stretches the picture as
    // balanced does.
    const bool landscape = quality == SegmentationQuality::fast && m_nets->landscape;
    cv::dnn::Net& net = landscape ? *m_nets->landscape : *m_nets->square;
    const int inputWidth = 256;
    const int inputHeight = landscape ? 144 : 256;
    // The picture's place in the model's input: all of it, or fitted and centred for accurate.
    int placedWidth = inputWidth;
    int placedHeight = inputHeight;
    // A 1920 × 1080 picture has scale min(256/1920, 256/1080) = 0.133, so it takes 256 × 144 and
    // starts at top = (256 − 144) / 2 = 56. The lower clamp matters for very thin pictures: 2000 ×
    // 1 would round to a height of 0.
    if (quality == SegmentationQuality::accurate && !landscape) {
        const double scale = std::min(static_cast<double>(inputWidth) / static_cast<double>(width),
            static_cast<double>(inputHeight) / static_cast<double>(height));
        placedWidth = std::clamp(static_cast<int>(std::lround(static_cast<double>(width) * scale)), 1, inputWidth);
        placedHeight = std::clamp(static_cast<int>(std::lround(static_cast<double>(height) * scale)), 1, inputHeight);
    }
    const int left = (inputWidth - placedWidth) / 2;
    const int top = (inputHeight - placedHeight) / 2;
    std::vector<std::uint8_t> small(static_cast<std::size_t>(placedWidth * placedHeight * 4));
    if (!PixelImage::scaleBGRA(bgra, static_cast<int>(width), static_cast<int>(height), static_cast<std::size_t>(width) * 4,
            small.data(), placedWidth, placedHeight, static_cast<std::size_t>(placedWidth) * 4))
        return std::nullopt;
    const int sizes[] = {1, 3, inputHeight, inputWidth};
    // The zero fill makes the bars around a fitted picture black; the loop below writes only the
    // placed area.
    cv::Mat blob(4, sizes, CV_32F, cv::Scalar(0));
    float* planes = blob.ptr<float>();
    const std::size_t plane = static_cast<std::size_t>(inputWidth * inputHeight);
    for (int y = 0; y < placedHeight; ++y) {
        for (int x = 0; x < placedWidth; ++x) {
            const std::uint8_t* pixel = small.data() + (static_cast<std::size_t>(y) * placedWidth + x) * 4;
            const std::size_t at = static_cast<std::size_t>(top + y) * inputWidth + static_cast<std::size_t>(left + x);
            // Interleaved BGRA becomes three separate planes in R, G, B order, so byte 2 goes
            // first; alpha is dropped.
            planes[at] = pixel[2] / 255.0F;
            planes[plane + at] = pixel[1] / 255.0F;
            planes[2 * plane + at] = pixel[0] / 255.0F;
        }
    }
    cv::Mat out;
    try {
        net.setInput(blob);
        out = net.forward();
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // The output must hold one float for each input pixel (65536 square, 36864 landscape), because
    // the loop below indexes it with the input's geometry.
    if (out.total() != plane || out.depth() != CV_32F)
        return std::nullopt;
    const float* values = out.ptr<float>();
    PersonMask mask;
    mask.width = placedWidth;
    mask.height = placedHeight;
    mask.bytes.resize(static_cast<std::size_t>(placedWidth * placedHeight));
    for (int y = 0; y < placedHeight; ++y) {
        for (int x = 0; x < placedWidth; ++x) {
            // Adding top and left skips the bars, so the mask covers the picture alone.
            const float v = values[static_cast<std::size_t>(top + y) * inputWidth + static_cast<std::size_t>(left + x)];
            // 0.5 becomes 128, and values outside [0, 1] are clamped instead of wrapping in the
            // byte.
            mask.bytes[static_cast<std::size_t>(y) * placedWidth + x]
                = static_cast<std::uint8_t>(std::clamp(std::lround(v * 255.0F), 0L, 255L));
        }
    }
    return mask;
}

std::shared_ptr<PersonSegmenter> PersonSegmenter::system()
{
    const auto folder = OpenCVPersonSegmenter::modelFolder();
    // The pointer is never null; whether the square model loaded shows only in isAvailable().
    return std::make_shared<OpenCVPersonSegmenter>(folder.value_or(fs::path()));
}

} // namespace ostrel
