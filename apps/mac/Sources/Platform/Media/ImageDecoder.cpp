/*
 * Turns encoded still images into tightly packed BGRA, or reports just their size. decodeAny()
 * picks the decoder from the leading bytes, and each decoder runs in two modes: with pixels false
 * it stops once the dimensions are known. The C libraries report failure by a jump, a null or an
 * error code, and each decoder turns that into an empty optional after releasing the library's
 * objects. Orientation is handled at different points: inside the TIFF and HEIF decoders, after
 * decoding for JPEG pixels, and in size() for JPEG dimensions.
 */
#include "Platform/Media/ImageDecoder.hpp"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <jpeglib.h>
#include <libexif/exif-data.h>
#include <libheif/heif.h>
#include <png.h>
#include <tiffio.h>

namespace ostrel {

using ImageDecoder::Image;
using ImageDecoder::ImageType;

std::string_view ImageDecoder::typeName(ImageType type)
{
    switch (type) {
    case ImageType::png: return "public.png";
    case ImageType::jpeg: return "public.jpeg";
    case ImageType::tiff: return "public.tiff";
    case ImageType::heic: return "public.heic";
    case ImageType::heif: return "public.heif";
    }
    // Reached just for a value outside the enumeration, as the switch covers every named type.
    return "public.png";
}

std::optional<ImageType> ImageDecoder::detect(std::span<const std::uint8_t> bytes)
{
    // The length is checked before the comparison, so short or empty input matches nothing.
    const auto starts = [&](std::initializer_list<std::uint8_t> prefix, std::size_t at = 0) {
        return bytes.size() >= at + prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    };
    if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}))
        return ImageType::png;
    if (starts({0xFF, 0xD8, 0xFF}))
        return ImageType::jpeg;
    if (starts({'I', 'I', 42, 0}) || starts({'M', 'M', 0, 42}))
        return ImageType::tiff;
    // An ISO media file starts with a four-byte box size, then "ftyp", then the major brand in
    // bytes 8 to 11, hence the 12 bytes. The compatible brands that follow are not looked at, so a
    // file with another major brand is not recognized.
    if (starts({'f', 't', 'y', 'p'}, 4) && bytes.size() >= 12) {
        const std::string brand(reinterpret_cast<const char*>(bytes.data()) + 8, 4);
        if (brand == "heic" || brand == "heix" || brand == "hevc" || brand == "heim" || brand == "heis")
            return ImageType::heic;
        if (brand == "mif1" || brand == "msf1" || brand == "heif")
            return ImageType::heif;
    }
    return std::nullopt;
}

