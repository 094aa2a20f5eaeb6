// Watches what goes out while a live session runs: a silent microphone (at or below -55 dBFS for
// 10 s), a frozen picture (no frame for 3 s), an unchanged live-screen picture (same 64-pixel
// fingerprint for 10 s) and a stream without microphone. One lock guards everything; any thread,
// except followMicrophone, which runs on the main thread like the models it reads. The clock gives
// seconds of system uptime.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>

namespace ostrel {

class MainExecutor;

struct ProgramHealth {
    bool silent = false;
    bool frozen = false;
    bool pictureUnchanged = false;
    bool noMicrophone = false;
    bool operator==(const ProgramHealth&) const = default;
};

// Whether a microphone is selected, as a main-thread model shows it: `selected` reads the choice,
// `onNextChange` has the model call its argument once, on the main thread, at the next change of
// what `selected` reads.
struct MicrophoneChoice {
    std::function<bool()> selected;
    std::function<void(std::function<void()>)> onNextChange;
};

class CameraMicFeed;

// The choice as a window's device feed has it: selected while the feed names a microphone, each
// change of the feed told on its way. The feed is held weakly; once it is gone nothing is selected
// and nothing more is told. Main thread.
[[nodiscard]] MicrophoneChoice microphoneChoice(const std::weak_ptr<CameraMicFeed>& feed);

class ProgramWatch final : public std::enable_shared_from_this<ProgramWatch> {
public:
    using Now = std::function<double()>;
    explicit ProgramWatch(Now now = {});

    void start(bool microphone);
    void stop();
    void setMicrophone(bool microphone);
    // Keeps the microphone flag in step with `choice` while the watch runs: applies the value read
    // now, and each change of the choice posts one task on `executor` (which must outlive the
    // following) that reads it again. The task holds the watch weakly, so the watch must be owned
    // by a shared_ptr; a stopped watch ends the following. Main thread.
    void followMicrophone(MicrophoneChoice choice, MainExecutor& executor);
    void frame(std::string_view bgra, bool liveScreen);
    void frame(std::uint64_t fingerprint, bool liveScreen);
    void audio(std::span<const float> samples, double sampleRate);
    void level(double dbFS);
    [[nodiscard]] ProgramHealth health() const;

    [[nodiscard]] static std::uint64_t fingerprint(std::string_view bgra);
    // Seconds since boot; never jumps with the wall clock.
    [[nodiscard]] static double uptime();

private:
    void levelLocked(double dbFS);

    const Now m_now;
    mutable std::mutex m_lock;
    std::optional<double> m_started;
    std::optional<double> m_lastFrame;
    std::optional<double> m_changedAt;
    std::optional<std::uint64_t> m_fingerprint;
    bool m_screen = false;
    bool m_microphone = false;
    std::optional<double> m_quietSince;
    std::optional<double> m_lastAudio;
    double m_energy = 0;
    std::int64_t m_samples = 0;
};

} // namespace ostrel
