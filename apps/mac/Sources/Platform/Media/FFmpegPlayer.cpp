/*
 * Plays one movie or a composition of segments: latestFrame fetches pictures on demand, a sound
 * thread mixes 20 ms blocks, and the count of sound frames heard is the clock for both. Opening an
 * item starts a loader thread that builds a decoder per segment; only a loaded item can be decoded
 * or heard. Play, pause, rate changes and seeks set the position and raise the generation, so that
 * older work gives up, then restart the decoders. One mutex guards the state the threads share,
 * its condition variable wakes the waiting ones, and results reach the caller through the main
 * executor.
 */
#include "Platform/Media/FFmpegPlayer.hpp"

#include "Platform/AudioPlayback/AudioOutput.hpp"
#include "Platform/Media/PlayerDecoder.hpp"
#include "Platform/Media/PlayerTempo.hpp"
#include "Support/MainExecutor.hpp"
#include "Support/MainTimer.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace ostrel {

using detail::PlayerDecoder;

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr int rate48k = PlayerDecoder::sampleRate;
constexpr int stereo = PlayerDecoder::channels;
constexpr std::size_t blockFrames = 960; // 20 ms of sound per mixing step
constexpr double lookahead = 1.0;        // seconds before a segment starts that its decoder starts
constexpr auto observerPeriod = std::chrono::nanoseconds(1'000'000'000 / 30);

// One segment of the item, with the decoder that plays it.
struct Slot {
    MediaSegment segment;
    int layer = 0;
    double gain = 1;
    MediaTransform transform;
    bool video = true;
    bool audio = true;
    std::shared_ptr<PlayerDecoder> decoder;
    std::size_t track = 0; // index in the composition's tracks
    double programStart = 0;
    // Stays infinite for a lone movie, so a seek to its exact end still starts the decoder and
    // waits for its picture.
    double programEnd = std::numeric_limits<double>::infinity();
    double sourceStart = 0;
    std::uint64_t startedFor = 0; // the generation its decoder was last started for

    // The start belongs to the segment and the end does not: with segments from 0 to 5 and from 5
    // to 9, time 5 is covered by the second alone.
    [[nodiscard]] bool covers(double t) const { return programStart <= t && t < programEnd; }
    // Maps program time into the source: a segment placed at 5 s that begins 2 s into its source
    // gives 4.5 for t = 7.5. Times before the placement give the segment's first moment.
    [[nodiscard]] double sourceTime(double t) const { return sourceStart + std::max(t - programStart, 0.0); }
};

// The loader fills this in and sets `loaded` under the engine's lock; from then on the slots
// change only in `startedFor`, which stays under the lock. That is why the sound thread and
// latestFrame may walk the slots unlocked, as long as they hold the shared pointer and saw
// `loaded` first.
struct Item {
    MediaPlayer::ItemId id = 0;
    bool single = false;
    std::optional<std::filesystem::path> movie;
    MediaComposition composition;
    std::vector<Slot> slots;
    bool loaded = false;
    double duration = notANumber;
    MediaSize size;
};

// A seek stays pending until the decoders covering its position are ready for this generation. The
// completion may be empty.
struct PendingSeek {
    std::uint64_t generation = 0;
    MediaPlayer::SeekCompletion completion;
};

// Holds the rate to a quarter up to four times normal speed: 8 becomes 4, and 0.1 or a negative
// rate becomes 0.25. setRate turns zero and non-finite values into a pause before they get here.
double clampedRate(float rate)
{
    return std::clamp(static_cast<double>(rate), 0.25, 4.0);
}

} // namespace

struct FFmpegPlayer::Engine : std::enable_shared_from_this<FFmpegPlayer::Engine> {
    AudioOutputs& outputs;
    MainExecutor& main;
    MainTimer& timer;
    Options options;

