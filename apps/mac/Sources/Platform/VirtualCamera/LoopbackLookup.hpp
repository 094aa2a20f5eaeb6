// Finds the v4l2loopback video device that carries the virtual camera: the first /dev/video*
// node whose driver reports the given card label. Shared by the OstrelCamera service, which
// writes into it, and the studio's installer, which waits for it. Any thread; nothing throws.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace ostrel {

[[nodiscard]] std::optional<std::filesystem::path> findLoopbackDevice(std::string_view cardLabel,
    const std::filesystem::path& devices = "/dev");

} // namespace ostrel
