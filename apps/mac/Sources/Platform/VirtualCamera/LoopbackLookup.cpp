/*
 * Opens each entry whose name starts with "video", asks its driver for the card name and stops at
 * the first exact match, each descriptor closing at the end of its turn.
 */
#include "Platform/VirtualCamera/LoopbackLookup.hpp"

#include "Platform/VirtualCamera/UniqueFd.hpp"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>

#include <cstring>
#include <string>

namespace fs = std::filesystem;

namespace ostrel {

std::optional<fs::path> findLoopbackDevice(std::string_view cardLabel, const fs::path& devices)
{
    std::error_code error;
    // A directory that cannot be opened gives an empty loop here, so the result is none.
    for (const auto& entry : fs::directory_iterator(devices, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("video", 0) != 0)
            continue;
        UniqueFd device(::open(entry.path().c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK));
        v4l2_capability capability {};
        if (!device.isOpen() || ::ioctl(device.get(), VIDIOC_QUERYCAP, &capability) != 0)
            continue;
        // The card field is a fixed-size array, so strnlen bounds the read even if no NUL ends it.
        const std::string card(reinterpret_cast<const char*>(capability.card),
            strnlen(reinterpret_cast<const char*>(capability.card), sizeof capability.card));
        if (card == cardLabel)
            return entry.path();
    }
    return std::nullopt;
}

} // namespace ostrel