    // Guards the mutable state below. A method whose name ends in "Locked" expects its caller to
    // hold this mutex, which is not recursive, so such a method must not call one that locks for
    // itself, such as currentItem or startTicking.
    mutable std::mutex lock;
    std::condition_variable changed;
    bool quit = false;
    ItemId nextId = 0;
    std::shared_ptr<Item> item;
    // Raised whenever the running session becomes stale. Decoder requests and the sound thread
    // carry the value they began with and stop once it differs, so nobody has to wait for them
    // under the lock.
    std::uint64_t generation = 0;
    bool playing = false;
    double chosenRate = 1;
    float volume = 1;
    bool muted = false;
    // The item's time while no session runs or a seek is pending; during a session the time comes
    // from the clock instead, and this field keeps an older value.
    double position = 0;
    std::optional<PendingSeek> seeking;
    bool sessionRunning = false;
    double sessionStart = 0;
    double sessionRate = 1;
    std::uint64_t sessionGeneration = 0;
    // Assigned only by the sound thread, and under the lock. That thread may therefore read the
    // pointer unlocked, while the others need the lock.
    std::unique_ptr<AudioOutputStream> output;
    bool outputTried = false;
    std::chrono::steady_clock::time_point silentClockStart;
    std::uint64_t silentPaced = 0; // frames the sound thread has paced without a sound output
    Events events;
    Compositor compositor;
    std::map<ObserverId, std::function<void(ItemId, double)>> observers;
    ObserverId nextObserver = 0;
    // True while one chain of timer calls is alive; it keeps a second chain from starting beside
    // it.
    bool ticking = false;
    // The decoder pictures `composed` was drawn from. Holding them keeps their addresses from
    // being reused, so comparing pointers in latestFrame really compares pictures.
    std::vector<std::shared_ptr<const PlayerFrame>> composedFrom;
    std::shared_ptr<const PlayerFrame> composed;

    std::thread sound;
    // Each loader thread with a flag it sets as its last act, so that open can join the finished
    // ones without waiting for one still opening its sources.
    std::vector<std::pair<std::thread, std::shared_ptr<std::atomic<bool>>>> loaders;

    Engine(AudioOutputs& outputs, MainExecutor& main, MainTimer& timer, Options options)
        : outputs(outputs), main(main), timer(timer), options(options)
    {
    }

    // Kept out of the constructor because weak_from_this yields nothing until a shared_ptr owns
    // the engine. The thread may hold a bare `this`, since shutdown joins it.
    void begin() { sound = std::thread([this] { runSound(); }); }
    void shutdown();

    // Posts `work` to the main thread for item `id`, dropped once the item or the player is gone.
    template<typename Work>
    void postFor(ItemId id, Work work)
    {
        // Callers may hold the lock, and currentItem takes it, so this relies on post queueing the
        // work rather than running it in place. The work itself runs with the lock released and
        // may call back into the player.
        main.post([weak = weak_from_this(), id, work = std::move(work)]() mutable {
            const auto engine = weak.lock();
            if (!engine || engine->currentItem() != id)
                return;
            work(*engine);
        });
    }

    [[nodiscard]] ItemId currentItem() const
    {
        std::lock_guard held(lock);
        // Ids count up from 1, so 0 always means that there is no item.
        return item ? item->id : 0;
    }

    ItemId open(MediaComposition composition, bool single, std::optional<std::filesystem::path> movie);
    void load(std::shared_ptr<Item> loading, std::optional<std::filesystem::path> movie);
    void decoderReady();
    [[nodiscard]] std::shared_ptr<Item> retireLocked();
    void repositionLocked();
    void finishSeekIfReadyLocked();
    [[nodiscard]] bool readyLocked(double at, std::uint64_t forGeneration) const;
    [[nodiscard]] double currentTimeLocked() const;
    [[nodiscard]] double heardSeconds() const;
    void stopSessionLocked();
    // Starts the observers' clock unless it runs; it runs while there are observers and an item
    // that is not at rest.
    void startTicking();
    void tick();
    // Loaded, paused and no seek under way: what the observers see changes only by a call, or by
    // a picture a decoder finishes, and each of those wakes the clock again.
    [[nodiscard]] bool atRestLocked() const;
    // Any thread: the item may have moved, so the clock starts on the main thread unless it runs.
    void wakeLocked();

    void runSound() noexcept;
    bool playSession(std::shared_ptr<Item> playing, std::uint64_t forGeneration, double start, double rate);
    bool mix(Item& playing, std::uint64_t forGeneration, std::int64_t fromFrame, std::vector<float>& block);
    bool writeOut(const std::vector<float>& samples, std::uint64_t forGeneration);
};

// Raises `quit` and interrupts the output first, so that the sound thread leaves its waits, then
// joins the threads with the lock released, because they need it to finish. The item goes last,
// also outside the lock, since its decoders' threads may be calling decoderReady.
void FFmpegPlayer::Engine::shutdown()
{
    std::vector<std::pair<std::thread, std::shared_ptr<std::atomic<bool>>>> joining;
    {
        std::lock_guard held(lock);
        quit = true;
        if (output)
            output->interrupt();
        joining = std::move(loaders);
    }
    changed.notify_all();
    if (sound.joinable())
        sound.join();
    for (auto& [thread, done] : joining) {
        if (thread.joinable())
            thread.join();
    }
    std::shared_ptr<Item> retired;
    {
        std::lock_guard held(lock);
        retired = std::exchange(item, nullptr);
    }
}

