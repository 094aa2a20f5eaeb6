// The claim and stop of a take's recording. No program recorder is attached yet: the claim marks
// the compositor as recording so that the studio's rules hold, and the stop reports that no movie
// was written.
#include "Composite/Compositor.hpp"

#include <utility>

namespace ostrel {

namespace {
constexpr const char* noRecorder = "The program recorder is not built yet; no movie was written.";
}

bool Compositor::claimEmptyRecording(const std::filesystem::path& movie, RecordCodec)
{
    std::lock_guard lock(m_mutex);
    if (m_recording)
        return false;
    m_recording = true;
    m_recordingURL = movie;
    return true;
}

std::optional<std::filesystem::path> Compositor::stopRecording()
{
    std::lock_guard lock(m_mutex);
    if (!m_recording)
        return std::nullopt;
    m_recording = false;
    m_lastEncodedFrames = 0;
    m_lastRecordingFailure = noRecorder;
    return std::exchange(m_recordingURL, std::nullopt);
}

std::optional<std::filesystem::path> Compositor::recordingURL() const
{
    std::lock_guard lock(m_mutex);
    return m_recordingURL;
}

bool Compositor::isFinishingRecording() const
{
    return false;
}

std::string Compositor::lastRecordingFailure() const
{
    std::lock_guard lock(m_mutex);
    return m_lastRecordingFailure;
}

std::int64_t Compositor::lastEncodedFrames() const
{
    std::lock_guard lock(m_mutex);
    return m_lastEncodedFrames;
}

} // namespace ostrel
