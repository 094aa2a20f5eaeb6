/*
 * Keeps the recording codec as one key of a JSON object in the data folder. load() answers H.264
 * for whatever it cannot use, while save() reads the file again before writing, so that it can
 * refuse a damaged one and carry over what else it holds. Nothing is cached between calls.
 */
#include "Studio/RecordCodecStore.hpp"

#include "Home/HomeFiles.hpp"
#include "Home/LegacyPaths.hpp"
#include "Support/JSONFile.hpp"
#include "Support/StudioFile.hpp"

namespace ostrel {

std::filesystem::path RecordCodecStore::file(const std::filesystem::path& home)
{
    return LegacyPaths {home}.dotOstrel() / HomeFiles::codec;
}

bool RecordCodecStore::allowsChange(bool recording)
{
    return !recording;
}

RecordCodec RecordCodecStore::load(const std::filesystem::path& home, const FileManager& fileManager)
{
    const JSONFile loaded = JSONFile::load(file(home), fileManager);
    if (!loaded.isValue() || !loaded.value.is_object())
        return RecordCodec::h264;
    const nlohmann::json* value = member(loaded.value, "codec");
    if (!value || !value->is_string())
        return RecordCodec::h264;
    return RecordCodecs::parse(value->get<std::string>());
}

std::optional<std::string> RecordCodecStore::save(RecordCodec codec, const std::filesystem::path& home,
    FileManager& fileManager)
{
    const JSONFile loaded = JSONFile::load(file(home), fileManager);
    // Valid JSON that is not an object, such as a list, is refused as well, since it has no place
    // for the key.
    if (loaded.isDamaged() || (loaded.isValue() && !loaded.value.is_object()))
        return "The codec file is damaged. It was left alone.";
    // Starting from the loaded document keeps its other keys; with no value loaded, a new object
    // is begun.
    nlohmann::json document = loaded.isValue() ? loaded.value : nlohmann::json::object();
    document["codec"] = std::string(RecordCodecs::rawValue(codec));
    return StudioFile::write(file(home), document, "The codec could not be saved.", fileManager);
}

} // namespace ostrel