// The retired item goes back to the caller, to be let go once the lock is released: its decoders'
// threads call back into the engine, so they must never be joined under its lock.
std::shared_ptr<Item> FFmpegPlayer::Engine::retireLocked()
{
    seeking.reset();
    stopSessionLocked();
    playing = false;
    position = 0;
    composed.reset();
    composedFrom.clear();
    return std::exchange(item, nullptr);
}

// A new generation: the running session, and every decoder request of the old one, is stale. A
// pending seek moves on with it, since its decoders are started again for the new generation.
void FFmpegPlayer::Engine::stopSessionLocked()
{
    // Callers that keep the current time must read it before this call: with the session gone,
    // currentTimeLocked falls back to `position`.
    ++generation;
    if (seeking)
        seeking->generation = generation;
    sessionRunning = false;
    if (output)
        output->interrupt();
    changed.notify_all();
}

// Swaps the new item in at once and returns its id while a loader thread still opens the sources.
// Until that ends, play and seek only record what is wanted, and load acts on it. `retired` is
// declared outside the locked block so that the old decoders close after the lock is released.
FFmpegPlayer::ItemId FFmpegPlayer::Engine::open(MediaComposition composition, bool single, std::optional<std::filesystem::path> movie)
{
    auto loading = std::make_shared<Item>();
    loading->single = single;
    loading->movie = movie;
    loading->composition = std::move(composition);
    std::vector<std::pair<std::thread, std::shared_ptr<std::atomic<bool>>>> finished;
    std::shared_ptr<Item> retired;
    {
        std::lock_guard held(lock);
        retired = retireLocked();
        loading->id = ++nextId;
        item = loading;
        for (auto entry = loaders.begin(); entry != loaders.end();) {
            if (entry->second->load()) {
                finished.push_back(std::move(*entry));
                entry = loaders.erase(entry);
            } else {
                ++entry;
            }
        }
        auto done = std::make_shared<std::atomic<bool>>(false);
        loaders.emplace_back(std::thread([this, loading, movie, done] {
            load(loading, movie);
            *done = true;
        }),
            done);
    }
    for (auto& [thread, done] : finished)
        thread.join();
    startTicking();
    return loading->id;
}

// Opens the decoders without the lock, so the player stays responsive meanwhile, and takes it only
// to publish the result. A problem text is reported for a lone movie; for a composition it stays
// empty.
void FFmpegPlayer::Engine::load(std::shared_ptr<Item> loading, std::optional<std::filesystem::path> movie)
{
    std::vector<Slot> slots;
    std::string problem;
    // Takes the engine's lock through decoderReady, so a decoder must not call it from inside
    // start, idle or isReady, which run here under that lock. The weak pointer keeps a decoder
    // from owning the engine that owns it.
    const auto ready = [weak = weak_from_this()] {
        if (const auto engine = weak.lock())
            engine->decoderReady();
    };
    const auto decoderFor = [&](const std::filesystem::path& source) {
        return std::make_shared<PlayerDecoder>(source, options.pictureCacheBytes, ready);
    };
    double duration = 0;
    MediaSize size = loading->composition.renderSize;
    if (movie) {
        Slot slot;
        slot.decoder = decoderFor(*movie);
        const auto& facts = slot.decoder->facts();
        problem = facts.problem;
        duration = facts.duration;
        size = facts.shownSize;
        slot.segment = {*movie, {MediaTime::zero(), MediaTime::fromSeconds(duration, 600)}, MediaTime::zero()};
        slot.video = facts.hasVideo;
        slot.audio = facts.hasAudio;
        slots.push_back(std::move(slot));
    } else {
        const auto& tracks = loading->composition.tracks;
        for (std::size_t index = 0; index < tracks.size(); ++index) {
            const auto& track = tracks[index];
            for (const auto& segment : track.segments) {
                Slot slot{segment, track.layer, track.gain, track.transform, track.video, track.audio, decoderFor(segment.source), index};
                slot.programStart = segment.programStart.seconds();
                slot.programEnd = segment.programEnd().seconds();
                slot.sourceStart = segment.range.start.seconds();
                // The track must want the picture or sound and the source must have it. A slot
                // left with neither is not waited for by readyLocked and adds nothing to the mix
                // or the picture.
                slot.video = slot.video && slot.decoder->facts().hasVideo;
                slot.audio = slot.audio && slot.decoder->facts().hasAudio;
                slots.push_back(std::move(slot));
            }
        }
        duration = loading->composition.duration().seconds();
    }
    std::unique_lock held(lock);
    // The item may have been replaced or removed while its sources were opening. Going on would
    // start decoders for the wrong item and move the position of the new one.
    if (quit || item != loading) {
        held.unlock();
        return; // the decoders close here, on this thread
    }
    loading->slots = std::move(slots);
    loading->loaded = true;
    loading->duration = std::isfinite(duration) ? duration : 0;
    loading->size = size;
    for (auto& slot : loading->slots) {
        if (loading->single)
            slot.programEnd = std::numeric_limits<double>::infinity();
    }
    // A seek made before loading could not know the duration, so its target is limited here: 90
    // asked of a 60 second movie becomes 60.
    position = std::min(position, loading->duration);
    // Has to follow `loaded = true`, since it does nothing for an item not yet loaded. Its
    // notification also wakes the sound thread if play was called during loading.
    repositionLocked();
    wakeLocked();
    const auto id = loading->id;
    postFor(id, [problem](Engine& engine) {
        const auto loaded = engine.events.loaded;
        if (loaded)
            loaded(engine.currentItem(), problem);
    });
}

