// Follows the video device nodes with inotify (the node folder and its v4l/by-id folder) and
// reports the cameras that a change took away: after each creation or removal of a node or of a
// persistent name, the cameras are listed again and the ids missing since the previous listing
// are reported. Both kinds of camera id (persistent names and the fallback bus ids) are covered
// that way. The reports come on the watch's own thread.
#pragma once

#include "Platform/CaptureDevices/CaptureDevices.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace ostrel {

class VideoNodeWatch final : public CaptureDeviceWatch {
public:
    using Lister = std::function<std::vector<CaptureDevice>()>;

    // Null when inotify cannot watch `devices` at all.
    [[nodiscard]] static std::unique_ptr<VideoNodeWatch> start(std::filesystem::path devices, Lister cameras,
        CaptureDevices::Removed removed);
    ~VideoNodeWatch() override;

    struct State;
    explicit VideoNodeWatch(std::shared_ptr<State> state);

private:
    std::shared_ptr<State> m_state;
};

} // namespace ostrel
