/*
 * Keeps the picked devices and the camera casts together in one JSON object. Both saves read the
 * file first, set only their own keys in the object they got and write the whole object back, so
 * saving one part leaves the other in place. Reading has three outcomes, missing, damaged and
 * readable; a damaged file makes a save refuse, while the loads treat missing and damaged alike.
 */
#include "Capture/DeviceChoiceStore.hpp"

#include "Home/HomeFiles.hpp"
#include "Home/LegacyPaths.hpp"
#include "Studio/StudioPresetEdit.hpp"
#include "Support/FileManager.hpp"
#include "Support/JSONFile.hpp"
#include "Support/StudioFile.hpp"

#include <nlohmann/json.hpp>

namespace ostrel {

namespace {

// The file's object; none when it is missing; a damaged file is an object of kind null.
struct Stored {
    // Tells a missing file, which a save may create, from a damaged one, which it must leave
    // alone; object is empty in both cases.
    bool present = false;
    std::optional<nlohmann::json> object;
};

Stored read(const std::filesystem::path& path, const FileManager& fileManager)
{
    auto file = JSONFile::loadObject(path, fileManager);
    if (file.isMissing())
        return {};
    if (file.isDamaged())
        return {true, std::nullopt};
    return {true, std::move(file.value)};
}

// Any string under the current key ends the search, even an empty one, so an automatic choice
// written by save is not overridden by a legacy key still in the file. A value that is neither
// string nor number, such as null, is passed over and the legacy key is tried.
std::string text(const nlohmann::json& object, const char* key, const char* legacyKey)
{
    for (const char* name : {key, legacyKey}) {
        const auto found = object.find(name);
        if (found == object.end())
            continue;
        if (found->is_string())
            return StudioPresetEdit::deviceID(found->get<std::string>());
        // A numeric id is taken as its JSON text, so 7 is read as "7".
        if (found->is_number())
            return StudioPresetEdit::deviceID(found->dump());
    }
    return {};
}

std::string stored(const DeviceChoice& choice)
{
    switch (choice.kind) {
    case DeviceChoice::Kind::automatic:
        return {};
    case DeviceChoice::Kind::chosen:
        return StudioPresetEdit::deviceID(choice.id);
    }
    return {};
}

} // namespace

std::filesystem::path DeviceChoiceStore::file(const std::filesystem::path& home)
{
    return LegacyPaths {home}.dotOstrel() / HomeFiles::deviceChoice;
}

RememberedDevices DeviceChoiceStore::load(const std::filesystem::path& home, const FileManager& fileManager)
{
    const Stored stored = read(file(home), fileManager);
    if (!stored.object)
        return {};
    const nlohmann::json& object = *stored.object;
    return {text(object, "cameraId", "camera_id"), text(object, "microphoneId", "microphone_id"),
        text(object, "cameraBId", "camera_b_id")};
}

std::optional<std::string> DeviceChoiceStore::save(const DeviceChoice& camera, const DeviceChoice& microphone,
    std::string_view secondCameraID, const std::filesystem::path& home, FileManager& fileManager)
{
    const std::filesystem::path path = file(home);
    const Stored current = read(path, fileManager);
    if (current.present && !current.object)
        return std::string(damagedMessage);
    // A missing file starts from an empty object; otherwise the keys below replace their old
    // values and the rest stays.
    nlohmann::json object = current.object.value_or(nlohmann::json::object());
    object["cameraId"] = stored(camera);
    object["microphoneId"] = stored(microphone);
    object["cameraBId"] = StudioPresetEdit::deviceID(secondCameraID);
    return StudioFile::write(path, object, "The device choice could not be saved.", fileManager);
}

CameraCast::Cast DeviceChoiceStore::loadCasts(const std::filesystem::path& home, const FileManager& fileManager)
{
    const Stored stored = read(file(home), fileManager);
    if (!stored.object)
        return {};
    const auto found = stored.object->find("cameraCasts");
    return CameraCast::read(found == stored.object->end() ? nlohmann::json() : *found);
}

std::optional<std::string> DeviceChoiceStore::saveCast(std::string_view layout, const CameraSeat& seat,
    const std::filesystem::path& home, FileManager& fileManager)
{
    const std::filesystem::path path = file(home);
    const Stored current = read(path, fileManager);
    if (current.present && !current.object)
        return std::string(damagedMessage);
    nlohmann::json object = current.object.value_or(nlohmann::json::object());
    const auto found = object.find("cameraCasts");
    const CameraCast::Cast casts = CameraCast::read(found == object.end() ? nlohmann::json() : *found);
    // The damaged check has already run, so a damaged file is reported even for a layout without a
    // key.
    const auto key = CameraCast::layoutKey(layout);
    if (!key)
        return std::nullopt;
    object["cameraCasts"] = CameraCast::object(CameraCast::stored(seat, *key, casts));
    return StudioFile::write(path, object, "The camera list could not be saved.", fileManager);
}

} // namespace ostrel