// Starts the decoders of every segment shown or heard at the position (and those about to be, when
// playing) for a new generation; the seek or the sound thread waits for them.
void FFmpegPlayer::Engine::repositionLocked()
{
    if (!item || !item->loaded)
        return;
    for (auto& slot : item->slots) {
        const bool now = slot.covers(position);
        // With the position at 4.5, a segment starting at 5.2 is started now at its first source
        // moment, while one starting at 6 is left idle; playSession starts that one when the
        // mixing comes within the lookahead.
        const bool soon = playing && slot.programStart > position && slot.programStart - position <= lookahead;
        if (!now && !soon) {
            slot.decoder->idle();
            continue;
        }
        slot.decoder->start(now ? slot.sourceTime(position) : slot.sourceStart, generation, playing);
        slot.startedFor = generation;
    }
    // Checked here as well as in decoderReady: a seek into a gap between segments has no decoder
    // to wait for, so no callback would ever complete it.
    finishSeekIfReadyLocked();
    changed.notify_all();
}

// True when each segment covering `at` that has a picture or sound to give is ready for this
// generation. A gap is ready at once; an item still loading is not.
bool FFmpegPlayer::Engine::readyLocked(double at, std::uint64_t forGeneration) const
{
    if (!item || !item->loaded)
        return false;
    for (const auto& slot : item->slots) {
        if (slot.covers(at) && (slot.video || slot.audio) && !slot.decoder->isReady(forGeneration))
            return false;
    }
    return true;
}

void FFmpegPlayer::Engine::finishSeekIfReadyLocked()
{
    if (!seeking || !readyLocked(position, seeking->generation))
        return;
    auto completion = std::move(seeking->completion);
    seeking.reset();
    if (completion)
        postFor(item->id, [completion = std::move(completion)](Engine& engine) { completion(engine.currentItem(), true); });
    // playSession also waits for `seeking` to clear before it starts the sound.
    changed.notify_all();
}

void FFmpegPlayer::Engine::decoderReady()
{
    std::lock_guard held(lock);
    finishSeekIfReadyLocked();
    // A paused item's picture, or a seek's, is shown at the observers' next tick.
    wakeLocked();
    changed.notify_all();
}

// Seconds of sound output heard in this session, not program seconds: at double speed one of them
// is two seconds of the item. Without an output, the time since the session began stands in.
double FFmpegPlayer::Engine::heardSeconds() const
{
    if (output)
        return static_cast<double>(output->heardFrames()) / rate48k;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - silentClockStart).count();
}

double FFmpegPlayer::Engine::currentTimeLocked() const
{
    if (!item)
        return notANumber;
    if (seeking || !sessionRunning)
        return position;
    // A session begun at 10 s at rate 2 that has had 72000 frames heard, or 1.5 s, is at 13 s. The
    // count has to begin anew with each session for this to hold. The result is capped at the
    // duration.
    const double at = sessionStart + heardSeconds() * sessionRate;
    return std::isfinite(item->duration) ? std::min(at, item->duration) : at;
}

void FFmpegPlayer::Engine::startTicking()
{
    {
        std::lock_guard held(lock);
        if (ticking || observers.empty() || !item)
            return;
        ticking = true;
    }
    timer.after(observerPeriod, [weak = weak_from_this()] {
        if (const auto engine = weak.lock())
            engine->tick();
    });
}

// The tick that finds the item at rest still calls the observers, so they see where it came to
// rest, and then lets the clock stop: a paused take open in a window costs no wake-ups.
void FFmpegPlayer::Engine::tick()
{
    std::vector<std::function<void(ItemId, double)>> calls;
    ItemId id = 0;
    double at = notANumber;
    bool resting = false;
    {
        std::lock_guard held(lock);
        if (observers.empty() || !item) {
            ticking = false;
            return;
        }
        // Copied so that the observers run unlocked and may call the player, even to add or remove
        // observers. One removed by another during this tick still gets this call.
        for (const auto& [key, observer] : observers)
            calls.push_back(observer);
        id = item->id;
        at = currentTimeLocked();
        resting = atRestLocked();
        // Cleared before the observers run, so one that calls play or seek finds the clock stopped
        // and wakes it again.
        ticking = !resting;
    }
    if (!resting) {
        timer.after(observerPeriod, [weak = weak_from_this()] {
            if (const auto engine = weak.lock())
                engine->tick();
        });
    }
    for (const auto& call : calls)
        call(id, at);
}

