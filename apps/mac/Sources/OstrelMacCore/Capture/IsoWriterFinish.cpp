/*
 * Ends a file in two blocking stages, which IsoVideoFile::finish runs in this order: drainWithin
 * polls the caller's drain on the queue, then settle waits for the writer off the queue and goes
 * back to it only to record a failure.
 */
#include "Capture/IsoWriterFinish.hpp"

#include "Capture/IsoMedia.hpp"
#include "Platform/Media/AssetWriter.hpp"

#include <future>
#include <thread>

namespace ostrel {

std::optional<std::string> IsoWriterFinish::wait(std::unique_ptr<AssetWriter> writer, std::chrono::milliseconds stallLimit)
{
    if (!writer)
        return std::nullopt;
    // Shared with the handler, which may still be returning from set_value() when the wait ends.
    auto finished = std::make_shared<std::promise<void>>();
    writer->finishWriting(stallLimit, [finished] { finished->set_value(); });
    finished->get_future().wait();
    if (writer->status() == AssetWriterStatus::completed)
        return std::nullopt;
    // Asked before the error text, so a stall gives the same report whatever description the
    // writer holds.
    if (writer->finishStalled())
        return "finish timed out";
    const auto error = writer->errorDescription();
    return "finish " + (error.empty() ? std::to_string(static_cast<int>(writer->status())) : error);
}

void IsoWriterFinish::drainWithin(std::chrono::milliseconds limit, const std::function<std::size_t()>& drain)
{
    // The limit is tested only before a round: zero never calls drain, a slow round can overrun
    // it, and 2000 ms allows at most 200 rounds with their 10 ms pauses.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (IsoMedia::run(drain) == 0)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void IsoWriterFinish::settle(std::unique_ptr<AssetWriter> writer, std::chrono::milliseconds stallLimit, std::string& failure)
{
    if (!writer)
        return;
    const auto report = wait(std::move(writer), stallLimit);
    if (!report)
        return;
    IsoMedia::run([&] {
        if (failure.empty())
            failure = *report;
    });
}

} // namespace ostrel
