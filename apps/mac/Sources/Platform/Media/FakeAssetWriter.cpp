/*
 * Stands in for a real asset writer by keeping what it is given in memory and touching only small
 * marker files on disk. The factory makes a writer and a record for each accepted output; the
 * writer fills that record while the FakeAssetWriter hands out copies of it. Both sides share one
 * State, whose mutex covers the script, the records and the writers' own fields. Appends are
 * accepted only after an input is added, writing has started and a session time is set, and they
 * stop once the input is marked finished or finishWriting() is called.
 */
#include "Platform/Media/FakeAssetWriter.hpp"

#include "Platform/Media/BGRAPixelBuffer.hpp"
#include "Platform/Media/FinishWatch.hpp"
#include "Platform/Media/PixelBufferPool.hpp"

#include <fstream>

namespace ostrel {

namespace fs = std::filesystem;

std::vector<float> FakeAssetWriterRecord::allSamples() const
{
    // Joins the blocks in append order and ignores their presentation times, so a gap between two
    // sounds does not show up as silence.
    std::vector<float> all;
    for (const auto& sound : sounds)
        all.insert(all.end(), sound.samples.begin(), sound.samples.end());
    return all;
}

struct FakeAssetWriter::State {
    mutable std::mutex mutex;
    FakeAssetWriterScript script;
    std::vector<std::shared_ptr<FakeAssetWriterRecord>> records;
};

namespace {

enum class Kind { pixels, passthrough, audio };

// Status moves from unknown to writing, then to whatever the script's finish says, with failed and
// cancelled as the other ways out. Methods ending in Locked expect the caller to hold the State
// mutex; it is not recursive, so they must not lock it themselves.
class FakeWriter final : public AssetWriter {
public:
    FakeWriter(std::shared_ptr<FakeAssetWriter::State> state, std::shared_ptr<FakeAssetWriterRecord> record)
        : m_state(std::move(state)), m_record(std::move(record))
    {
    }

    // Read without the lock because the factory sets output and type before the writer exists, and
    // nothing here changes them afterwards.
    const fs::path& outputURL() const override { return m_record->output; }
    AssetFileType fileType() const override { return m_record->type; }

    std::optional<Input> addVideoInput(const VideoInputSettings& settings) override
    {
        const std::lock_guard lock(m_state->mutex);
        if (!mayAddLocked(Kind::pixels) || settings.width < 2 || settings.height < 2)
            return std::nullopt;
        m_record->videoInputs.push_back(settings);
        // The pool goes in under the same lock as addLocked(), so its index matches the input
        // number about to be returned. Inputs without a pool push a null to keep that match.
        m_pools.push_back(BGRAPixelBuffer::pool(settings.width, settings.height));
        return addLocked(Kind::pixels);
    }

    std::optional<Input> addVideoPassthroughInput(const EncodedVideoFormat& formatHint) override
    {
        const std::lock_guard lock(m_state->mutex);
        if (!mayAddLocked(Kind::passthrough))
            return std::nullopt;
        m_record->passthroughInputs.push_back(formatHint);
        m_pools.push_back(nullptr);
        return addLocked(Kind::passthrough);
    }

    std::optional<Input> addAudioInput(const AudioInputSettings& settings) override
    {
        const std::lock_guard lock(m_state->mutex);
        if (!mayAddLocked(Kind::audio))
            return std::nullopt;
        m_record->audioInputs.push_back(settings);
        m_pools.push_back(nullptr);
        return addLocked(Kind::audio);
    }

    void holdRoomForFinish() override
    {
        const std::lock_guard lock(m_state->mutex);
        // Only a call made before startWriting() takes effect; in any later status the flag ends
        // up false, and outOfRoom() then stays empty.
        m_record->holdsRoom = m_record->status == AssetWriterStatus::unknown;
    }

    bool startWriting() override
    {
        const std::lock_guard lock(m_state->mutex);
        if (m_record->status != AssetWriterStatus::unknown)
            return false;
        if (m_state->script.startFailure) {
            // A scripted start failure is final: the status is no longer unknown, so a second
            // start and any further inputs are refused, and no part file appears.
            m_record->status = AssetWriterStatus::failed;
            m_record->error = *m_state->script.startFailure;
            return false;
        }
        m_record->started = true;
        m_record->status = AssetWriterStatus::writing;
        // As the real writer does: a ".part" while writing, for recovery after a crash or a stall.
        std::ofstream(partPath(m_record->output)) << "fake part\n";
        return true;
    }