bool FFmpegPlayer::Engine::atRestLocked() const
{
    return item && item->loaded && !playing && !seeking;
}

void FFmpegPlayer::Engine::wakeLocked()
{
    if (ticking || observers.empty() || !item)
        return;
    // Posted rather than called, since startTicking takes the lock held here and the timer belongs
    // to the main thread. Several posts do no harm: startTicking looks at `ticking` again.
    main.post([weak = weak_from_this()] {
        if (const auto engine = weak.lock())
            engine->startTicking();
    });
}

// Hands sound to the output, or waits as long as it would roughly take to play. False ends the
// session. An empty piece counts as written.
bool FFmpegPlayer::Engine::writeOut(const std::vector<float>& samples, std::uint64_t forGeneration)
{
    if (samples.empty())
        return true;
    if (output)
        return output->write(samples.data(), samples.size() / stereo);
    // No sound server: pace by the monotonic clock, so the time still moves.
    std::unique_lock held(lock);
    silentPaced += samples.size() / stereo;
    // Lets the thread run 0.1 s ahead of the clock: at normal speed the first five blocks, 4800
    // frames, are due at once, and the sixth, at 5760 frames, is due 20 ms after the start. A new
    // generation or quitting ends the wait early.
    const auto due = silentClockStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(static_cast<double>(silentPaced) / rate48k - 0.1));
    changed.wait_until(held, due, [&] { return quit || generation != forGeneration; });
    return !quit && generation == forGeneration;
}

// Fills one block with the sum of the segments heard in it, starting at program frame `fromFrame`.
// Gaps and muted sound come out as silence that is still written, so the clock moves through them.
// False means the session is stale and the block must not be used.
bool FFmpegPlayer::Engine::mix(Item& playing, std::uint64_t forGeneration, std::int64_t fromFrame, std::vector<float>& block)
{
    std::fill(block.begin(), block.end(), 0.0f);
    float level = 1;
    {
        std::lock_guard held(lock);
        // Read once per block, so a change of volume applies from the next block mixed.
        level = muted ? 0.0f : volume;
    }
    std::vector<float> piece;
    for (auto& slot : playing.slots) {
        if (!slot.audio || !(slot.gain > 0))
            continue;
        const auto slotFrom = static_cast<std::int64_t>(std::llround(slot.programStart * rate48k));
        const auto slotTo = std::isfinite(slot.programEnd) ? static_cast<std::int64_t>(std::llround(slot.programEnd * rate48k))
                                                           : std::numeric_limits<std::int64_t>::max();
        // The part of the block this segment fills. For a block at frame 48000 and a segment
        // starting at 1.01 s, frame 48480, that is 48480 to 48960: 480 frames, added 960 floats
        // into the stereo block.
        const auto from = std::max(fromFrame, slotFrom);
        const auto to = std::min<std::int64_t>(fromFrame + static_cast<std::int64_t>(blockFrames), slotTo);
        if (from >= to)
            continue;
        const auto count = static_cast<std::size_t>(to - from);
        piece.assign(count * stereo, 0.0f);
        std::size_t got = 0;
        while (got < count) {
            {
                std::lock_guard held(lock);
                if (quit || generation != forGeneration)
                    return false;
            }
            // Asked for in short waits so that a pause, a seek or quitting is noticed between
            // them, even when the decoder has nothing to give. When the source's sound ends early,
            // the rest of `piece` stays silent.
            got += slot.decoder->readAudio(forGeneration, piece.data() + got * stereo, count - got, std::chrono::milliseconds(50));
            if (slot.decoder->audioEnded(forGeneration))
                break;
        }
        const auto offset = static_cast<std::size_t>(from - fromFrame) * stereo;
        const auto gain = static_cast<float>(slot.gain) * level;
        for (std::size_t index = 0; index < count * stereo; ++index)
            block[offset + index] += piece[index] * gain;
    }
    return true;
}