namespace {

// Applies an EXIF orientation (1 ... 8) to straight BGRA pixels.
Image oriented(Image image, int orientation)
{
    // 1 means upright already; values outside the EXIF range are treated the same way.
    if (orientation < 2 || orientation > 8)
        return image;
    const std::int64_t w = image.width;
    const std::int64_t h = image.height;
    // Orientations 5 to 8 include a quarter turn, so width and height change places while the byte
    // count stays the same.
    const bool swaps = orientation >= 5;
    Image out;
    out.type = image.type;
    out.width = swaps ? h : w;
    out.height = swaps ? w : h;
    out.bgra.resize(image.bgra.size());
    for (std::int64_t y = 0; y < h; ++y) {
        for (std::int64_t x = 0; x < w; ++x) {
            // (u, v) is where the source pixel (x, y) lands in the result. For orientation 6 and a
            // source 3 wide and 2 high, the result is 2 by 3 and pixel (0, 0) goes to (1, 0), the
            // top right corner: a quarter turn clockwise.
            std::int64_t u = x;
            std::int64_t v = y;
            switch (orientation) {
            case 2: u = w - 1 - x; v = y; break;
            case 3: u = w - 1 - x; v = h - 1 - y; break;
            case 4: u = x; v = h - 1 - y; break;
            case 5: u = y; v = x; break;
            case 6: u = h - 1 - y; v = x; break;
            case 7: u = h - 1 - y; v = w - 1 - x; break;
            case 8: u = y; v = w - 1 - x; break;
            default: break;
            }
            std::memcpy(out.bgra.data() + (v * out.width + u) * 4, image.bgra.data() + (y * w + x) * 4, 4);
        }
    }
    return out;
}

// Reads the tag in the byte order the EXIF block declares. Missing data or a missing tag gives 1,
// which oriented() leaves alone. The value is returned unchecked; oriented() does the range check.
int exifOrientation(std::span<const std::uint8_t> bytes)
{
    ExifData* data = exif_data_new_from_data(bytes.data(), static_cast<unsigned int>(bytes.size()));
    if (!data)
        return 1;
    int orientation = 1;
    if (ExifEntry* entry = exif_data_get_entry(data, EXIF_TAG_ORIENTATION))
        orientation = exif_get_short(entry->data, exif_data_get_byte_order(data));
    exif_data_unref(data);
    return orientation;
}

struct PNGReader {
    std::span<const std::uint8_t> bytes;
    std::size_t offset = 0;
};

// libpng expects the full length or no return at all. On short input png_error() does not come
// back here: it jumps to the setjmp in decodePNG().
void readPNG(png_structp png, png_bytep target, png_size_t length)
{
    auto* reader = static_cast<PNGReader*>(png_get_io_ptr(png));
    if (reader->offset + length > reader->bytes.size())
        png_error(png, "truncated");
    std::memcpy(target, reader->bytes.data() + reader->offset, length);
    reader->offset += length;
}

std::optional<Image> decodePNG(std::span<const std::uint8_t> bytes, bool pixels)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return std::nullopt;
    png_infop info = png_create_info_struct(png);
    PNGReader reader {bytes, 0};
    Image image;
    image.type = ImageType::png;
    // Constructed before setjmp, since a vector built after it would miss its destructor when
    // libpng jumps back.
    std::vector<png_bytep> rows;
    // setjmp returns 0 on the way in and non-zero when png_error() jumps here, so this block is
    // the cleanup for every libpng failure below, and for a failed info allocation.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return std::nullopt;
    }
    png_set_read_fn(png, &reader, readPNG);
    png_read_info(png, info);
    image.width = png_get_image_width(png, info);
    image.height = png_get_image_height(png, info);
    // Bounds each side before the buffer is sized from the header, so width × height × 4 stays
    // well inside 64 bits.
    if (image.width <= 0 || image.height <= 0 || image.width > 65535 || image.height > 65535) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    if (pixels) {
        // These transforms bring every PNG layout to four 8-bit channels: palettes, low bit depths
        // and transparency chunks are expanded, 16-bit samples cut to 8, grey spread over three
        // channels, and red and blue swapped. The filler adds an opaque alpha where the picture
        // has none. They must be set before png_read_update_info(), or the rows would not be width
        // × 4 bytes long.
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_bgr(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        image.bgra.resize(static_cast<std::size_t>(image.width * image.height * 4));
        // libpng writes through row pointers into the one buffer. It gets all rows at once because
        // an interlaced picture is filled in over several passes.
        rows.resize(static_cast<std::size_t>(image.height));
        for (std::int64_t y = 0; y < image.height; ++y)
            rows[static_cast<std::size_t>(y)] = image.bgra.data() + y * image.width * 4;
        png_read_image(png, rows.data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}

// The manager must stay the first member: jpegFailed() gets a pointer to it and casts that to the
// whole struct to find the jump buffer.
struct JPEGFailure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg's own error_exit ends the process, and a replacement must not return, so this jumps back
// into decodeJPEG().
void jpegFailed(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JPEGFailure*>(info->err)->jump, 1);
}

std::optional<Image> decodeJPEG(std::span<const std::uint8_t> bytes, std::int64_t minimumEdge, bool pixels)
{
    jpeg_decompress_struct info {};
    JPEGFailure failure {};
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = jpegFailed;
    Image image;
    image.type = ImageType::jpeg;
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    const std::int64_t longer = std::max<std::int64_t>(info.image_width, info.image_height);
    info.scale_num = 1;
    info.scale_denom = 1;
    // Tries the strongest reduction first. For 4000 × 3000 and a minimum edge of 600, 4000 / 8 =
    // 500 is too small and 4000 / 4 = 1000 is enough, so the result is 1000 × 750. If even a half
    // is too small, or the minimum is 0, the scale stays 1.
    if (minimumEdge > 0) {
        for (unsigned denominator : {8U, 4U, 2U}) {
            if (longer / denominator >= minimumEdge) {
                info.scale_denom = denominator;
                break;
            }
        }
    }
    // A libjpeg-turbo extension that writes the rows directly as BGRA with opaque alpha, so no
    // pass to reorder channels is needed.
    info.out_color_space = JCS_EXT_BGRA;
    // The output size is read after this call, which computes it from the chosen scale.
    jpeg_start_decompress(&info);
    image.width = info.output_width;
    image.height = info.output_height;
    if (pixels) {
        image.bgra.resize(static_cast<std::size_t>(image.width * image.height * 4));
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = image.bgra.data() + static_cast<std::size_t>(info.output_scanline) * image.width * 4;
            jpeg_read_scanlines(&info, &row, 1);
        }
        // Allowed once all scanlines are read; libjpeg raises an error if it comes earlier.
        // Without pixels, jpeg_destroy_decompress() alone ends the run.
        jpeg_finish_decompress(&info);
    }
    jpeg_destroy_decompress(&info);
    // Dimensions leave here as stored in the file; size() applies the orientation to them.
    if (!pixels)
        return image;
    return oriented(std::move(image), exifOrientation(bytes));
}

