#include "SinkRecording.hpp"

#include <pulse/simple.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ostrel::testing {

void SinkRecordingCloser::operator()(pa_simple* record) const
{
    pa_simple_free(record);
}

SinkRecording recordTheNullSink()
{
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, 48000, 1};
    int error = 0;
    return SinkRecording(pa_simple_new(nullptr, "Ostrel tests", PA_STREAM_RECORD, "ostrel_null.monitor", "Null sink monitor",
        &spec, nullptr, nullptr, &error));
}

double loudestTenth(pa_simple* record, double seconds)
{
    double loudest = 0;
    std::vector<float> block(4800);
    int error = 0;
    for (int tenth = 0; tenth < static_cast<int>(seconds * 10); ++tenth) {
        if (pa_simple_read(record, block.data(), block.size() * sizeof(float), &error) < 0)
            break;
        double sum = 0;
        for (const float sample : block)
            sum += double(sample) * sample;
        loudest = std::max(loudest, std::sqrt(sum / double(block.size())));
    }
    return loudest;
}

} // namespace ostrel::testing