// Plays from `start` to the item's end on the sound thread. It returns false as soon as the
// generation moves on, and leaves position and state to whoever moved it. True means that the end
// was heard and reported.
bool FFmpegPlayer::Engine::playSession(std::shared_ptr<Item> playingItem, std::uint64_t forGeneration, double start, double rate)
{
    {
        std::unique_lock held(lock);
        changed.wait(held, [&] { return quit || generation != forGeneration || (!seeking && readyLocked(start, forGeneration)); });
        if (quit || generation != forGeneration)
            return false;
        // Tried once in the player's life, when the first session is ready. If it gives nothing,
        // later sessions run on the silent clock too.
        if (!outputTried) {
            outputTried = true;
            output = outputs.open(rate48k, stereo, "Playback");
        }
    }
    if (output)
        output->flush();
    detail::PlayerTempo tempo(rate);
    {
        // The lock was released for the flush, so the generation is checked again before the
        // session is published.
        std::lock_guard held(lock);
        if (quit || generation != forGeneration)
            return false;
        silentClockStart = std::chrono::steady_clock::now();
        silentPaced = 0;
        sessionStart = start;
        sessionRate = rate;
        sessionGeneration = forGeneration;
        // From here on currentTimeLocked follows the clock and status changes from waiting to
        // playing, so the fields above must be set first.
        sessionRunning = true;
    }
    const double end = playingItem->duration;
    auto frame = static_cast<std::int64_t>(std::llround(start * rate48k));
    const auto endFrame = static_cast<std::int64_t>(std::llround(end * rate48k));
    std::vector<float> block(blockFrames * stereo);
    while (frame < endFrame) {
        {
            std::lock_guard held(lock);
            if (quit || generation != forGeneration)
                return false;
            const double now = static_cast<double>(frame) / rate48k;
            for (auto& slot : playingItem->slots) {
                // `startedFor` keeps a decoder that repositionLocked or an earlier block has
                // already started from being started again.
                if (slot.startedFor != forGeneration && slot.programStart > now && slot.programStart - now <= lookahead) {
                    slot.decoder->start(slot.sourceStart, forGeneration, true);
                    slot.startedFor = forGeneration;
                }
            }
        }
        if (!mix(*playingItem, forGeneration, frame, block))
            return false;
        // The last block may be short: an item of 1.01 s has 48480 frames, which makes 50 full
        // blocks and one of 480. `frame` counts program frames, whatever number the tempo step
        // returns for them.
        const auto frames = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(blockFrames), endFrame - frame));
        if (!writeOut(tempo.process(block.data(), frames), forGeneration))
            return false;
        frame += static_cast<std::int64_t>(frames);
    }
    if (!writeOut(tempo.finish(), forGeneration))
        return false;
    // Let what was written be heard before the item counts as ended.
    for (;;) {
        std::unique_lock held(lock);
        if (quit || generation != forGeneration)
            return false;
        // Polled every 10 ms, because nothing signals `changed` when sound has been heard. The
        // millisecond of margin allows for times rounded to whole frames.
        if (currentTimeLocked() >= end - 1e-3)
            break;
        changed.wait_for(held, std::chrono::milliseconds(10));
    }
    std::lock_guard held(lock);
    if (generation != forGeneration)
        return false;
    playing = false;
    position = end;
    sessionRunning = false;
    // Makes the finished session's decoder requests stale. With `playing` already false, runSound
    // does not take the new generation for another session.
    ++generation;
    for (auto& slot : playingItem->slots)
        slot.decoder->idle();
    wakeLocked();
    postFor(playingItem->id, [](Engine& engine) {
        const auto ended = engine.events.ended;
        if (ended)
            ended(engine.currentItem());
    });
    return true;
}

void FFmpegPlayer::Engine::runSound() noexcept
{
    std::uint64_t handled = 0;
    for (;;) {
        std::shared_ptr<Item> playingItem;
        std::uint64_t forGeneration = 0;
        double start = 0;
        double rate = 1;
        {
            std::unique_lock held(lock);
            // `handled` is the generation last played: a session that has returned is not run
            // again until play, a seek or a new rate raises the generation. Changes made during a
            // session are picked up here as soon as it gives up.
            changed.wait(held, [&] { return quit || (playing && item && item->loaded && generation != handled); });
            if (quit)
                return;
            playingItem = item;
            forGeneration = generation;
            handled = generation;
            start = position;
            rate = chosenRate;
        }
        playSession(playingItem, forGeneration, start, rate);
    }
}

FFmpegPlayer::FFmpegPlayer(AudioOutputs& outputs, MainExecutor& main, MainTimer& timer, Options options)
    : m_engine(std::make_shared<Engine>(outputs, main, timer, options))
{
    m_engine->begin();
}

FFmpegPlayer::~FFmpegPlayer()
{
    m_engine->shutdown();
}

FFmpegPlayer::ItemId FFmpegPlayer::replace(const std::filesystem::path& movie)
{
    return m_engine->open({}, true, movie);
}

FFmpegPlayer::ItemId FFmpegPlayer::replace(const MediaComposition& composition)
{
    return m_engine->open(composition, false, std::nullopt);
}

