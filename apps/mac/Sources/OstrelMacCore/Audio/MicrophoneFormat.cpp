/*
 * Hands out the default member values of MicrophoneOutputSettings as the requested format.
 */
#include "Audio/MicrophoneFormat.hpp"

namespace ostrel {

MicrophoneOutputSettings MicrophoneFormat::outputSettings()
{
    return {};
}

} // namespace ostrel
