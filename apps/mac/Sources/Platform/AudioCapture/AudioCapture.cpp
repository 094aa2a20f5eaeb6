/*
 * Holds the parts of the capture interface that need no server: the frame count, the failure
 * sentences and the choice of PulseAudioCapture as the standard backend.
 */
#include "Platform/AudioCapture/AudioCapture.hpp"

#include "Platform/AudioCapture/PulseAudioCapture.hpp"

namespace ostrel {

std::size_t AudioBlock::frameCount() const
{
    // Counts whole frames only: 7 samples in 2 channels make 3 frames. Zero or negative channels
    // give 0 instead of a division by zero.
    return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
}

std::string audioCaptureFailureText(AudioCaptureFailure failure)
{
    switch (failure) {
    case AudioCaptureFailure::serverUnavailable:
        return "The sound server does not answer.";
    case AudioCaptureFailure::accessDenied:
        return "The sound server refused access.";
    case AudioCaptureFailure::sourceMissing:
        return "That sound device is not connected.";
    case AudioCaptureFailure::sourceLost:
        return "The sound device went away.";
    case AudioCaptureFailure::serverLost:
        return "The sound server went away.";
    case AudioCaptureFailure::streamFailed:
        return "The sound server could not record from that device.";
    }
    // Reached only by a value outside the enumerators.
    return {};
}

AudioCaptureSession::~AudioCaptureSession() = default;

AudioCapture::~AudioCapture() = default;

std::unique_ptr<AudioCapture> AudioCapture::makeStandard()
{
    return std::make_unique<PulseAudioCapture>();
}

} // namespace ostrel
