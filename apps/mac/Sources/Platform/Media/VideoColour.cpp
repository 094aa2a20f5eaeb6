/*
 * Decides between BT.601 and BT.709, words that choice for ffmpeg, and converts BGRA pictures to
 * NV12 or I420. BT.601 conversions go to libyuv, while BT.709 ones run here, two rows at a time
 * because 4:2:0 shares one chroma row between them. On x86 each row pair goes through up to three
 * stages, AVX2, SSSE3 and plain code, each starting at the pixel where the one before stopped. All
 * three use the same coefficients, and a non-null `uv` selects interleaved chroma over separate
 * planes. The only state is the cached answer to which instructions the processor has.
 */
#include "Platform/Media/VideoColour.hpp"

#include <libyuv/convert_from_argb.h>

#include <algorithm>
#include <cstddef>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Without this macro bt709Rows leaves whole rows to bt709Tail.
#define OSTREL_VIDEO_COLOUR_SSSE3 1
#endif

namespace ostrel {

namespace {

// BT.709 limited range in 1/128 steps, as libyuv keeps its BT.601 coefficients: within half a
// code value of the exact figures, and each chroma row sums to 0 so greys stay neutral.
// Bytes are B, G, R, A in memory.
constexpr int bt709YB = 8, bt709YG = 79, bt709YR = 23;
// Chroma weights must fit a signed byte, because the vector code loads them as such. The largest
// sum is 56 * 255 = 14280, so pure blue gives Cb 112 + 128 = 240 and pure yellow gives 16, the
// ends of the limited range.
constexpr int bt709UB = 56, bt709UG = -43, bt709UR = -13;
constexpr int bt709VB = -5, bt709VG = -51, bt709VR = 56;

std::uint8_t bt709Luma(const std::uint8_t* pixel)
{
    // The weights add up to 110, so white gives (110 * 255 + 64) >> 7 = 219, plus 16 is 235; black
    // gives 16. Adding 64 rounds to the nearest step before the division by 128.
    return static_cast<std::uint8_t>(((bt709YB * pixel[0] + bt709YG * pixel[1] + bt709YR * pixel[2] + 64) >> 7) + 16);
}

std::uint8_t bt709Chroma(int b, int g, int r, int kB, int kG, int kR)
{
    // The sum may be negative, and the shift then rounds down as an arithmetic shift. A grey sums
    // to 0 and lands exactly on 128.
    return static_cast<std::uint8_t>(((kB * b + kG * g + kR * r + 64) >> 7) + 128);
}

// Two rows of luma from pixel `from` on, and their chroma into `u`/`v` (planar) or `uv` (NV12).
void bt709Tail(const std::uint8_t* row0, const std::uint8_t* row1, std::uint8_t* y0, std::uint8_t* y1,
    std::uint8_t* u, std::uint8_t* v, std::uint8_t* uv, int from, int width)
{
    // `from` and `width` have to be even, since each step reads and writes two pixels on both
    // rows.
    for (int x = from; x < width; x += 2) {
        const std::uint8_t* a = row0 + x * 4;
        const std::uint8_t* b = row1 + x * 4;
        y0[x] = bt709Luma(a);
        y0[x + 1] = bt709Luma(a + 4);
        y1[x] = bt709Luma(b);
        y1[x + 1] = bt709Luma(b + 4);
        const int blue = (a[0] + a[4] + b[0] + b[4] + 2) >> 2;
        const int green = (a[1] + a[5] + b[1] + b[5] + 2) >> 2;
        const int red = (a[2] + a[6] + b[2] + b[6] + 2) >> 2;
        const std::uint8_t cb = bt709Chroma(blue, green, red, bt709UB, bt709UG, bt709UR);
        const std::uint8_t cr = bt709Chroma(blue, green, red, bt709VB, bt709VG, bt709VR);
        // NV12 holds one Cb and Cr pair for every two pixels, so its byte offset equals x; a
        // separate plane holds one byte, at x / 2.
        if (uv) {
            uv[x] = cb;
            uv[x + 1] = cr;
        } else {
            u[x / 2] = cb;
            v[x / 2] = cr;
        }
    }
}

#ifdef OSTREL_VIDEO_COLOUR_SSSE3
// Built for SSSE3 (lambdas included) and run only where the processor has it.
#pragma GCC push_options
#pragma GCC target("ssse3")

// Sixteen pixels a step: pmaddubsw of the bytes with the coefficients, then pairs summed.
__m128i bt709Luma16(const std::uint8_t* pixels)
{
    // The zero weight drops alpha. Pixels go first in _mm_maddubs_epi16 because it reads that
    // operand as unsigned and the coefficients as signed.
    const __m128i coefficients = _mm_setr_epi8(bt709YB, bt709YG, bt709YR, 0, bt709YB, bt709YG, bt709YR, 0, bt709YB, bt709YG, bt709YR, 0, bt709YB, bt709YG, bt709YR, 0);
    const __m128i half = _mm_set1_epi16(64);
    const auto sums = [&](int at) {
        const __m128i low = _mm_maddubs_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + at)), coefficients);
        const __m128i high = _mm_maddubs_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + at + 16)), coefficients);
        // The horizontal add joins B + G with R + A for each pixel. The sum plus rounding peaks at
        // 28114, which fits a signed 16-bit lane, and it is never negative, so a logical shift
        // will do.
        return _mm_srli_epi16(_mm_add_epi16(_mm_hadd_epi16(low, high), half), 7);
    };
    return _mm_add_epi8(_mm_packus_epi16(sums(0), sums(32)), _mm_set1_epi8(16));
}