void FFmpegPlayer::removeItem()
{
    // Declared before the guard so that it is destroyed after it: the decoders' threads are then
    // joined with the lock released.
    std::shared_ptr<Item> retired;
    std::lock_guard held(m_engine->lock);
    retired = m_engine->retireLocked();
}

FFmpegPlayer::ItemId FFmpegPlayer::item() const
{
    return m_engine->currentItem();
}

std::optional<std::filesystem::path> FFmpegPlayer::movie() const
{
    std::lock_guard held(m_engine->lock);
    return m_engine->item ? m_engine->item->movie : std::nullopt;
}

void FFmpegPlayer::play()
{
    auto& engine = *m_engine;
    std::lock_guard held(engine.lock);
    if (!engine.item || engine.playing)
        return;
    engine.position = engine.currentTimeLocked();
    engine.playing = true;
    engine.stopSessionLocked();
    engine.repositionLocked();
    engine.wakeLocked();
}

void FFmpegPlayer::pause()
{
    auto& engine = *m_engine;
    std::lock_guard held(engine.lock);
    if (!engine.playing)
        return;
    // Taken while the session still runs; after stopSessionLocked the time would jump back to
    // where the session began.
    engine.position = engine.currentTimeLocked();
    engine.playing = false;
    engine.stopSessionLocked();
    // The picture of the paused moment, exactly.
    engine.repositionLocked();
    engine.wakeLocked();
}

// Any usable rate also starts playback; zero or a non-finite one pauses. The rate already playing
// changes nothing, which spares a restart of the decoders. Without an item the rate is only
// remembered.
void FFmpegPlayer::setRate(float rate)
{
    if (rate == 0 || !std::isfinite(rate)) {
        pause();
        return;
    }
    auto& engine = *m_engine;
    std::lock_guard held(engine.lock);
    const double chosen = clampedRate(rate);
    if (engine.playing && chosen == engine.chosenRate)
        return;
    engine.position = engine.currentTimeLocked();
    engine.chosenRate = chosen;
    if (!engine.item)
        return;
    engine.playing = true;
    engine.stopSessionLocked();
    engine.repositionLocked();
    engine.wakeLocked();
}

float FFmpegPlayer::rate() const
{
    std::lock_guard held(m_engine->lock);
    return m_engine->playing ? static_cast<float>(m_engine->chosenRate) : 0.0f;
}

void FFmpegPlayer::setVolume(float volume)
{
    std::lock_guard held(m_engine->lock);
    // A non-finite volume becomes full volume; std::clamp alone would let NaN through into the
    // mix.
    m_engine->volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
}

float FFmpegPlayer::volume() const
{
    std::lock_guard held(m_engine->lock);
    return m_engine->volume;
}

void FFmpegPlayer::setMuted(bool muted)
{
    std::lock_guard held(m_engine->lock);
    m_engine->muted = muted;
}

bool FFmpegPlayer::isMuted() const
{
    std::lock_guard held(m_engine->lock);
    return m_engine->muted;
}

// Moves the position at once and completes later, when the pictures and sound there are ready. A
// seek still pending is completed with false. `playing` is left alone, so a playing item goes on
// from the target in a new session.
void FFmpegPlayer::seek(double seconds, SeekCompletion completion)
{
    auto& engine = *m_engine;
    std::lock_guard held(engine.lock);
    if (!engine.item) {
        return;
    }
    if (engine.seeking && engine.seeking->completion) {
        engine.postFor(engine.item->id, [superseded = std::move(engine.seeking->completion)](Engine& current) {
            superseded(current.currentItem(), false);
        });
    }
    engine.stopSessionLocked();
    double target = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
    if (engine.item->loaded && std::isfinite(engine.item->duration))
        target = std::min(target, engine.item->duration);
    engine.position = target;
    // Made after stopSessionLocked, to carry the new generation, and before repositionLocked,
    // which starts the decoders for it and may complete the seek at once.
    engine.seeking = PendingSeek{engine.generation, std::move(completion)};
    engine.repositionLocked();
    engine.wakeLocked();
}

double FFmpegPlayer::currentTime() const
{
    std::lock_guard held(m_engine->lock);
    return m_engine->currentTimeLocked();
}

double FFmpegPlayer::duration() const
{
    std::lock_guard held(m_engine->lock);
    const auto& current = m_engine->item;
    return current && current->loaded ? current->duration : notANumber;
}

MediaSize FFmpegPlayer::presentationSize() const
{
    std::lock_guard held(m_engine->lock);
    const auto& current = m_engine->item;
    return current && current->loaded ? current->size : MediaSize{};
}