    void startSession(MediaTime sourceTime) override
    {
        const std::lock_guard lock(m_state->mutex);
        // The first session time wins; later calls leave it alone.
        if (!m_record->sessionStart)
            m_record->sessionStart = sourceTime;
    }

    bool isReadyForMoreMediaData(Input input) const override
    {
        const std::lock_guard lock(m_state->mutex);
        return readyLocked(input);
    }

    bool appendPixelBuffer(Input input, PixelBufferRef pixels, MediaTime presentation) override
    {
        const std::lock_guard lock(m_state->mutex);
        if (!acceptLocked(input, Kind::pixels) || !pixels)
            return false;
        // The size is read before the buffer is moved into the record.
        const int width = pixels->width();
        const int height = pixels->height();
        m_record->pictures.push_back({presentation, width, height, std::move(pixels)});
        return true;
    }

    bool appendSample(Input input, EncodedSample sample) override
    {
        const std::lock_guard lock(m_state->mutex);
        if (!acceptLocked(input, Kind::passthrough))
            return false;
        m_record->samples.push_back(std::move(sample));
        return true;
    }

    bool appendAudio(Input input, std::vector<float> samples, MediaTime presentation) override
    {
        const std::lock_guard lock(m_state->mutex);
        if (!acceptLocked(input, Kind::audio))
            return false;
        m_record->sounds.push_back({presentation, std::move(samples)});
        return true;
    }

    std::shared_ptr<PixelBufferPool> pixelBufferPool(Input input) const override
    {
        const std::lock_guard lock(m_state->mutex);
        return input >= 0 && input < static_cast<int>(m_pools.size()) ? m_pools[input] : nullptr;
    }

    void markAsFinished(Input input) override
    {
        const std::lock_guard lock(m_state->mutex);
        // Marking the same input twice counts once, and an unknown input is ignored.
        if (input >= 0 && input < static_cast<int>(m_finished.size()) && !m_finished[input]) {
            m_finished[input] = true;
            ++m_record->finishedInputs;
        }
    }

    void finishWriting(std::chrono::milliseconds stallLimit, std::function<void()> completion) override
    {
        std::unique_lock lock(m_state->mutex);
        m_record->finishCalled = true;
        m_record->stallLimit = stallLimit;
        // A finish that never completes makes no progress, so only the stall limit answers.
        m_watch = FinishWatch::start(stallLimit, [] { return std::uint64_t{0}; }, std::move(completion));
        if (m_state->script.neverCompletes)
            return;
        // A writer that has failed, was cancelled or never started keeps its status and error, yet
        // its watch is still told that the finish is done.
        if (m_record->status == AssetWriterStatus::writing) {
            m_record->status = m_state->script.finishesAs;
            if (m_record->status == AssetWriterStatus::completed) {
                std::ofstream(m_record->output) << "fake movie\n";
                std::error_code error;
                fs::remove(partPath(m_record->output), error);
            } else {
                m_record->error = m_state->script.finishError;
            }
        }
        // The lock is dropped before done(), since a completion run from there that asked for
        // status() would block on the same mutex. The local copy avoids reading m_watch unlocked.
        auto watch = m_watch;
        lock.unlock();
        watch->done();
    }

    void cancelWriting() override
    {
        const std::lock_guard lock(m_state->mutex);
        m_record->cancelled = true;
        m_record->status = AssetWriterStatus::cancelled;
        // The error_code overloads keep a file that is not there, or cannot be removed, from
        // throwing.
        std::error_code error;
        fs::remove(m_record->output, error);
        fs::remove(partPath(m_record->output), error);
    }

    std::string outOfRoom() const override
    {
        const std::lock_guard lock(m_state->mutex);
        const auto at = m_state->script.outOfRoomAtSample;
        // With outOfRoomAtSample at 3, two counted appends give an empty string and the third
        // gives the message. The appends themselves still succeed, unlike with failsAtSample.
        if (!at || m_appended < *at || !m_record->holdsRoom)
            return {};
        return partPath(m_record->output).filename().string() + " cannot be written: " + m_state->script.failure;
    }

    AssetWriterStatus status() const override
    {
        const std::lock_guard lock(m_state->mutex);
        return m_record->status;
    }