// Eight 2 × 2 blockAverages of sixteen pixels on two rows, as eight BGRA pixels in two registers.
void blockAverages(const std::uint8_t* row0, const std::uint8_t* row1, __m128i& first, __m128i& second)
{
    const auto load = [](const std::uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    const auto pairs = [](__m128i a, __m128i b) {
        // Each 32-bit lane is one pixel. The float shuffle is used because it can pick lanes from
        // two registers: 0x88 takes pixels 0 and 2 of each, 0xdd takes 1 and 3, so every even
        // pixel meets its right neighbour.
        const __m128 even = _mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), 0x88);
        const __m128 odd = _mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), 0xdd);
        // Averaging rows first and then neighbours rounds up twice, so a result can be one above
        // bt709Tail's: a block of 0, 0, 0 and 1 can give 1 here and gives 0 there.
        return _mm_avg_epu8(_mm_castps_si128(even), _mm_castps_si128(odd));
    };
    first = pairs(_mm_avg_epu8(load(row0), load(row1)), _mm_avg_epu8(load(row0 + 16), load(row1 + 16)));
    second = pairs(_mm_avg_epu8(load(row0 + 32), load(row1 + 32)), _mm_avg_epu8(load(row0 + 48), load(row1 + 48)));
}

// Eight Cb then eight Cr bytes.
__m128i bt709Chroma16(const std::uint8_t* row0, const std::uint8_t* row1)
{
    __m128i first;
    __m128i second;
    blockAverages(row0, row1, first, second);
    const __m128i cb = _mm_setr_epi8(bt709UB, bt709UG, bt709UR, 0, bt709UB, bt709UG, bt709UR, 0, bt709UB, bt709UG, bt709UR, 0, bt709UB, bt709UG, bt709UR, 0);
    const __m128i cr = _mm_setr_epi8(bt709VB, bt709VG, bt709VR, 0, bt709VB, bt709VG, bt709VR, 0, bt709VB, bt709VG, bt709VR, 0, bt709VB, bt709VG, bt709VR, 0);
    const __m128i half = _mm_set1_epi16(64);
    const __m128i centre = _mm_set1_epi16(128);
    const auto component = [&](__m128i coefficients) {
        const __m128i sums = _mm_hadd_epi16(_mm_maddubs_epi16(first, coefficients), _mm_maddubs_epi16(second, coefficients));
        // Chroma sums can be negative, so this shift has to be arithmetic, unlike the one for
        // luma.
        return _mm_add_epi16(_mm_srai_epi16(_mm_add_epi16(sums, half), 7), centre);
    };
    return _mm_packus_epi16(component(cb), component(cr));
}

