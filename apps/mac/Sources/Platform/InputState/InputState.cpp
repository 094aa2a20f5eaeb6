#include "Platform/InputState/InputState.hpp"

#include "Platform/InputState/XcbInputState.hpp"

namespace ostrel {

InputState::~InputState() = default;

std::unique_ptr<InputState> InputState::makeStandard()
{
    return std::make_unique<XcbInputState>();
}

} // namespace ostrel
