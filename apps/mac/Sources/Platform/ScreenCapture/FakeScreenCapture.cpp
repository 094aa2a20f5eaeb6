/*
 * Splits each fake stream in two: a FakeStreamObject that the capturing code owns, and a shared
 * FakeScreenStream record through which a test watches and drives it. Calls on the object are
 * first counted by record(), which may throw a failure armed earlier, and take effect after that.
 * Emitted frames, sound and messages go the other way, from the record to the outputs or the
 * delegate. One mutex in each record guards its state and is released before an output or delegate
 * is called.
 */
#include "Platform/ScreenCapture/FakeScreenCapture.hpp"

namespace ostrel {

namespace {

class FakeStreamObject final : public ScreenStream {
public:
    explicit FakeStreamObject(std::shared_ptr<FakeScreenStream> record) : m_record(std::move(record)) {}

    void addScreenOutput(std::shared_ptr<ScreenStreamOutput> output) override
    {
        m_record->addOutput(FakeScreenStream::Call::addScreenOutput, std::move(output));
    }
    void addAudioOutput(std::shared_ptr<ScreenStreamOutput> output) override
    {
        m_record->addOutput(FakeScreenStream::Call::addAudioOutput, std::move(output));
    }
    void startCapture() override
    {
        // Recorded first: when a failure is armed this throws, and the stream stays as it was,
        // though the call has been counted.
        m_record->record(FakeScreenStream::Call::startCapture);
        m_record->setRunning(true);
    }
    void stopCapture() override
    {
        // A stop that fails leaves the stream running, so frames can still be emitted after it.
        m_record->record(FakeScreenStream::Call::stopCapture);
        m_record->setRunning(false);
    }
    void updateContentFilter(const ScreenContentFilter& filter) override
    {
        m_record->record(FakeScreenStream::Call::updateContentFilter);
        m_record->setFilter(filter);
    }
    void updateConfiguration(const ScreenCaptureConfiguration& configuration) override
    {
        m_record->record(FakeScreenStream::Call::updateConfiguration);
        m_record->setConfiguration(configuration);
    }

private:
    std::shared_ptr<FakeScreenStream> m_record;
};

} // namespace

bool FakeScreenStream::emitFrame(PixelBufferRef buffer, std::optional<int> status)
{
    // The outputs are copied under the lock and called without it. An output may call back into
    // this record, and std::mutex is not recursive, so holding it here would deadlock.
    std::vector<std::shared_ptr<ScreenStreamOutput>> outputs;
    {
        const std::lock_guard lock(m_mutex);
        if (!m_running || m_stalled)
            return false;
        // Only frames of a running, unstalled stream use up the count: after dropFrames(2) two
        // such calls return false and the third is delivered.
        if (m_drops > 0) {
            --m_drops;
            return false;
        }
        outputs = m_screenOutputs;
    }
    const ScreenFrame frame {std::move(buffer), status, std::chrono::steady_clock::now()};
    for (const auto& output : outputs)
        output->streamDidOutputScreen(frame);
    // True also when no screen output has been added, as nothing held the frame back.
    return true;
}

bool FakeScreenStream::emitAudio(const AudioSampleBuffer& block)
{
    std::vector<std::shared_ptr<ScreenStreamOutput>> outputs;
    {
        const std::lock_guard lock(m_mutex);
        // Sound stops with a stall but is not touched by dropFrames, which counts pictures only.
        if (!m_running || m_stalled)
            return false;
        outputs = m_audioOutputs;
    }
    for (const auto& output : outputs)
        output->streamDidOutputAudio(block);
    return true;
}

void FakeScreenStream::emitStop(const std::string& message)
{
    std::shared_ptr<ScreenStreamOutput> delegate;
    {
        const std::lock_guard lock(m_mutex);
        // Cleared before the delegate is told, so isRunning() is already false inside
        // streamDidStop. This is not counted as a stopCapture call.
        m_running = false;
        delegate = m_delegate;
    }
    if (delegate)
        delegate->streamDidStop(message);
}

void FakeScreenStream::emitAudioLoss(const std::string& message)
{
    if (const auto delegate = currentDelegate())
        delegate->streamDidLoseAudio(message);
}

void FakeScreenStream::emitWaiting(const std::string& message)
{
    if (const auto delegate = currentDelegate())
        delegate->streamIsWaiting(message);
}

std::shared_ptr<ScreenStreamOutput> FakeScreenStream::currentDelegate() const
{
    const std::lock_guard lock(m_mutex);
    return m_delegate;
}

void FakeScreenStream::failNext(Call call, std::string message)
{
    const std::lock_guard lock(m_mutex);
    // One message is kept for each kind of call; arming the same kind again replaces it.
    m_failures[call] = std::move(message);
}

void FakeScreenStream::setStalled(bool stalled)
{
    const std::lock_guard lock(m_mutex);
    m_stalled = stalled;
}

void FakeScreenStream::dropFrames(int count)
{
    const std::lock_guard lock(m_mutex);
    // Replaces what is left of an earlier count instead of adding to it; 0 ends the dropping.
    m_drops = count;
}

bool FakeScreenStream::isRunning() const
{
    const std::lock_guard lock(m_mutex);
    return m_running;
}

ScreenContentFilter FakeScreenStream::filter() const
{
    const std::lock_guard lock(m_mutex);
    return m_filter;
}

ScreenCaptureConfiguration FakeScreenStream::configuration() const
{
    const std::lock_guard lock(m_mutex);
    return m_configuration;
}

int FakeScreenStream::calls(Call call) const
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_calls.find(call);
    return found == m_calls.end() ? 0 : found->second;
}

