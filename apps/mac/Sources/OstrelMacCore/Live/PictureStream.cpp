#include "Live/PictureStream.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ostrel::PictureStream {
namespace {

std::string bigEndian(std::uint64_t value)
{
    std::string bytes;
    for (int shift = 56; shift >= 0; shift -= 8)
        if (const auto byte = (value >> shift) & 0xFF; byte != 0 || !bytes.empty() || shift == 0)
            bytes += char(byte);
    return bytes;
}

// Element IDs keep their length marker in their leading byte, so they are their bytes as written.
void putID(std::string& out, std::uint32_t id)
{
    out += bigEndian(id);
}

// Sizes always take eight bytes: simple, and any picture fits.
void putSize(std::string& out, std::uint64_t size)
{
    out += char(0x01);
    for (int shift = 48; shift >= 0; shift -= 8)
        out += char((size >> shift) & 0xFF);
}

void putElement(std::string& out, std::uint32_t id, const std::string& payload)
{
    putID(out, id);
    putSize(out, payload.size());
    out += payload;
}

void putUnsigned(std::string& out, std::uint32_t id, std::uint64_t value)
{
    putElement(out, id, bigEndian(value));
}

constexpr std::uint32_t clusterID = 0x1F43B675;
constexpr std::uint32_t timestampID = 0xE7;
constexpr std::uint32_t simpleBlockID = 0xA3;
// Track 1, as a one-byte number, then a 16-bit time relative to the cluster and the key-frame flag.
constexpr std::size_t blockHeaderBytes = 4;

} // namespace

std::string header(int width, int height, double frameInterval)
{
    std::string ebml;
    putUnsigned(ebml, 0x4286, 1); // EBMLVersion
    putUnsigned(ebml, 0x42F7, 1); // EBMLReadVersion
    putUnsigned(ebml, 0x42F2, 4); // EBMLMaxIDLength
    putUnsigned(ebml, 0x42F3, 8); // EBMLMaxSizeLength
    putElement(ebml, 0x4282, "matroska");
    putUnsigned(ebml, 0x4287, 4); // DocTypeVersion
    putUnsigned(ebml, 0x4285, 2); // DocTypeReadVersion
    std::string out;
    putElement(out, 0x1A45DFA3, ebml);

    // The segment goes on for as long as the encoder runs: its size is "unknown".
    putID(out, 0x18538067);
    out += std::string("\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8);

    std::string info;
    putUnsigned(info, 0x2AD7B1, 1'000'000); // TimestampScale: milliseconds
    putElement(info, 0x4D80, "Ostrel");     // MuxingApp
    putElement(info, 0x5741, "Ostrel");     // WritingApp
    putElement(out, 0x1549A966, info);

    std::string video;
    putUnsigned(video, 0xB0, std::uint64_t(width));  // PixelWidth
    putUnsigned(video, 0xBA, std::uint64_t(height)); // PixelHeight
    putElement(video, 0x2EB524, "BGRA");             // ColourSpace: the raw pictures' fourcc
    std::string track;
    putUnsigned(track, 0xD7, 1);   // TrackNumber
    putUnsigned(track, 0x73C5, 1); // TrackUID
    putUnsigned(track, 0x83, 1);   // TrackType: video
    putUnsigned(track, 0x9C, 0);   // FlagLacing
    putElement(track, 0x86, "V_UNCOMPRESSED");
    // The nominal rate, for the encoder's probing; every picture still carries its own time.
    putUnsigned(track, 0x23E383, std::uint64_t(std::llround(frameInterval * 1e9))); // DefaultDuration
    putElement(track, 0xE0, video);
    std::string tracks;
    putElement(tracks, 0xAE, track);
    putElement(out, 0x1654AE6B, tracks);
    return out;
}

std::string pictureHeader(std::int64_t milliseconds, std::size_t pictureBytes)
{
    std::string time;
    putUnsigned(time, timestampID, std::uint64_t(std::max<std::int64_t>(milliseconds, 0)));
    const std::uint64_t blockBytes = blockHeaderBytes + pictureBytes;
    std::string out;
    putID(out, clusterID);
    // The cluster holds its time and the one block: element ID, eight-byte size, contents.
    putSize(out, time.size() + 1 + 8 + blockBytes);
    out += time;
    putID(out, simpleBlockID);
    putSize(out, blockBytes);
    out += char(0x81);         // track 1
    out += std::string(2, 0);  // at the cluster's own time
    out += char(0x80);         // key frame
    return out;
}

} // namespace ostrel::PictureStream
