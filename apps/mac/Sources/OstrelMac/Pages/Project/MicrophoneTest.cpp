/*
 * Builds the player on the first call and hands the same shared pointer to later ones.
 */
#include "Pages/Project/MicrophoneTest.hpp"

#include "Audio/MicMonitorPlayer.hpp"
#include "Platform/AudioPlayback/PulseAudioPlayers.hpp"
#include "QtMainExecutor.hpp"

namespace ostrel {

std::shared_ptr<MicMonitorPlayer> MicrophoneTest::shared()
{
    // Constructed before the test, hence destroyed after it.
    static PulseAudioPlayers players;
    static const std::shared_ptr<MicMonitorPlayer> test = MicMonitorPlayer::make(QtMainExecutor::shared(), players);
    return test;
}

} // namespace ostrel
