// Builds the player item of a composed edit off the main thread (building probes every source and
// reads the takes' side files) and hands the newest result back on the main thread; a build that a
// newer one has overtaken, or that finishes after the loader is gone, is dropped. install() puts a
// built item into a player: the composition, and for a layered edit the overlay compositor with
// its instructions (a plain edit keeps the player's own compositor).
//
// Main thread; the destructor waits for builds under way.
#pragma once

#include "Platform/Media/MediaPlayer.hpp"
#include "Playback/SequencePlayer.hpp"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace ostrel {

class SequenceLoader final : public QObject {
public:
    using Build = std::function<std::optional<SequenceItem>(const EditSequence&)>;
    using Done = std::function<void(int ticket, std::optional<SequenceItem> item)>;

    // `build` runs on the loader's threads; by default SequencePlayer::item on the files on disk.
    explicit SequenceLoader(QObject* parent = nullptr, Build build = {});
    ~SequenceLoader() override;

    // Builds `sequence` and calls `done` with `ticket` on the main thread, unless a newer load was
    // asked for meanwhile.
    void load(int ticket, EditSequence sequence, Done done);

    static MediaPlayer::ItemId install(MediaPlayer& player, const SequenceItem& item);

private:
    void run(int ticket, const EditSequence& sequence, Done done);

    Build m_build;
    std::mutex m_lock;
    int m_newest = 0;
    std::vector<std::pair<std::thread, std::shared_ptr<std::atomic<bool>>>> m_builds; // with their finished flags
};

} // namespace ostrel
