// Importing and decoding background images made by real encoders: ffmpeg for PNG, JPEG and TIFF,
// libheif for HEIC, and a JPEG carrying an EXIF orientation.
#include "Composite/BackgroundLibrary.hpp"

#include "ErrorMatchers.hpp"
#include "Support/ChildProcess.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>
#include <libheif/heif.h>

#include <fstream>
#include <iterator>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using testing::TestHome;

// Reads in binary mode up to the end of the stream. A file that cannot be opened gives an empty
// vector, not an error.
std::vector<std::uint8_t> bytesOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so the file is flushed and closed before the function returns and
// callers can import it at once. Opening truncates, so a second call with the same path replaces
// the old content.
void writeBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A picture of `width` × `height`, left half red and right half blue, in the format of the name.
fs::path encoded(const std::string& name, int width, int height)
{
    const fs::path file = TestHome::path() / name;
    ProcessOptions options;
    options.program = "/usr/bin/ffmpeg";
    // The colour source never ends, so one frame is asked for explicitly. The output name alone
    // selects the encoder, which is why callers pick the format through the extension.
    options.arguments = {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
        "color=red:s=" + std::to_string(width) + "x" + std::to_string(height), "-vf",
        "drawbox=x=iw/2:y=0:w=iw/2:h=ih:color=blue:t=fill", "-frames:v", "1", file.string()};
    // A value-returning helper cannot use a fatal ASSERT, so a failed run is recorded here and the
    // path is still returned.
    EXPECT_EQ(runProcess(options).exit.status, 0);
    return file;
}

fs::path heic(int width, int height)
{
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder);
    heif_image* image = nullptr;
    heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, width, height, 8);
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Rows are stepped by the stride libheif reports, which may be larger than width * 3
            // because of padding.
            std::uint8_t* p = plane + y * stride + x * 3;
            p[0] = x < width / 2 ? 255 : 0;
            p[1] = 0;
            p[2] = x < width / 2 ? 0 : 255;
        }
    heif_context_encode_image(context, image, encoder, nullptr, nullptr);
    const fs::path file = TestHome::path() / "photo.heic";
    heif_context_write_to_file(context, file.c_str());
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(context);
    return file;
}

// The JPEG with an EXIF block saying its picture is to be turned a quarter clockwise (6).
fs::path turnedJPEG()
{
    const fs::path plain = encoded("portrait.jpg", 32, 64);
    std::vector<std::uint8_t> bytes = bytesOf(plain);
    const std::vector<std::uint8_t> exif {0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0,
        0x12, 0x01, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0};
    // The block goes right after the two-byte start-of-image marker that opens a JPEG; the rest of
    // the encoded picture follows unchanged.
    bytes.insert(bytes.begin() + 2, exif.begin(), exif.end());
    const fs::path file = TestHome::path() / "turned.jpg";
    writeBytes(file, bytes);
    return file;
}

// The members follow the byte order of a decoded BGRA pixel, so colourAt can fill them by
// position.
struct Colour {
    int b, g, r;
};
// Assumes four bytes per pixel and no padding between rows, so `width` must be the width the
// picture was decoded at. For width 128, the pixel (10, 32) starts at byte (32 * 128 + 10) * 4 =
// 16424.
Colour colourAt(const std::vector<std::uint8_t>& picture, std::int64_t width, std::int64_t x, std::int64_t y)
{
    const std::uint8_t* p = picture.data() + (y * width + x) * 4;
    return {p[0], p[1], p[2]};
}