// libtiff reads from memory through these callbacks over a read-only cursor.
struct TIFFMemory {
    std::span<const std::uint8_t> bytes;
    toff_t offset = 0;
};

// Copies at most what is left. At or past the end that is 0 bytes, and libtiff sees a short read.
tsize_t tiffRead(thandle_t handle, tdata_t target, tsize_t size)
{
    auto* memory = static_cast<TIFFMemory*>(handle);
    const auto left = static_cast<tsize_t>(memory->bytes.size() - std::min<toff_t>(memory->offset, memory->bytes.size()));
    const tsize_t count = std::min(size, left);
    std::memcpy(target, memory->bytes.data() + memory->offset, static_cast<std::size_t>(count));
    memory->offset += static_cast<toff_t>(count);
    return count;
}

tsize_t tiffWrite(thandle_t, tdata_t, tsize_t)
{
    return -1;
}

// Any offset is accepted, even past the end, because tiffRead() does the limiting. A backward move
// arrives as a large unsigned value, and the addition wraps round to the right place.
toff_t tiffSeek(thandle_t handle, toff_t offset, int whence)
{
    auto* memory = static_cast<TIFFMemory*>(handle);
    if (whence == SEEK_SET)
        memory->offset = offset;
    else if (whence == SEEK_CUR)
        memory->offset += offset;
    else
        memory->offset = memory->bytes.size() + offset;
    return memory->offset;
}

int tiffClose(thandle_t)
{
    // Nothing to release: the bytes belong to the caller.
    return 0;
}

toff_t tiffSize(thandle_t handle)
{
    return static_cast<TIFFMemory*>(handle)->bytes.size();
}

// Returning 0 says that mapping is not available, so libtiff goes through tiffRead(). The "m" in
// the open mode asks for the same.
int tiffMap(thandle_t, tdata_t*, toff_t*)
{
    return 0;
}

void tiffUnmap(thandle_t, tdata_t, toff_t) {}

std::optional<Image> decodeTIFF(std::span<const std::uint8_t> bytes, bool pixels)
{
    // Null handlers keep libtiff from printing messages; they are global to the library, not tied
    // to this file.
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    TIFFMemory memory {bytes, 0};
    TIFF* tiff = TIFFClientOpen("background", "rm", &memory, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize,
        tiffMap, tiffUnmap);
    if (!tiff)
        return std::nullopt;
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    // The defaulted getter supplies the standard's value when the file has no orientation tag.
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    Image image;
    image.type = ImageType::tiff;
    image.width = w;
    image.height = h;
    if (w == 0 || h == 0 || w > 65535 || h > 65535) {
        TIFFClose(tiff);
        return std::nullopt;
    }
    if (!pixels) {
        TIFFClose(tiff);
        return orientation >= 5 ? std::optional<Image>(Image {ImageType::tiff, h, w, {}}) : std::optional<Image>(image);
    }
    std::vector<std::uint32_t> abgr(static_cast<std::size_t>(w) * h);
    // libtiff converts any layout it supports to one packed 32-bit word per pixel. The final 0
    // tells it to carry on past read errors instead of stopping at the first.
    const int ok = TIFFReadRGBAImageOriented(tiff, w, h, abgr.data(), ORIENTATION_TOPLEFT, 0);
    TIFFClose(tiff);
    if (!ok)
        return std::nullopt;
    image.bgra.resize(abgr.size() * 4);
    for (std::size_t i = 0; i < abgr.size(); ++i) {
        // The macros take each channel out of the word by shifting, so the byte order of the
        // machine does not matter.
        const std::uint32_t p = abgr[i];
        image.bgra[i * 4] = static_cast<std::uint8_t>(TIFFGetB(p));
        image.bgra[i * 4 + 1] = static_cast<std::uint8_t>(TIFFGetG(p));
        image.bgra[i * 4 + 2] = static_cast<std::uint8_t>(TIFFGetR(p));
        image.bgra[i * 4 + 3] = static_cast<std::uint8_t>(TIFFGetA(p));
    }
    // libtiff undoes the orientation's flips; a turn by a quarter is left to us.
    return orientation >= 5 ? oriented(std::move(image), orientation) : image;
}

