// The program encoder's picture input: raw BGRA pictures in a Matroska stream, each with the time
// it stands for, so pictures the encoder could not take in time leave gaps in its timeline instead
// of pulling every later picture earlier against the sound. The stream has one video track
// ("V_UNCOMPRESSED", colour space "BGRA", the canvas size) and an unknown length; each picture is
// a cluster of its own holding one key-frame block, timed in milliseconds from the stream's start.
// A picture's block header and its bytes are written separately, so the picture is never copied.
#pragma once

#include <cstdint>
#include <string>

namespace ostrel {

namespace PictureStream {

// The stream's opening: the file header, the segment (of unknown size), its info and its track.
[[nodiscard]] std::string header(int width, int height, double frameInterval);
// What goes right before a picture of `pictureBytes` bytes that stands for `milliseconds` after
// the stream's start.
[[nodiscard]] std::string pictureHeader(std::int64_t milliseconds, std::size_t pictureBytes);

} // namespace PictureStream

} // namespace ostrel