// Converts whole groups of 16 pixels from `from` on and returns the first pixel it left. A row of
// 1366 pixels arrives here at 1344 after AVX2, takes one group and leaves the last 6 to bt709Tail.
int bt709RowsSSSE3(const std::uint8_t* row0, const std::uint8_t* row1, std::uint8_t* y0,
    std::uint8_t* y1, std::uint8_t* u, std::uint8_t* v, std::uint8_t* uv, int from, int width)
{
    int x = from;
    for (; x + 16 <= width; x += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(y0 + x), bt709Luma16(row0 + x * 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(y1 + x), bt709Luma16(row1 + x * 4));
        const __m128i chroma = bt709Chroma16(row0 + x * 4, row1 + x * 4);
        if (uv) {
            // Shifting by 8 bytes brings Cr down beside Cb, and unpacking alternates them as Cb,
            // Cr, Cb, Cr.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(uv + x), _mm_unpacklo_epi8(chroma, _mm_srli_si128(chroma, 8)));
        } else {
            // Only the low 8 bytes are stored, which is exactly the chroma of 16 pixels, so
            // neither plane is written past this group.
            _mm_storel_epi64(reinterpret_cast<__m128i*>(u + x / 2), chroma);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(v + x / 2), _mm_srli_si128(chroma, 8));
        }
    }
    return x;
}

#pragma GCC pop_options

// The same rows 32 pixels a step. AVX2 works in two 128-bit lanes, so each step ends by putting
// the lanes' results back in pixel order.
#pragma GCC push_options
#pragma GCC target("avx2")

__m256i bt709Luma32(const std::uint8_t* pixels)
{
    const __m256i coefficients = _mm256_setr_epi8(bt709YB, bt709YG, bt709YR, 0, bt709YB, bt709YG, bt709YR, 0, bt709YB,
        bt709YG, bt709YR, 0, bt709YB, bt709YG, bt709YR, 0, bt709YB, bt709YG, bt709YR, 0, bt709YB, bt709YG, bt709YR, 0,
        bt709YB, bt709YG, bt709YR, 0, bt709YB, bt709YG, bt709YR, 0);
    const __m256i half = _mm256_set1_epi16(64);
    const auto load = [&](int at) {
        return _mm256_maddubs_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + at)), coefficients);
    };
    const __m256i first = _mm256_srli_epi16(_mm256_add_epi16(_mm256_hadd_epi16(load(0), load(32)), half), 7);
    const __m256i second = _mm256_srli_epi16(_mm256_add_epi16(_mm256_hadd_epi16(load(64), load(96)), half), 7);
    const __m256i packed = _mm256_add_epi8(_mm256_packus_epi16(first, second), _mm256_set1_epi8(16));
    // Horizontal adds and packing stay within a lane, so the groups of four pixels now start at 0,
    // 8, 16, 24 and then 4, 12, 20, 28. This order alternates the two lanes and restores 0, 4, 8
    // and so on.
    return _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

// Sixteen Cb then sixteen Cr bytes, in pixel order, from 32 pixels on two rows.
__m256i loadAVX2(const std::uint8_t* at)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

__m256i bt709Chroma32(const std::uint8_t* row0, const std::uint8_t* row1)
{
    // The in-lane shuffle leaves the block averages as 0, 1, 4, 5 in the low lane and 2, 3, 6, 7
    // in the high one; this order sorts them.
    const __m256i order = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
    const auto pairs = [&](int at) {
        const __m256i a = _mm256_avg_epu8(loadAVX2(row0 + at), loadAVX2(row1 + at));
        const __m256i b = _mm256_avg_epu8(loadAVX2(row0 + at + 32), loadAVX2(row1 + at + 32));
        const __m256 even = _mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), 0x88);
        const __m256 odd = _mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), 0xdd);
        return _mm256_permutevar8x32_epi32(_mm256_avg_epu8(_mm256_castps_si256(even), _mm256_castps_si256(odd)), order);
    };
    const __m256i first = pairs(0);
    const __m256i second = pairs(64);
    const __m256i half = _mm256_set1_epi16(64);
    const __m256i centre = _mm256_set1_epi16(128);
    const auto component = [&](__m256i coefficients) {
        // The horizontal add leaves blocks 0-3, 8-11, 4-7, 12-15. Selector 0xd8 swaps the two
        // middle quarters, giving blocks 0 to 15 in order.
        const __m256i sums = _mm256_permute4x64_epi64(
            _mm256_hadd_epi16(_mm256_maddubs_epi16(first, coefficients), _mm256_maddubs_epi16(second, coefficients)), 0xd8);
        return _mm256_add_epi16(_mm256_srai_epi16(_mm256_add_epi16(sums, half), 7), centre);
    };
    const __m256i cb = component(_mm256_setr_epi8(bt709UB, bt709UG, bt709UR, 0, bt709UB, bt709UG, bt709UR, 0, bt709UB,
        bt709UG, bt709UR, 0, bt709UB, bt709UG, bt709UR, 0, bt709UB, bt709UG, bt709UR, 0, bt709UB, bt709UG, bt709UR, 0,
        bt709UB, bt709UG, bt709UR, 0, bt709UB, bt709UG, bt709UR, 0));
    const __m256i cr = component(_mm256_setr_epi8(bt709VB, bt709VG, bt709VR, 0, bt709VB, bt709VG, bt709VR, 0, bt709VB,
        bt709VG, bt709VR, 0, bt709VB, bt709VG, bt709VR, 0, bt709VB, bt709VG, bt709VR, 0, bt709VB, bt709VG, bt709VR, 0,
        bt709VB, bt709VG, bt709VR, 0, bt709VB, bt709VG, bt709VR, 0));
    // Lane by lane: eight Cb then eight Cr of pixels 0 to 15, then of 16 to 31.
    return _mm256_packus_epi16(cb, cr);
}

