// The remembered devices and the camera casts of every layout, in <home>/.ostrel/device-choice.json.
// Every save merges into what the file holds and keeps keys it does not own; a file that cannot
// be read is never replaced ("The device choice file is damaged. It was left alone."). Loads never
// fail and fall back to nothing remembered. Main thread (the source board); no state, no lock.
#pragma once

#include "Capture/ListedDevice.hpp"
#include "Studio/CameraCast.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

class FileManager;

struct RememberedDevices {
    std::string cameraID;
    std::string microphoneID;
    std::string secondCameraID;
    bool operator==(const RememberedDevices&) const = default;
};

namespace DeviceChoiceStore {

inline constexpr std::string_view damagedMessage = "The device choice file is damaged. It was left alone.";

[[nodiscard]] std::filesystem::path file(const std::filesystem::path& home);
[[nodiscard]] RememberedDevices load(const std::filesystem::path& home, const FileManager& fileManager);
[[nodiscard]] std::optional<std::string> save(const DeviceChoice& camera, const DeviceChoice& microphone,
    std::string_view secondCameraID, const std::filesystem::path& home, FileManager& fileManager);
[[nodiscard]] CameraCast::Cast loadCasts(const std::filesystem::path& home, const FileManager& fileManager);
// Nothing is written, and nothing is said, for a layout that names no studio layout.
[[nodiscard]] std::optional<std::string> saveCast(std::string_view layout, const CameraSeat& seat,
    const std::filesystem::path& home, FileManager& fileManager);

} // namespace DeviceChoiceStore
} // namespace ostrel
