#include "Capture/IsoWriterFinish.hpp"

#include "Platform/Media/AssetWriter.hpp"

#include <future>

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
    if (writer->finishStalled())
        return "finish timed out";
    const auto error = writer->errorDescription();
    return "finish " + (error.empty() ? std::to_string(static_cast<int>(writer->status())) : error);
}

} // namespace ostrel
