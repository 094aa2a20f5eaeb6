/*
 * Checks the path of a preview still from raw pixels to a JPEG, to disk, and back through a
 * checked path. Saving writes two files, the picture and a small JSON result with a stamp, an ok
 * flag and a note. The picture goes through a ".partial" file that is renamed into place, so a
 * failed save leaves the earlier still whole. Reading accepts a path only if it leads to that one
 * snapshot.
 */
#include "Studio/PreviewStill.hpp"

#include "Support/FakeFileManager.hpp"

#include "ErrorMatchers.hpp"
#include "TestHome.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using testing::ThrowsError;
using testing::TestHome;

// Width and height of JPEG data as a JPEG decoder reads them, or 0 × 0.
std::pair<int, int> decodedSize(const std::string& data)
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::pair<int, int> size {0, 0};
    // FFmpeg decoders may read a little past the end of their input, so the data gets zeroed
    // padding. The packet size below still counts the real bytes alone.
    std::string padded = data + std::string(AV_INPUT_BUFFER_PADDING_SIZE, '\0');
    packet->data = reinterpret_cast<std::uint8_t*>(padded.data());
    packet->size = static_cast<int>(data.size());
    if (avcodec_open2(context, codec, nullptr) == 0 && avcodec_send_packet(context, packet) == 0
        && avcodec_receive_frame(context, frame) == 0)
        size = {frame->width, frame->height};
    // The packet only borrows the string's memory, so the pointer is cleared before the packet is
    // freed.
    packet->data = nullptr;
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return size;
}

std::string stillJPEG()
{
    // Two different odd sides, so that swapped sides or sides rounded to even would show in the
    // decoded size. Four bytes a pixel make 2244 bytes.
    std::vector<std::uint8_t> bgra(33 * 17 * 4, 0x80);
    const auto data = PreviewStill::jpeg(bgra, 33, 17);
    // A failed encode becomes an empty string, which the size check in the first test catches.
    return data.value_or("");
}

TEST(PreviewStill, EncodesARealJPEG)
{
    const std::string data = stillJPEG();
    ASSERT_GT(data.size(), 4u);
    // JPEG data opens with the bytes FF D8, its start-of-image marker.
    EXPECT_EQ(data.substr(0, 2), "\xff\xd8");
    EXPECT_EQ(decodedSize(data), (std::pair {33, 17}));
    // A 4 by 4 picture needs 64 bytes, so 8 are refused before any encoding.
    EXPECT_EQ(PreviewStill::jpeg(std::vector<std::uint8_t>(8), 4, 4), std::nullopt) << "short buffer";
}

TEST(PreviewStill, SavesBothFilesAndReplacesThem)
{
    FakeFileManager files;
    const auto home = TestHome::path();
    const std::string first = stillJPEG();
    EXPECT_EQ(PreviewStill::save(first, home, 10, "", files),
        (PreviewStill::Outcome {PreviewStill::snapshotURL(home).string(), ""}));
    // The bytes are stored as given: save does not check that they are a JPEG, which lets these
    // tests use short words as pictures.
    EXPECT_EQ(PreviewStill::save("second", home, 20, "", files).error, "");
    EXPECT_EQ(testing::readText(PreviewStill::snapshotURL(home)), "second");
    // Compared as exact text, so key order and spacing count here, unlike in the parsed comparison
    // of the failed save.
    EXPECT_EQ(testing::readText(PreviewStill::resultURL(home)), R"({"note":"","ok":true,"stamp":20})");
    for (const auto& entry : std::filesystem::directory_iterator(home / ".ostrel"))
        EXPECT_EQ(entry.path().string().find(".partial"), std::string::npos) << entry.path();

    // No data means no picture: the blank note is replaced by a standard one and the result says
    // ok is false. The result file is still written, so its stamp moves on to 30 while the
    // snapshot stays.
    EXPECT_EQ(PreviewStill::save("", home, 30, "  \n", files), (PreviewStill::Outcome {"", "No picture yet"}));
    EXPECT_EQ(testing::readText(PreviewStill::resultURL(home)), R"({"note":"No picture yet","ok":false,"stamp":30})");
    EXPECT_EQ(testing::readText(PreviewStill::snapshotURL(home)), "second") << "an earlier picture stays";
}

TEST(PreviewStill, AFailedReplaceKeepsThePreviousStill)
{
    FakeFileManager files;
    const auto home = TestHome::path();
    ASSERT_EQ(PreviewStill::save("old", home, 1, "", files).error, "");
    // The partial file carries the stamp in its name, so failing its rename by name hits the
    // second save at its last step for the picture.
    files.fail(FileOperation::rename, "preview-snapshot.2.partial");
    const auto outcome = PreviewStill::save("new", home, 2, "", files);
    EXPECT_EQ(outcome.path, "");
    EXPECT_FALSE(outcome.error.empty());
    EXPECT_EQ(testing::readText(PreviewStill::snapshotURL(home)), "old");
    // The result keeps stamp 1 as well, so the two files on disk still describe the same save.
    EXPECT_EQ(nlohmann::json::parse(testing::readText(PreviewStill::resultURL(home)))["stamp"], 1);
    EXPECT_FALSE(std::filesystem::exists(home / ".ostrel" / "preview-snapshot.2.partial"));
}

TEST(PreviewStill, PathChecksNameOnlyTheStill)
{
    FileManager files;
    const auto home = TestHome::path();
    EXPECT_THAT([&] { (void)PreviewStill::file(home, "   ", files); }, ThrowsError<PreviewStill::StillError>("that still is not on disk"));
    ASSERT_EQ(PreviewStill::save("still", home, 1, "", files).error, "");
    const auto still = PreviewStill::snapshotURL(home);
    const auto copy = home / "copy.jpg";
    std::filesystem::copy_file(still, copy);
    const auto link = home / "link.jpg";
    std::filesystem::create_symlink(still, link);
    // The copy has the same bytes as the still and is refused all the same: what counts is which
    // file the path leads to, not its content.
    EXPECT_THAT([&] { (void)PreviewStill::file(home, copy.string(), files); },
        ThrowsError<PreviewStill::StillError>("that still is not the preview snapshot"));
    // A folder exists but is not a file, so it gets the same answer as a missing still.
    EXPECT_THAT([&] { (void)PreviewStill::file(home, home.string(), files); },
        ThrowsError<PreviewStill::StillError>("that still is not on disk"));
    // Blanks around the path are trimmed and the link is followed. The caller gets the resolved
    // path of the snapshot, not the link.
    EXPECT_EQ(PreviewStill::file(home, " " + link.string() + "\n", files), std::filesystem::canonical(still));
    EXPECT_EQ(PreviewStill::image(home, link.string(), files), "still");
    // Stamps count milliseconds from the clock's epoch. They are unsigned, so a time before the
    // epoch is held at 0 instead of wrapping to a huge number.
    EXPECT_EQ(PreviewStill::stamp(std::chrono::system_clock::time_point {} - std::chrono::seconds(5)), 0u);
    EXPECT_EQ(PreviewStill::stamp(std::chrono::system_clock::time_point {} + std::chrono::milliseconds(1500)), 1500u);
}

} // namespace
} // namespace ostrel
