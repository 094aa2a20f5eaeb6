// Video nodes that a test lists, including nodes that refuse to open.
#pragma once

#include "Platform/CaptureDevices/VideoNodeProbe.hpp"

#include <mutex>

namespace ostrel {

class FakeVideoNodeProbe final : public VideoNodeProbe {
public:
    std::vector<VideoNode> nodes() override;
    void setNodes(std::vector<VideoNode> nodes);

private:
    std::mutex m_mutex;
    std::vector<VideoNode> m_nodes;
};

} // namespace ostrel