FFmpegPlayer::Status FFmpegPlayer::status() const
{
    std::lock_guard held(m_engine->lock);
    const auto& engine = *m_engine;
    // An item told to play is waiting until playSession publishes its session, loading included; a
    // seek counts as waiting even when paused.
    if (engine.seeking || (engine.playing && !engine.sessionRunning))
        return engine.playing || engine.seeking ? Status::waiting : Status::paused;
    return engine.playing ? Status::playing : Status::paused;
}

FFmpegPlayer::ObserverId FFmpegPlayer::addPeriodicObserver(std::function<void(ItemId, double)> observer)
{
    ObserverId id = 0;
    {
        std::lock_guard held(m_engine->lock);
        id = ++m_engine->nextObserver;
        m_engine->observers.emplace(id, std::move(observer));
    }
    // Called after the guard's block, as it locks for itself. A paused item gets one tick from
    // this, so the new observer learns where it stands.
    m_engine->startTicking();
    return id;
}

void FFmpegPlayer::removeObserver(ObserverId id)
{
    std::lock_guard held(m_engine->lock);
    m_engine->observers.erase(id);
}

void FFmpegPlayer::setEvents(Events events)
{
    std::lock_guard held(m_engine->lock);
    m_engine->events = std::move(events);
}

void FFmpegPlayer::setCompositor(Compositor compositor)
{
    std::lock_guard held(m_engine->lock);
    m_engine->compositor = std::move(compositor);
    m_engine->composedFrom.clear();
    // A paused composition's picture is drawn anew.
    m_engine->wakeLocked();
}

// Takes a snapshot under the lock, then fetches and composes without it, so the sound thread is
// not held up by drawing. `current` keeps the slots and their decoders alive even if the item is
// replaced meanwhile. A lone movie's picture comes straight from its decoder, without the
// compositor.
std::shared_ptr<const PlayerFrame> FFmpegPlayer::latestFrame()
{
    auto& engine = *m_engine;
    std::shared_ptr<Item> current;
    double at = 0;
    Compositor compositor;
    {
        std::lock_guard held(engine.lock);
        current = engine.item;
        if (!current || !current->loaded)
            return nullptr;
        at = engine.currentTimeLocked();
        compositor = engine.compositor;
    }
    if (current->single)
        return current->slots.front().decoder->frameAt(at);
    struct Shown {
        const Slot* slot;
        std::shared_ptr<const PlayerFrame> frame;
    };
    std::vector<Shown> shown;
    for (const auto& slot : current->slots) {
        if (slot.video && slot.covers(at)) {
            if (auto frame = slot.decoder->frameAt(slot.sourceTime(at)))
                shown.push_back({&slot, std::move(frame)});
        }
    }
    // Segments on the same layer keep the order of their tracks, because the sort is stable and
    // the slots were built track by track.
    std::stable_sort(shown.begin(), shown.end(), [](const auto& lhs, const auto& rhs) { return lhs.slot->layer < rhs.slot->layer; });
    std::vector<std::shared_ptr<const PlayerFrame>> from;
    for (const auto& each : shown)
        from.push_back(each.frame);
    {
        std::lock_guard held(engine.lock);
        // A custom compositor draws more than the pictures (fades, texts, zooms that move while a
        // still source holds), so its frame is kept only for the same time.
        if (engine.composed && from == engine.composedFrom && (!compositor || engine.composed->seconds == at))
            return engine.composed;
    }
    auto out = std::make_shared<PlayerFrame>();
    out->width = static_cast<int>(std::lround(current->size.width));
    out->height = static_cast<int>(std::lround(current->size.height));
    out->bytesPerRow = static_cast<std::size_t>(std::max(out->width, 0)) * 4;
    // Starts as opaque black: all bytes zero, then every fourth one, the alpha, set to 255. A 1920
    // by 1080 picture has rows of 7680 bytes. Where no segment covers the time, this black is what
    // the compositing starts from.
    out->bgra.assign(out->bytesPerRow * static_cast<std::size_t>(std::max(out->height, 0)), 0);
    for (std::size_t pixel = 3; pixel < out->bgra.size(); pixel += 4)
        out->bgra[pixel] = 255;
    out->seconds = at;
    std::vector<PlayerLayer> layers;
    // The layers hold bare pointers; `shown` keeps the pictures alive until the compositing is
    // done.
    for (const auto& each : shown)
        layers.push_back({each.frame.get(), each.slot->transform, each.slot->layer, each.slot->track});
    if (compositor)
        compositor(at, layers, *out);
    else
        PlayerCompositing::composeLayers(layers, *out);
    std::lock_guard held(engine.lock);
    engine.composed = out;
    engine.composedFrom = std::move(from);
    return out;
}

} // namespace ostrel
