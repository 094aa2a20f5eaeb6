/*
 * Builds the two usual shapes of a captured audio block, filling both the buffer list and the
 * contiguous data so that a reader can use either.
 */
#include "Platform/Media/AudioSampleBuffer.hpp"

namespace ostrel {

AudioSampleBuffer AudioSampleBuffer::interleaved(std::vector<std::uint8_t> bytes,
    const AudioStreamDescription& format, std::optional<double> capturedAt)
{
    AudioSampleBuffer buffer;
    // 4096 bytes at 8 bytes a frame are 512 frames; an incomplete last frame is not counted, and a
    // zero frame size gives 0 rather than a division by zero.
    buffer.sampleCount = format.bytesPerFrame > 0 ? std::int64_t(bytes.size() / format.bytesPerFrame) : 0;
    buffer.format = format;
    // The list takes its copy before the bytes are moved into `data`.
    buffer.bufferList = std::vector<AudioDataBuffer>{{format.channelsPerFrame, bytes}};
    buffer.data = std::move(bytes);
    buffer.capturedAt = capturedAt;
    return buffer;
}

AudioSampleBuffer AudioSampleBuffer::planar(std::vector<std::vector<std::uint8_t>> planes, std::int64_t frames,
    const AudioStreamDescription& format, std::optional<double> capturedAt)
{
    AudioSampleBuffer buffer;
    buffer.sampleCount = frames;
    buffer.format = format;
    std::vector<std::uint8_t> data;
    std::vector<AudioDataBuffer> list;
    for (auto& plane : planes) {
        // Appended before the plane is moved into the list, which would leave nothing to copy.
        data.insert(data.end(), plane.begin(), plane.end());
        list.push_back({1, std::move(plane)});
    }
    buffer.bufferList = std::move(list);
    buffer.data = std::move(data);
    buffer.capturedAt = capturedAt;
    return buffer;
}

} // namespace ostrel
