#include "ReferenceEar.hpp"

#include <algorithm>
#include <cmath>

namespace ostrel::testing {

std::optional<double> firstLoud(const std::vector<float>& samples, double firstTime, double from, float level)
{
    const auto start = static_cast<std::size_t>(std::max(0.0, (from - firstTime) * 48000));
    for (std::size_t index = start; index < samples.size(); ++index) {
        if (std::abs(samples[index]) > level)
            return firstTime + double(index) / 48000;
    }
    return std::nullopt;
}

ReferenceEar::ReferenceEar(std::string source, float level) : m_level(level)
{
    AudioCaptureOpened opened = m_capture.open({AudioCaptureKind::microphone, std::move(source)}, {48000, 1},
        {[this](AudioBlock&& block) {
             const std::lock_guard lock(m_mutex);
             if (!m_first)
                 m_first = block.capturedAt;
             const double at = std::chrono::duration<double>(block.capturedAt - *m_first).count();
             const auto index = static_cast<std::size_t>(std::max(0.0, at * 48000));
             if (m_samples.size() < index + block.samples.size())
                 m_samples.resize(index + block.samples.size());
             std::copy(block.samples.begin(), block.samples.end(), m_samples.begin() + std::ptrdiff_t(index));
         },
            {}});
    m_session = std::move(opened.session);
    if (m_session)
        m_session->start();
}

ReferenceEar::~ReferenceEar()
{
    stop();
}

void ReferenceEar::stop()
{
    if (m_session)
        m_session->stop();
}

std::optional<std::chrono::steady_clock::time_point> ReferenceEar::beepAfter(std::chrono::steady_clock::time_point from) const
{
    const std::lock_guard lock(m_mutex);
    if (!m_first)
        return std::nullopt;
    const auto heard = firstLoud(m_samples, 0, std::chrono::duration<double>(from - *m_first).count(), m_level);
    if (!heard)
        return std::nullopt;
    return *m_first + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(*heard));
}

} // namespace ostrel::testing
