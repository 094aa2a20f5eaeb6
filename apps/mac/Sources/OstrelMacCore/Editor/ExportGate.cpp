#include "Editor/ExportGate.hpp"

#include "Takes/TakeGates.hpp"

namespace ostrel {

ExportGate& ExportGate::shared()
{
    static auto* gate = new ExportGate; // never released: a run may end while the process does
    return *gate;
}

bool ExportGate::claim(const std::filesystem::path& output)
{
    const auto key = TakeGates::key(output);
    std::lock_guard held(m_lock);
    return m_busy.insert(key).second;
}

void ExportGate::release(const std::filesystem::path& output)
{
    const auto key = TakeGates::key(output);
    std::lock_guard held(m_lock);
    m_busy.erase(key);
}

} // namespace ostrel
