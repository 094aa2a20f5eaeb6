/*
 * Hands out a copy of a settable node list under a mutex, so a test may replace it while another
 * thread reads.
 */
#include "Platform/CaptureDevices/FakeVideoNodeProbe.hpp"

namespace ostrel {

std::vector<VideoNode> FakeVideoNodeProbe::nodes()
{
    const std::lock_guard lock(m_mutex);
    return m_nodes;
}

void FakeVideoNodeProbe::setNodes(std::vector<VideoNode> nodes)
{
    const std::lock_guard lock(m_mutex);
    m_nodes = std::move(nodes);
}

} // namespace ostrel
