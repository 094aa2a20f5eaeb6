// One live broadcast to several destinations at once: one program encoder (raw BGRA in, the
// microphone from a named pipe, one FLV stream out), the FLV relay, one forwarder per enabled
// destination, the program watch and the one-second live-health.json timer. One destination's
// failure never touches the encoder or the others; an encoder relaunch makes every forwarder
// rejoin at the next key frame.
//
// Create with std::make_shared. Lock order: health-file lock, session, relay, forwarder, then
// encoder, audio source or watch. append() and appendMicrophone() never take the session lock.
#pragma once

#include "Composite/LiveFrameSink.hpp"
#include "Live/DestinationForwarder.hpp"
#include "Live/FLVRelay.hpp"
#include "Live/LiveAudioFeed.hpp"
#include "Live/LiveHealthSnapshot.hpp"
#include "Live/LiveWatchdog.hpp"
#include "Live/ProgramWatch.hpp"
#include "Live/Publisher.hpp"
#include "Live/PublishSession.hpp"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace ostrel {

class SimulcastSession final : public LiveFrameSink, public LiveMicrophoneSink,
                               public std::enable_shared_from_this<SimulcastSession> {
public:
    using EncoderLaunch = std::function<std::shared_ptr<PublishPipe>(const std::string&, const std::vector<std::string>&,
        std::function<void(std::string_view)>)>;

    struct Options {
        std::optional<std::vector<DestinationTarget>> targets;
        std::optional<std::set<std::string>> enabledIDs;
        int width = 1280;
        int height = 720;
        double readyDelay = 0.5;
        // How long a live destination may take nothing before its stall is logged.
        double stallAfter = DestinationForwarder::stallSeconds;
        std::size_t queueLimit = 0x800000;
        LiveWatchdogSettings settings;
        bool microphoneSelected = true;
        std::shared_ptr<ProgramWatch> programWatch;
        std::shared_ptr<LiveHealthFile> healthFile;
        // The encoder's and the forwarders' clock; none is the real one.
        const Clock* clock = nullptr;
        DestinationForwarder::Sleep sleep;
        EncoderLaunch encoderLaunch;
        DestinationForwarder::Launch forwarderLaunch;
    };

    static constexpr const char* whipRefusal
        = "Turn this WHIP destination on before you go live. The running encode is not WHIP compatible.";

    SimulcastSession(SimulcastPlan plan, Options options);
    ~SimulcastSession() override;

    void start() override;
    void stop() override { stop(std::nullopt); }
    // Ends terminal with the health it has now.
    bool append(std::string_view bgra, int width, int height) override;
    bool appendCaptured(std::string_view bgra, int width, int height, std::optional<double> capturedAt) override;
    bool isRunning() const override;
    bool ready() const override;
    std::string label() const override;
    std::string message() const override;
    std::string failure() const override;
    std::int64_t frames() const override;
    void appendMicrophone(const MicAudioBuffer& buffer) override;
    void watchProgramFrame(std::string_view bgra, bool liveScreen) override;
    void watchProgramAudio(std::span<const float> samples, double sampleRate) override;
    void stopAfterFailure() override;

    void stop(const std::optional<LiveHealthSnapshot>& terminal);
    bool retry(const std::string& id);
    std::string setEnabled(const std::string& id, bool on);
    std::string updateTarget(const DestinationTarget& target);
    [[nodiscard]] std::string refusal(const DestinationTarget& target) const;

    [[nodiscard]] std::map<std::string, DestinationHealth> health() const;
    [[nodiscard]] std::map<std::string, DestinationStats> stats() const;
    [[nodiscard]] LiveHealthSnapshot snapshot() const;
    [[nodiscard]] std::vector<DestinationTarget> targets() const;
    [[nodiscard]] std::set<std::string> enabledIDs() const;
    [[nodiscard]] std::string snapshotFailure() const;
    [[nodiscard]] const std::shared_ptr<ProgramWatch>& programWatch() const { return m_programWatch; }
    [[nodiscard]] ProgramHealth programHealth() const { return m_programWatch->health(); }
    [[nodiscard]] std::int64_t missedFrames() const { return m_encoder->missedFrames(); }
    [[nodiscard]] std::uint32_t liveBitrateBps() const { return m_encoder->liveBitrateBps(); }
    [[nodiscard]] int encoderRelaunchCount() const;
    [[nodiscard]] std::string lastEncoderFailure() const;
    [[nodiscard]] std::int64_t droppedTags(const std::string& id) const;

private:
    std::shared_ptr<PublishPipe> launchEncoder(const std::string& program, const std::vector<std::string>& arguments);
    void add(const DestinationTarget& target);
    [[nodiscard]] std::string refusalLocked(const DestinationTarget& target) const;
    [[nodiscard]] std::map<std::string, DestinationHealth> healthLocked() const;
    [[nodiscard]] bool encoderEnded() const;
    void healthTick();

    mutable std::mutex m_lock;
    FLVRelay m_relay;
    const SimulcastPlan m_plan;
    std::shared_ptr<PublishSession> m_encoder;
    LiveAudioSource m_audioSource;
    mutable std::mutex m_diagnosticsLock;
    int m_launches = 0;
    std::string m_diagnosticsFailure;
    const DestinationForwarder::Launch m_forwarderLaunch;
    const EncoderLaunch m_encoderLaunch;
    const double m_readyDelay;
    const double m_stallAfter;
    const std::size_t m_queueLimit;
    const DestinationForwarder::Sleep m_sleep;
    const Clock& m_clock;
    std::map<std::string, std::shared_ptr<DestinationForwarder>> m_forwarders;
    std::set<std::string> m_enabled;
    std::map<std::string, std::string> m_refused;
    bool m_running = false;
    std::vector<DestinationTarget> m_targets;
    const std::shared_ptr<ProgramWatch> m_programWatch;
    const int m_maxRetries;
    const bool m_microphoneSelected;
    std::mutex m_mirrorLock;
    const std::shared_ptr<LiveHealthFile> m_healthFile;
    std::jthread m_healthTimer;
    std::optional<LiveHealthSnapshot> m_terminalSnapshot;
    std::string m_snapshotFailure;
    const int m_width;
    const int m_height;
};

} // namespace ostrel
