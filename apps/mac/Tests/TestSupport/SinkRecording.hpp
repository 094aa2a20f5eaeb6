// Listening to what the tests' PulseAudio null sink plays, as a person would hear it: a recording
// of its monitor, opened before anything plays, and the loudest tenth of a second it hears.
#pragma once

#include <memory>
#include <string>

struct pa_simple;

namespace ostrel::testing {

struct SinkRecordingCloser {
    void operator()(pa_simple* record) const;
};
using SinkRecording = std::unique_ptr<pa_simple, SinkRecordingCloser>;

// A null sink of the test's own on the tests' sound server, where this process's new streams play
// (PULSE_SINK) while it lives. Other tests run beside this one, and a player of theirs may sound
// on the shared sink; a test that listens for its own level hears only itself in this one. The
// server's default stays "ostrel_null". Removed with the object.
class PrivateSink {
public:
    PrivateSink();
    ~PrivateSink();
    PrivateSink(const PrivateSink&) = delete;
    PrivateSink& operator=(const PrivateSink&) = delete;

    // False when the server would not load it; streams then play on the shared sink.
    [[nodiscard]] bool usable() const { return !m_module.empty(); }

private:
    std::string m_module;
};

// Mono 48 kHz floats of the monitor of this process's sink (a PrivateSink's, else
// "ostrel_null"); null when the server refuses.
[[nodiscard]] SinkRecording recordTheNullSink();

// The root-mean-square level of the loudest tenth of a second heard within `seconds`.
[[nodiscard]] double loudestTenth(pa_simple* record, double seconds);

} // namespace ostrel::testing