int bt709RowsAVX2(const std::uint8_t* row0, const std::uint8_t* row1, std::uint8_t* y0, std::uint8_t* y1,
    std::uint8_t* u, std::uint8_t* v, std::uint8_t* uv, int width)
{
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(y0 + x), bt709Luma32(row0 + x * 4));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(y1 + x), bt709Luma32(row1 + x * 4));
        const __m256i chroma = bt709Chroma32(row0 + x * 4, row1 + x * 4);
        if (uv) {
            // Shift and unpack also work lane by lane, which suits the packed layout: the low lane
            // yields the pairs of pixels 0 to 15 and the high lane those of 16 to 31, with no
            // reordering.
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(uv + x), _mm256_unpacklo_epi8(chroma, _mm256_srli_si256(chroma, 8)));
        } else {
            // Separate planes need all sixteen Cb together, so swapping the middle quarters puts
            // Cb in the low half and Cr in the high half.
            const __m256i planes = _mm256_permute4x64_epi64(chroma, 0xd8);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(u + x / 2), _mm256_castsi256_si128(planes));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(v + x / 2), _mm256_extracti128_si256(planes, 1));
        }
    }
    return x;
}

#pragma GCC pop_options

bool colourHasAVX2()
{
    // Kept in a static because bt709Rows asks for every pair of rows; its initialisation runs
    // once, even with several threads.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

bool colourHasSSSE3()
{
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

void bt709Rows(const std::uint8_t* row0, const std::uint8_t* row1, std::uint8_t* y0, std::uint8_t* y1, std::uint8_t* u,
    std::uint8_t* v, std::uint8_t* uv, int width)
{
    int from = 0;
#ifdef OSTREL_VIDEO_COLOUR_SSSE3
    // AVX2 has to go first, since it starts at pixel 0 and the SSSE3 stage carries on from its
    // result. If neither is there, `from` stays 0 and the plain code does the whole row.
    if (colourHasAVX2())
        from = bt709RowsAVX2(row0, row1, y0, y1, u, v, uv, width);
    if (colourHasSSSE3())
        from = bt709RowsSSSE3(row0, row1, y0, y1, u, v, uv, from, width);
#endif
    bt709Tail(row0, row1, y0, y1, u, v, uv, from, width);
}

bool colourSizeUsable(const std::uint8_t* bgra, int width, int height)
{
    // Both sides must be even because every chroma sample needs a full 2 × 2 block; an odd side
    // would make the loops touch a column or row beyond the picture. Only the source pointer is
    // checked, so the planes are the caller's duty.
    return bgra && width >= 2 && height >= 2 && width % 2 == 0 && height % 2 == 0;
}

// The caller passes either `uv` or both `u` and `v`, with null for the rest. A null plane is
// handed on as null instead of being offset, because bt709Rows tells the layouts apart by it.
void convertBT709(const std::uint8_t* bgra, int stride, std::uint8_t* y, int yStride, std::uint8_t* u, int uStride,
    std::uint8_t* v, int vStride, std::uint8_t* uv, int uvStride, int width, int height)
{
    for (int line = 0; line < height; line += 2) {
        const auto chromaLine = static_cast<std::ptrdiff_t>(line / 2);
        // Widened before multiplying so that the offset of a late row in a large picture is not
        // limited to the range of int.
        const std::uint8_t* row0 = bgra + static_cast<std::ptrdiff_t>(line) * stride;
        std::uint8_t* y0 = y + static_cast<std::ptrdiff_t>(line) * yStride;
        bt709Rows(row0, row0 + stride, y0, y0 + yStride, u ? u + chromaLine * uStride : nullptr,
            v ? v + chromaLine * vStride : nullptr, uv ? uv + chromaLine * uvStride : nullptr, width);
    }
}

} // namespace

ColourMatrix VideoColour::matrixFor(int width, int height)
{
    // Only a size with neither side known takes this way out. With one side known, that side
    // decides: 1280 × 0 is BT.709 and 640 × 0 is BT.601.
    if (width <= 0 && height <= 0)
        return ColourMatrix::bt709;
    const int longer = std::max(width, height);
    const int shorter = std::min(width, height);
    // Comparing the longer and shorter sides makes the rule hold for portrait too: 720 × 1280 and
    // 960 × 720 are BT.709, 1024 × 576 is BT.601.
    return longer >= 1280 || shorter >= 720 ? ColourMatrix::bt709 : ColourMatrix::bt601;
}

int VideoColour::codePoint(ColourMatrix matrix)
{
    switch (matrix) {
    case ColourMatrix::bt601:
        return 6;
    case ColourMatrix::bt709:
        return 1;
    }
    // Reached only by a value outside the enum, which is treated as BT.709, as in ffmpegName.
    return 1;
}

std::string_view VideoColour::ffmpegName(ColourMatrix matrix)
{
    switch (matrix) {
    case ColourMatrix::bt601:
        return "smpte170m";
    case ColourMatrix::bt709:
        return "bt709";
    }
    return "bt709";
}

std::vector<std::string> VideoColour::taggingArguments(ColourMatrix matrix)
{
    const std::string name(ffmpegName(matrix));
    // One name serves all three options, since both matrices use a word that ffmpeg accepts for
    // matrix, primaries and transfer alike.
    return {"-colorspace", name, "-color_primaries", name, "-color_trc", name, "-color_range", "tv"};
}

// The scale filter's name for the matrix.
static std::string scaleName(ColourMatrix matrix)
{
    // The scale filter gets "bt601" where the tagging options say "smpte170m", so the two names
    // are not interchangeable.
    return matrix == ColourMatrix::bt709 ? "bt709" : "bt601";
}

std::string VideoColour::conversionFilter(ColourMatrix matrix)
{
    return "scale=out_color_matrix=" + scaleName(matrix) + ":out_range=tv";
}

std::string VideoColour::conversionOptions(ColourMatrix from, ColourMatrix to)
{
    return "in_color_matrix=" + scaleName(from) + ":in_range=auto:out_color_matrix=" + scaleName(to) + ":out_range=tv";
}

std::optional<ColourMatrix> VideoColour::matrixNamed(std::string_view ffprobeWord)
{
    if (ffprobeWord == "bt709")
        return ColourMatrix::bt709;
    // These two differ in their primaries but share the same matrix coefficients, which is all
    // that is asked here.
    if (ffprobeWord == "smpte170m" || ffprobeWord == "bt470bg")
        return ColourMatrix::bt601;
    return std::nullopt;
}

bool VideoColour::toNV12(ColourMatrix matrix, const std::uint8_t* bgra, int stride, std::uint8_t* y, int yStride,
    std::uint8_t* uv, int uvStride, int width, int height)
{
    if (!colourSizeUsable(bgra, width, height))
        return false;
    // libyuv names its formats by the little-endian word, so its ARGB is B, G, R, A in memory, the
    // same layout as here. It answers 0 on success.
    if (matrix == ColourMatrix::bt601)
        return libyuv::ARGBToNV12(bgra, stride, y, yStride, uv, uvStride, width, height) == 0;
    convertBT709(bgra, stride, y, yStride, nullptr, 0, nullptr, 0, uv, uvStride, width, height);
    return true;
}

bool VideoColour::toI420(ColourMatrix matrix, const std::uint8_t* bgra, int stride, std::uint8_t* y, int yStride,
    std::uint8_t* u, int uStride, std::uint8_t* v, int vStride, int width, int height)
{
    if (!colourSizeUsable(bgra, width, height))
        return false;
    if (matrix == ColourMatrix::bt601)
        return libyuv::ARGBToI420(bgra, stride, y, yStride, u, uStride, v, vStride, width, height) == 0;
    convertBT709(bgra, stride, y, yStride, u, uStride, v, vStride, nullptr, 0, width, height);
    return true;
}

} // namespace ostrel
