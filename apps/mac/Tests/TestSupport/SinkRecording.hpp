// Listening to what the tests' PulseAudio null sink plays, as a person would hear it: a recording
// of its monitor, opened before anything plays, and the loudest tenth of a second it hears.
#pragma once

#include <memory>
#include <string>

struct pa_simple;

namespace ostrel {
class ChildProcess;
}

namespace ostrel::testing {

struct SinkRecordingCloser {
    void operator()(pa_simple* record) const;
};
using SinkRecording = std::unique_ptr<pa_simple, SinkRecordingCloser>;

// Whether a PrivateSink also stands for the machine's output: the system sound (the default
// output's monitor) and the default microphone are then its own, for a test that listens to those.
enum class SinkUse { besideTheDefault, asTheDefault };

// A null sink of the test's own on the tests' sound server, where this process's new streams and
// the children it starts play (PULSE_SINK) while it lives. A player of another test, or one left
// playing after it, may sound on the shared sink; a test that listens for its own level or tone
// hears only itself in this one. Beside the default, the server's default stays "ostrel_null";
// as the default, the server's default output and input are this sink and its monitor until it
// goes (streams that named the shared sink stay there). A reader of its monitor keeps it waking
// at a sound card's pace, as scripts/test-services keeps the shared one. Removed with the object.
class PrivateSink {
public:
    explicit PrivateSink(SinkUse use = SinkUse::besideTheDefault);
    ~PrivateSink();
    PrivateSink(const PrivateSink&) = delete;
    PrivateSink& operator=(const PrivateSink&) = delete;

    // False when the server would not load it; streams then play on the shared sink.
    [[nodiscard]] bool usable() const { return !m_module.empty(); }
    [[nodiscard]] const std::string& name() const { return m_name; }
    [[nodiscard]] std::string monitor() const { return m_name + ".monitor"; }

private:
    std::string m_name;
    std::string m_module;
    SinkUse m_use;
    std::unique_ptr<ChildProcess> m_reader;
};

// Removes the PrivateSink of `process`, a test process killed before it could remove its own, and
// gives the server its shared default output and input again.
void removeSinkLeftBy(int process);

// The sink this process's streams play on: a living PrivateSink's, else "ostrel_null".
[[nodiscard]] std::string ownSink();

// A reader of `sink`'s monitor at a short latency, until the returned process goes: a null sink
// nobody reads so sleeps in two-second periods, and a capture of its monitor would hear nothing for
// the first of them.
[[nodiscard]] std::unique_ptr<ChildProcess> keepAwake(const std::string& sink);

// Mono 48 kHz floats of the monitor of this process's sink (ownSink()); null when the server refuses.
[[nodiscard]] SinkRecording recordTheNullSink();

// The root-mean-square level of the loudest tenth of a second heard within `seconds`.
[[nodiscard]] double loudestTenth(pa_simple* record, double seconds);

} // namespace ostrel::testing
