// Collects the microphone exactly as the program receives it (filtered blocks, from the compositor)
// for the microphone test: at most five seconds at 48 kHz, then written to a temporary CAF file.
//
// finish() throws PublishError "No microphone audio arrived. Choose a microphone and try again."
// when nothing was collected, and MediaWriteError when the file cannot be written (no file is
// left then). Safe from any thread: collect() runs on the microphone capture queue, the rest on the
// main thread.
#pragma once

#include <filesystem>
#include <mutex>
#include <vector>

namespace ostrel {

class MicrophoneMonitor {
public:
    static constexpr std::size_t sampleLimit = 240000; // 5 s at 48 kHz

    // The test file goes into `folder` (the system's temporary folder by default).
    explicit MicrophoneMonitor(std::filesystem::path folder = std::filesystem::temp_directory_path());

    void begin();
    void cancel();
    // Resampled to 48 kHz and kept while recording, up to the limit; the rest is dropped.
    void collect(const std::vector<float>& samples, double sampleRate);
    // Stops recording and writes "ostrel-hear-mic-<UUID>.caf": 48 kHz mono 32-bit floats.
    [[nodiscard]] std::filesystem::path finish();

    [[nodiscard]] bool isRecording() const;
    [[nodiscard]] std::size_t collected() const;

private:
    std::filesystem::path m_folder;
    mutable std::mutex m_lock;
    bool m_recording = false;
    std::vector<float> m_samples;
};

} // namespace ostrel
