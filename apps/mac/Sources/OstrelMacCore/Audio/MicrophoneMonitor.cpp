/*
 * Gathers microphone blocks into one 48 kHz buffer between begin() and finish() or cancel(), and
 * drops blocks that arrive outside a recording. One lock guards the flag and the samples. finish()
 * swaps the samples out and releases the lock before writing, so collect() does not wait for the
 * disk.
 */
#include "Audio/MicrophoneMonitor.hpp"

#include "Audio/AudioResampler.hpp"
#include "Audio/PublishError.hpp"
#include "Platform/Media/AudioFileWriter.hpp"
#include "Support/UUID.hpp"

#include <algorithm>
#include <system_error>

namespace ostrel {

static constexpr int monitorRate = 48000;
static constexpr const char* nothingArrived = "No microphone audio arrived. Choose a microphone and try again.";

MicrophoneMonitor::MicrophoneMonitor(std::filesystem::path folder) : m_folder(std::move(folder)) {}

void MicrophoneMonitor::begin()
{
    std::lock_guard lock(m_lock);
    m_samples.clear();
    m_recording = true;
}

void MicrophoneMonitor::cancel()
{
    std::lock_guard lock(m_lock);
    m_recording = false;
    m_samples.clear();
}

void MicrophoneMonitor::collect(const std::vector<float>& samples, double sampleRate)
{
    std::lock_guard lock(m_lock);
    if (!m_recording || m_samples.size() >= sampleLimit)
        return;
    const auto resampled = AudioResampler::convert(samples, sampleRate, monitorRate);
    // The check above keeps this from wrapping below zero. With 239,900 samples held and 480
    // arriving, room is 100 and only the first 100 are kept.
    const std::size_t room = sampleLimit - m_samples.size();
    m_samples.insert(m_samples.end(), resampled.begin(),
        resampled.begin() + std::ptrdiff_t(std::min(room, resampled.size())));
}

bool MicrophoneMonitor::isRecording() const
{
    std::lock_guard lock(m_lock);
    return m_recording;
}

std::size_t MicrophoneMonitor::collected() const
{
    std::lock_guard lock(m_lock);
    return m_samples.size();
}

std::filesystem::path MicrophoneMonitor::finish()
{
    std::vector<float> samples;
    {
        std::lock_guard lock(m_lock);
        // Cleared under the same lock as the swap, so no late block lands in the emptied buffer.
        m_recording = false;
        samples.swap(m_samples);
    }
    if (samples.empty())
        throw PublishError(nothingArrived);
    const auto file = m_folder / ("ostrel-hear-mic-" + makeUUID() + ".caf");
    try {
        AudioFileWriter::writeMonoFloat(file, samples, monitorRate);
    } catch (const MediaWriteError&) {
        // Removal reports into `ignored`, so the write error is the one rethrown.
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        throw;
    }
    return file;
}

} // namespace ostrel
