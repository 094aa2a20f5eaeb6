// Listening to what the tests' PulseAudio null sink plays, as a person would hear it: a recording
// of its monitor, opened before anything plays, and the loudest tenth of a second it hears.
#pragma once

#include <memory>

struct pa_simple;

namespace ostrel::testing {

struct SinkRecordingCloser {
    void operator()(pa_simple* record) const;
};
using SinkRecording = std::unique_ptr<pa_simple, SinkRecordingCloser>;

// Mono 48 kHz floats of "ostrel_null.monitor"; null when the server refuses.
[[nodiscard]] SinkRecording recordTheNullSink();

// The root-mean-square level of the loudest tenth of a second heard within `seconds`.
[[nodiscard]] double loudestTenth(pa_simple* record, double seconds);

} // namespace ostrel::testing
