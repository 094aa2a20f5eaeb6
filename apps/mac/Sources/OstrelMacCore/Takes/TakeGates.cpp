/*
 * Hands out one mutex per take path key, made under m_lock when that key is first asked for.
 */
#include "Takes/TakeGates.hpp"

namespace fs = std::filesystem;

namespace ostrel {

TakeGates& TakeGates::shared()
{
    static auto* gates = new TakeGates; // never released: gated work may run while the process ends
    return *gates;
}

std::string TakeGates::key(const fs::path& video)
{
    std::error_code error;
    auto canonical = fs::weakly_canonical(video, error);
    if (!error)
        return canonical.string();
    auto absolute = fs::absolute(video, error);
    return (error ? video : absolute).lexically_normal().string();
}

std::mutex& TakeGates::gate(const fs::path& video)
{
    // Resolving the path may read the disk, so it is done before m_lock is taken and holds up no
    // other take.
    const auto name = key(video);
    std::lock_guard held(m_lock);
    auto& slot = m_gates[name];
    if (!slot)
        slot = std::make_unique<std::mutex>();
    return *slot;
}

} // namespace ostrel