std::size_t FakeScreenStream::screenOutputs() const
{
    const std::lock_guard lock(m_mutex);
    return m_screenOutputs.size();
}

std::size_t FakeScreenStream::audioOutputs() const
{
    const std::lock_guard lock(m_mutex);
    return m_audioOutputs.size();
}

void FakeScreenStream::record(Call call)
{
    const std::lock_guard lock(m_mutex);
    // Counted before the failure is looked up, so calls() includes the calls that threw.
    ++m_calls[call];
    const auto failure = m_failures.find(call);
    if (failure == m_failures.end())
        return;
    // Copied out because the erase destroys the stored string; the erase is what makes the failure
    // happen once.
    const std::string message = failure->second;
    m_failures.erase(failure);
    throw ScreenCaptureError(message);
}

void FakeScreenStream::addOutput(Call call, std::shared_ptr<ScreenStreamOutput> output)
{
    // Must come before the lock below, since record() takes the same mutex. When it throws, the
    // output is not added.
    record(call);
    const std::lock_guard lock(m_mutex);
    (call == Call::addAudioOutput ? m_audioOutputs : m_screenOutputs).push_back(std::move(output));
}

void FakeScreenStream::setRunning(bool running)
{
    const std::lock_guard lock(m_mutex);
    m_running = running;
}

void FakeScreenStream::setFilter(const ScreenContentFilter& filter)
{
    const std::lock_guard lock(m_mutex);
    m_filter = filter;
}

void FakeScreenStream::setConfiguration(const ScreenCaptureConfiguration& configuration)
{
    const std::lock_guard lock(m_mutex);
    m_configuration = configuration;
}

void FakeScreenStream::setDelegate(std::shared_ptr<ScreenStreamOutput> delegate)
{
    const std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
}

std::unique_ptr<ScreenStream> FakeScreenCapture::makeStream(const ScreenContentFilter& filter,
    const ScreenCaptureConfiguration& configuration, std::shared_ptr<ScreenStreamOutput> delegate)
{
    auto record = std::make_shared<FakeScreenStream>();
    // The starting values go in through the setters, not record(), so calls() is still 0 for
    // updateContentFilter and updateConfiguration on a new stream.
    record->setFilter(filter);
    record->setConfiguration(configuration);
    record->setDelegate(std::move(delegate));
    const std::lock_guard lock(m_mutex);
    // Handed to this one stream and then cleared; it throws later, when that call is made, not
    // from makeStream.
    if (m_nextFailure) {
        record->failNext(m_nextFailure->first, m_nextFailure->second);
        m_nextFailure.reset();
    }
    // The list takes its own reference before `record` is moved into the stream object, which
    // leaves it empty.
    m_streams.push_back(record);
    return std::make_unique<FakeStreamObject>(std::move(record));
}

std::vector<std::shared_ptr<FakeScreenStream>> FakeScreenCapture::streams() const
{
    const std::lock_guard lock(m_mutex);
    return m_streams;
}

std::shared_ptr<FakeScreenStream> FakeScreenCapture::latest() const
{
    const std::lock_guard lock(m_mutex);
    // Null until the first makeStream.
    return m_streams.empty() ? nullptr : m_streams.back();
}

void FakeScreenCapture::failNextStream(FakeScreenStream::Call call, std::string message)
{
    const std::lock_guard lock(m_mutex);
    m_nextFailure = std::make_pair(call, std::move(message));
}

} // namespace ostrel