TEST(BackgroundLibrary, ImportsEachTypeUnderItsDigestAndDecodesItFilled)
{
    BackgroundLibrary library(TestHome::path());
    struct Case {
        const char* label;
        fs::path file;
        const char* extension;
    };
    const Case cases[] = {
        {"PNG", encoded("still.png", 64, 32), ".png"},
        {"JPEG named .JPEG", encoded("photo.JPEG", 64, 32), ".jpg"},
        {"TIFF", encoded("scan.tiff", 64, 32), ".tiff"},
        {"HEIC", heic(64, 32), ".heic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string id = library.importImage(c.file);
        EXPECT_EQ(id.size(), 64 + std::string(c.extension).size());
        EXPECT_TRUE(id.ends_with(c.extension));
        EXPECT_EQ(bytesOf(library.directory() / id), bytesOf(c.file));
        // Twice the source size at the same 2:1 shape, so nothing is cropped and the colour edge
        // lands at x = 64. The samples at 10 and 118 lie far from it, and the loose thresholds
        // leave room for lossy encoders.
        const auto picture = library.decode(id, 128, 64);
        ASSERT_TRUE(picture);
        const Colour left = colourAt(*picture, 128, 10, 32);
        const Colour right = colourAt(*picture, 128, 118, 32);
        EXPECT_GT(left.r, 200);
        EXPECT_LT(left.b, 60);
        EXPECT_GT(right.b, 200);
        EXPECT_LT(right.r, 60);
        EXPECT_EQ((*picture)[3], 255);
    }
}

TEST(BackgroundLibrary, TurnsAPhotoByItsOrientation)
{
    BackgroundLibrary library(TestHome::path());
    const std::string id = library.importImage(turnedJPEG());
    const auto picture = library.decode(id, 64, 32);
    ASSERT_TRUE(picture);
    // The stored 32 × 64 picture has red on its left; turned a quarter clockwise it lies
    // 64 × 32 with red on top, and fills the landscape target without distortion.
    const Colour top = colourAt(*picture, 64, 32, 4);
    // Both samples share column 32, on either side of the edge at y = 16. Without the turn, red
    // and blue would still split left from right, both samples would show the same colour, and one
    // of the checks would fail.
    const Colour bottom = colourAt(*picture, 64, 32, 28);
    EXPECT_GT(top.r, 200);
    EXPECT_GT(bottom.b, 200);
}

TEST(BackgroundLibrary, RefusesWrongTypesSizesAndNames)
{
    BackgroundLibrary library(TestHome::path());
    // A real TIFF, refused for its name: the same kind of file called .tiff is accepted in the
    // import test above.
    const fs::path tif = encoded("scan.tif", 8, 8);
    EXPECT_THAT([&] { (void)library.importImage(tif); },
        testing::ThrowsError<BackgroundLibrary::ImportError>("Choose a PNG, JPEG, HEIC, or TIFF image."));
    const fs::path lying = TestHome::path() / "lying.jpg";
    fs::copy_file(encoded("real.png", 8, 8), lying);
    EXPECT_TRUE(library.importImage(lying).ends_with(".png")) << "the bytes decide the type";

    const fs::path text = TestHome::path() / "notes.png";
    // The name passes as a PNG, so this reaches the check of the content itself.
    writeBytes(text, {'h', 'e', 'l', 'l', 'o'});
    EXPECT_THAT([&] { (void)library.importImage(text); },
        testing::ThrowsError<BackgroundLibrary::ImportError>("The chosen file could not be read as an image."));

    // A valid PNG padded to exactly the limit passes; one byte more does not.
    std::vector<std::uint8_t> large = bytesOf(encoded("large.png", 8, 8));
    // The zeros come after the PNG's own end, so the picture still decodes while the file grows to
    // the limit.
    large.resize(BackgroundLibrary::maximumBytes, 0);
    const fs::path limit = TestHome::path() / "limit.png";
    writeBytes(limit, large);
    EXPECT_NO_THROW((void)library.importImage(limit));
    large.push_back(0);
    writeBytes(limit, large);
    EXPECT_THAT([&] { (void)library.importImage(limit); },
        testing::ThrowsError<BackgroundLibrary::ImportError>("Choose an image smaller than 40 MB."));

    // An id is 64 lowercase hex digits and one known extension; each bad name departs from that
    // form. No file with this digest was imported, so the .jpeg check below shows that only the
    // name is judged.
    const std::string digest(64, 'a');
    for (const std::string& bad : {std::string("../x.png"), std::string(64, 'A') + ".png", digest + ".png.png", digest + ".gif"})
        EXPECT_FALSE(library.file(bad)) << bad;
    EXPECT_TRUE(library.file(digest + ".jpeg"));
}

TEST(BackgroundLibrary, KeepsTheTwoMostRecentPicturesAndForgetsDeletedFiles)
{
    BackgroundLibrary library(TestHome::path());
    const std::string id = library.importImage(encoded("still.png", 64, 36));
    ASSERT_TRUE(library.decode(id, 1280, 720));
    ASSERT_TRUE(library.decode(id, 320, 180));
    ASSERT_TRUE(library.decode(id, 1280, 720));
    EXPECT_EQ(library.decodes(), 2) << "the third came from the cache";
    // The cache holds 1280 × 720 and 320 × 180, the former used last, so this third decode drops
    // 320 × 180 and asking for that again makes four. Were the oldest entry dropped regardless of
    // use, 320 × 180 would still be cached and the count would stay at three.
    ASSERT_TRUE(library.decode(id, 64, 36));
    ASSERT_TRUE(library.decode(id, 320, 180));
    EXPECT_EQ(library.decodes(), 4) << "the third size pushed out the least recently used";
    // The 320 × 180 picture was decoded just before and is among the two kept, so the refusal
    // comes from the missing file, not from an empty cache.
    fs::remove(library.directory() / id);
    EXPECT_FALSE(library.decode(id, 320, 180));
}

TEST(BackgroundLibrary, ServesACachedPictureWithoutReadingTheFileAgain)
{
    BackgroundLibrary library(TestHome::path());
    const std::string id = library.importImage(encoded("still.png", 64, 36));
    const auto first = library.decode(id, 1280, 720);
    ASSERT_TRUE(first);
    // The compositor asks every camera frame: a stand-in the system calls readable but whose
    // bytes cannot be read shows whether the file is read again.
    fs::remove(library.directory() / id);
    // Opening this file succeeds, but reading starts at address 0 of the process, which is not
    // mapped, so the read fails.
    fs::create_symlink("/proc/self/mem", library.directory() / id);
    const auto again = library.decode(id, 1280, 720);
    ASSERT_TRUE(again) << "the picture came from the cache, not the file";
    EXPECT_EQ(*again, *first);
    EXPECT_EQ(library.decodes(), 1);
    EXPECT_FALSE(library.decode(id, 320, 180)) << "a new size still needs the file";

    // Removes the link itself, not its target, which frees the name for a link that leads nowhere.
    // An existence check follows the link and finds nothing, although this size was served from
    // the cache a moment ago.
    fs::remove(library.directory() / id);
    fs::create_symlink(TestHome::path() / "nowhere.png", library.directory() / id);
    EXPECT_FALSE(library.decode(id, 1280, 720)) << "a file gone is noticed without reading it";
}

} // namespace
} // namespace ostrel