    std::string errorDescription() const override
    {
        const std::lock_guard lock(m_state->mutex);
        return m_record->error;
    }

    bool finishStalled() const override
    {
        const std::lock_guard lock(m_state->mutex);
        return m_watch && m_watch->stalled();
    }

private:
    bool mayAddLocked(Kind kind) const
    {
        if (m_state->script.refusesInputs || m_record->status != AssetWriterStatus::unknown)
            return false;
        if (kind != Kind::audio && m_record->type == AssetFileType::m4a)
            return false;
        // Allows one video and one audio input. After a pixels input, passthrough is refused
        // because both compare as not audio (false == false), while audio passes (false == true).
        for (const Kind existing : m_kinds)
            if ((existing == Kind::audio) == (kind == Kind::audio))
                return false;
        return true;
    }

    Input addLocked(Kind kind)
    {
        m_kinds.push_back(kind);
        m_finished.push_back(false);
        return static_cast<Input>(m_kinds.size() - 1);
    }

    bool readyLocked(Input input) const
    {
        // The range test must come first, as it protects the index into m_finished.
        return input >= 0 && input < static_cast<int>(m_kinds.size()) && !m_finished[input]
            && m_record->status == AssetWriterStatus::writing && m_record->sessionStart && !m_record->finishCalled
            && m_state->script.ready;
    }

    bool acceptLocked(Input input, Kind kind)
    {
        if (!readyLocked(input) || m_kinds[input] != kind)
            return false;
        // Refused appends are not counted. With failsAtSample at 3, the first two are recorded;
        // the third raises the count to 3, fails the writer and is not recorded.
        ++m_appended;
        if (m_state->script.failsAtSample && m_appended >= *m_state->script.failsAtSample) {
            m_record->status = AssetWriterStatus::failed;
            m_record->error = m_state->script.failure;
            return false;
        }
        return true;
    }

    std::shared_ptr<FakeAssetWriter::State> m_state;
    std::shared_ptr<FakeAssetWriterRecord> m_record;
    // m_kinds, m_finished and m_pools run in parallel, indexed by Input.
    std::vector<Kind> m_kinds;
    std::vector<bool> m_finished;
    std::vector<std::shared_ptr<PixelBufferPool>> m_pools;
    // Counts across both inputs and is not reset by setScript(): after five appends, a new
    // failsAtSample of 3 fails the sixth.
    int m_appended = 0;
    std::shared_ptr<FinishWatch> m_watch;
};

} // namespace

FakeAssetWriter::FakeAssetWriter(FakeAssetWriterScript script) : m_state(std::make_shared<State>())
{
    m_state->script = std::move(script);
}

AssetWriterFactory FakeAssetWriter::factory()
{
    // Capturing the shared state lets the factory and its writers outlive the FakeAssetWriter.
    return [state = m_state](const fs::path& output, AssetFileType type, std::string& error) -> std::unique_ptr<AssetWriter> {
        const std::lock_guard lock(state->mutex);
        // A refused file leaves no record.
        if (state->script.refusesFile) {
            error = "Read-only file system";
            return nullptr;
        }
        auto record = std::make_shared<FakeAssetWriterRecord>();
        record->output = output;
        record->type = type;
        state->records.push_back(record);
        return std::make_unique<FakeWriter>(state, std::move(record));
    };
}

void FakeAssetWriter::setScript(const FakeAssetWriterScript& script)
{
    const std::lock_guard lock(m_state->mutex);
    m_state->script = script;
}

FakeAssetWriterScript FakeAssetWriter::script() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->script;
}

std::vector<FakeAssetWriterRecord> FakeAssetWriter::records() const
{
    const std::lock_guard lock(m_state->mutex);
    std::vector<FakeAssetWriterRecord> copies;
    for (const auto& record : m_state->records)
        copies.push_back(*record);
    // The copies are snapshots; a running writer's later appends do not reach them.
    return copies;
}

std::optional<FakeAssetWriterRecord> FakeAssetWriter::record(const fs::path& output) const
{
    const std::lock_guard lock(m_state->mutex);
    // If several writers used the same output path, the earliest one's record is returned.
    for (const auto& record : m_state->records)
        if (record->output == output)
            return *record;
    return std::nullopt;
}

} // namespace ostrel
