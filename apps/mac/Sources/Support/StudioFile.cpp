#include "Support/StudioFile.hpp"

#include "Support/AtomicFile.hpp"

#include <nlohmann/json.hpp>

#include <system_error>

namespace ostrel {

std::optional<std::string> StudioFile::write(const std::filesystem::path& path, const nlohmann::json& value,
    std::string_view serialiseFailure, FileManager& fileManager, std::optional<std::filesystem::perms> mode)
{
    std::string text;
    try {
        text = AtomicFile::jsonText(value);
    } catch (const nlohmann::json::exception&) {
        return std::string(serialiseFailure);
    }
    try {
        AtomicFile::write(path, text, fileManager, mode);
    } catch (const std::exception& error) {
        return describe(error);
    }
    return std::nullopt;
}

std::string StudioFile::describe(const std::exception& error)
{
    if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
        std::string message = system->code().message();
        if (!message.empty())
            message[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(message[0])));
        return message + ".";
    }
    return error.what();
}

} // namespace ostrel
