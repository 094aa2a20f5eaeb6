// Playback for tests: remembers what was opened and played, refuses on request, and lets the test
// end a playback as the sound output would.
#pragma once

#include "Platform/AudioPlayback/AudioPlayback.hpp"

#include <mutex>
#include <vector>

namespace ostrel {

class FakeAudioPlayers final : public AudioPlayers {
public:
    std::unique_ptr<AudioPlayback> open(const std::filesystem::path& file, AudioPlaybackEvents events) override;

    bool refuseOpen = false; // open() throws MediaReadError
    bool refusePlay = false; // play() gives false

    [[nodiscard]] std::vector<std::filesystem::path> opened() const;
    [[nodiscard]] int playing() const; // playbacks started and not stopped
    // The events of the latest playback, as the sound output would send them.
    void finishLatest(bool successfully);
    void failLatestDecoding();

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};

struct FakeAudioPlayers::Shared {
    mutable std::mutex lock;
    std::vector<std::filesystem::path> opened;
    AudioPlaybackEvents latest;
    int playing = 0;
};

} // namespace ostrel
