/*
 * Makes a short movie of vertical colour bars and checks the colours decoded from such pictures.
 * One BGRA picture is painted in memory and appended for each frame through the asset writer,
 * whose steps must keep their order: add the input, start writing, start the session, append, mark
 * as finished, finish. Failures while writing come back as text, while the colour check reports
 * through gtest.
 */
#include "ColourBars.hpp"

#include "Platform/Media/AssetWriter.hpp"
#include "Platform/Media/BGRAPixelBuffer.hpp"
#include "ProbedMovie.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <span>

namespace ostrel::testing {

std::string colourBarsBGRA(int width, int height, const std::vector<BarColour>& bars)
{
    std::string bytes(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, '\0');
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Scales x to a bar index: with two bars at width 640, x = 319 gives 638 / 640 = 0 and
            // x = 320 gives 1. As x stays below width, the index stays below the bar count; bars
            // must not be empty.
            const BarColour& bar = bars[static_cast<std::size_t>(x) * bars.size() / static_cast<std::size_t>(width)];
            char* pixel = bytes.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
            pixel[0] = static_cast<char>(bar.blue);
            pixel[1] = static_cast<char>(bar.green);
            pixel[2] = static_cast<char>(bar.red);
            pixel[3] = static_cast<char>(255);
        }
    }
    return bytes;
}

std::string writeColourBars(const std::filesystem::path& movie, int width, int height, VideoCodec codec,
    const std::vector<BarColour>& bars)
{
    using namespace std::chrono_literals;
    std::string error;
    auto writer = standardAssetWriters()(movie, AssetFileType::mp4, error);
    if (!writer)
        return error;
    const auto video = writer->addVideoInput({codec, width, height, 6'000'000, 30, /*allowsHardware=*/false});
    if (!video || !writer->startWriting())
        return "the writer did not start: " + writer->errorDescription();
    writer->startSession(MediaTime::zero());
    // The span below only views these bytes, so they must outlive the loop that appends them.
    const std::string bytes = colourBarsBGRA(width, height, bars);
    const std::span<const std::uint8_t> pixels(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    // Frame n is stamped n/30 s, so the pictures run from 0 to 29/30 s.
    for (int frame = 0; frame < 30; ++frame) {
        if (!until([&] { return writer->isReadyForMoreMediaData(*video); }, 10s))
            return "the writer took no picture";
        if (!writer->appendPixelBuffer(*video, BGRAPixelBuffer::make(pixels, width, height, nullptr), MediaTime{frame, 30}))
            return "a picture was refused: " + writer->errorDescription();
    }
    writer->markAsFinished(*video);
    // The promise turns the completion callback into a wait, so the status is read only once
    // finishing has ended.
    std::promise<void> done;
    writer->finishWriting(20s, [&done] { done.set_value(); });
    if (done.get_future().wait_for(60s) != std::future_status::ready)
        return "the writer did not finish";
    return writer->status() == AssetWriterStatus::completed ? std::string() : writer->errorDescription();
}

void expectBT709ColourBars(const std::string& input, int width, int height, std::optional<int> row, double seconds)
{
    const int y = row.value_or(height / 2);
    // A quarter and three quarters across are the middles of two equal bars, far from the edge
    // where subsampled chroma mixes both colours.
    const auto navy = firstPictureCodes(input, width, height, width / 4, y, seconds);
    const auto yellow = firstPictureCodes(input, width, height, width * 3 / 4, y, seconds);
    ASSERT_TRUE(navy && yellow) << "no picture of " << width << "x" << height << " in " << input;
    // For navy, luma is 16 + 219 × 0.0722 × 128/255, about 23.9, hence 24.
    EXPECT_NEAR(navy->y, 24, 2);
    EXPECT_NEAR(navy->cb, 184, 2);
    EXPECT_NEAR(navy->cr, 123, 2);
    EXPECT_NEAR(yellow->y, 219, 2);
    EXPECT_NEAR(yellow->cb, 16, 2);
    EXPECT_NEAR(yellow->cr, 138, 2);
}

} // namespace ostrel::testing
