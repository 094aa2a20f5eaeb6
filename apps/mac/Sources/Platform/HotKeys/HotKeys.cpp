#include "Platform/HotKeys/HotKeys.hpp"

#include "Platform/HotKeys/XcbHotKeys.hpp"

namespace ostrel {

HotKeys::~HotKeys() = default;

std::unique_ptr<HotKeys> HotKeys::makeStandard()
{
    return std::make_unique<XcbHotKeys>();
}

} // namespace ostrel