std::optional<Image> decodeHEIF(std::span<const std::uint8_t> bytes, ImageType type, bool pixels)
{
    std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(), heif_context_free);
    if (!context)
        return std::nullopt;
    // The context keeps pointing into the caller's bytes, which must stay in place until it is
    // freed on return.
    if (heif_context_read_from_memory_without_copy(context.get(), bytes.data(), bytes.size(), nullptr).code != heif_error_Ok)
        return std::nullopt;
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
        return std::nullopt;
    // Released before the context it came from, as locals are destroyed in reverse order.
    std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(rawHandle, heif_image_handle_release);
    Image image;
    image.type = type;
    // The handle's size already has the file's rotation and mirroring applied, as decoding does.
    image.width = heif_image_handle_get_width(handle.get());
    image.height = heif_image_handle_get_height(handle.get());
    if (image.width <= 0 || image.height <= 0)
        return std::nullopt;
    if (!pixels)
        return image;
    heif_image* rawPicture = nullptr;
    if (heif_decode_image(handle.get(), &rawPicture, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code
        != heif_error_Ok)
        return std::nullopt;
    std::unique_ptr<heif_image, decltype(&heif_image_release)> picture(rawPicture, heif_image_release);
    int stride = 0;
    const std::uint8_t* plane = heif_image_get_plane_readonly(picture.get(), heif_channel_interleaved, &stride);
    if (!plane)
        return std::nullopt;
    // The buffer follows the decoded picture's own size, not the handle's, so it matches the plane
    // being copied.
    image.width = heif_image_get_width(picture.get(), heif_channel_interleaved);
    image.height = heif_image_get_height(picture.get(), heif_channel_interleaved);
    image.bgra.resize(static_cast<std::size_t>(image.width * image.height * 4));
    for (std::int64_t y = 0; y < image.height; ++y) {
        // Source rows are stride bytes apart and may have padding; the output rows are packed at
        // width × 4.
        const std::uint8_t* row = plane + y * stride;
        std::uint8_t* out = image.bgra.data() + y * image.width * 4;
        for (std::int64_t x = 0; x < image.width; ++x) {
            // Swaps red and blue, RGBA to BGRA; green and alpha keep their places.
            out[x * 4] = row[x * 4 + 2];
            out[x * 4 + 1] = row[x * 4 + 1];
            out[x * 4 + 2] = row[x * 4];
            out[x * 4 + 3] = row[x * 4 + 3];
        }
    }
    return image;
}

std::optional<Image> decodeAny(std::span<const std::uint8_t> bytes, std::int64_t minimumEdge, bool pixels)
{
    const auto type = ImageDecoder::detect(bytes);
    if (!type)
        return std::nullopt;
    switch (*type) {
    case ImageType::png: return decodePNG(bytes, pixels);
    // For a size query the edge is 1 << 30, longer than any JPEG side, so no reduction is chosen
    // and the stored size comes out. The other formats ignore the minimum edge and decode in full.
    case ImageType::jpeg: return decodeJPEG(bytes, pixels ? minimumEdge : 1 << 30, pixels);
    case ImageType::tiff: return decodeTIFF(bytes, pixels);
    case ImageType::heic:
    case ImageType::heif: return decodeHEIF(bytes, *type, pixels);
    }
    return std::nullopt;
}

} // namespace

std::optional<ImageDecoder::Size> ImageDecoder::size(std::span<const std::uint8_t> bytes)
{
    const auto image = decodeAny(bytes, 0, /*pixels=*/false);
    if (!image)
        return std::nullopt;
    if (image->type == ImageType::jpeg) {
        // The header read above reports the stored size; the orientation may turn it.
        const int orientation = exifOrientation(bytes);
        // A JPEG stored as 4000 × 3000 with orientation 6 is reported as 3000 × 4000, matching
        // what decode() returns at full size.
        if (orientation >= 5)
            return Size {image->height, image->width};
    }
    return Size {image->width, image->height};
}

std::optional<Image> ImageDecoder::decode(std::span<const std::uint8_t> bytes, std::int64_t minimumEdge)
{
    return decodeAny(bytes, minimumEdge, /*pixels=*/true);
}

} // namespace ostrel
