/*
 * Finds beeps and silences in 48 kHz mono samples, and records a sound source to run the same
 * searches on it. The constructor's callback lays each captured block into one growing buffer by
 * its time stamp; beepAfter() and the member silences() read that buffer under the same mutex and
 * convert between clock times and seconds from the first block.
 */
#include "ReferenceEar.hpp"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

namespace ostrel::testing {

std::optional<double> firstLoud(const std::vector<float>& samples, double firstTime, double from, float level)
{
    // With the first sample at 1.0 s, a search from 1.5 s starts at index 24000; a start before
    // the first sample is clamped to index 0.
    const auto start = static_cast<std::size_t>(std::max(0.0, (from - firstTime) * 48000));
    for (std::size_t index = start; index < samples.size(); ++index) {
        if (std::abs(samples[index]) > level)
            return firstTime + double(index) / 48000;
    }
    return std::nullopt;
}

std::vector<std::pair<double, double>> silences(const std::vector<float>& samples, double firstTime, double from,
    double to, float floor, double shortest)
{
    constexpr std::size_t window = 480;
    std::vector<std::pair<double, double>> stretches;
    bool quiet = false;
    double quietSince = 0;
    const auto close = [&](double end) {
        if (quiet && end - quietSince >= shortest)
            stretches.emplace_back(quietSince, end);
        quiet = false;
    };
    auto index = static_cast<std::size_t>(std::max(0.0, (from - firstTime) * 48000));
    // Only whole windows of 480 samples (10 ms) are judged, so a shorter remainder at the end
    // counts neither as quiet nor as loud.
    for (; index + window <= samples.size() && firstTime + double(index) / 48000 < to; index += window) {
        double energy = 0;
        for (std::size_t offset = 0; offset < window; ++offset)
            energy += double(samples[index + offset]) * samples[index + offset];
        const double at = firstTime + double(index) / 48000;
        if (std::sqrt(energy / window) < floor) {
            if (!quiet)
                quietSince = at;
            quiet = true;
        } else {
            close(at);
        }
    }
    // Closes a stretch still open at the end. Windows are counted from the start index and the
    // last may reach past `to`: with `to` at 1.005 s and a window from 1.00 to 1.01 s, the stretch
    // ends at 1.005 s.
    close(std::min(to, firstTime + double(index) / 48000));
    return stretches;
}

std::vector<std::pair<double, double>> notAtSource(const std::vector<std::pair<double, double>>& file,
    const std::vector<std::pair<double, double>>& source, double slack)
{
    std::vector<std::pair<double, double>> widened;
    for (const auto& [start, end] : source) {
        // Widened stretches that touch are merged, or their overlap would count twice in
        // `covered`: 1.0 to 1.2 and 1.3 to 1.5 with a slack of 0.1 become 0.9 to 1.6. This relies
        // on the source's stretches being in time order, as silences() returns them.
        if (!widened.empty() && start - slack <= widened.back().second)
            widened.back().second = end + slack;
        else
            widened.emplace_back(start - slack, end + slack);
    }
    std::vector<std::pair<double, double>> missed;
    for (const auto& [start, end] : file) {
        double covered = 0;
        for (const auto& [from, to] : widened)
            covered += std::max(0.0, std::min(end, to) - std::max(start, from));
        // A silence from 2.0 to 2.4 s with 0.15 s covered is reported, as that is under 0.2 s; one
        // covered by exactly half is not.
        if (covered < (end - start) / 2)
            missed.emplace_back(start, end);
    }
    return missed;
}

std::string describeSilences(const std::vector<std::pair<double, double>>& stretches)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision(2);
    for (const auto& [start, end] : stretches)
        text << (text.tellp() > 0 ? ", " : "") << start << " to " << end << " s";
    return text.str();
}

ReferenceEar::ReferenceEar(std::string source, float level) : m_level(level)
{
    AudioCaptureOpened opened = m_capture.open({AudioCaptureKind::microphone, std::move(source)}, {48000, 1},
        {[this](AudioBlock&& block) {
             const std::lock_guard lock(m_mutex);
             if (!m_first)
                 m_first = block.capturedAt;
             // The first block's stamp is time zero of the buffer. A block stamped 0.5 s later
             // lands at index 24000 whatever came between, and the samples skipped stay zero from
             // the resize, so a gap in the capture reads as silence.
             const double at = std::chrono::duration<double>(block.capturedAt - *m_first).count();
             const auto index = static_cast<std::size_t>(std::max(0.0, at * 48000));
             if (m_samples.size() < index + block.samples.size())
                 m_samples.resize(index + block.samples.size());
             std::copy(block.samples.begin(), block.samples.end(), m_samples.begin() + std::ptrdiff_t(index));
         },
            {}});
    // Stays null when the open failed; then no block arrives, and both searches return empty.
    m_session = std::move(opened.session);
    if (m_session)
        m_session->start();
}

ReferenceEar::~ReferenceEar()
{
    // The session must stop before the members go: the buffer, first stamp and mutex its callback
    // uses are declared after it and so destroyed first.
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

std::vector<std::pair<double, double>> ReferenceEar::silences(std::chrono::steady_clock::time_point zero, double from,
    double to) const
{
    const std::lock_guard lock(m_mutex);
    if (!m_first)
        return {};
    // Seconds are counted from `zero`, so the first sample's time is negative when the capture
    // began earlier. The namespace is spelt out because the member of the same name hides the free
    // function.
    return testing::silences(m_samples, std::chrono::duration<double>(*m_first - zero).count(), from, to);
}

} // namespace ostrel::testing
