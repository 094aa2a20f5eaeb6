#include "Platform/Clipboard/FakeClipboard.hpp"

namespace ostrel {

std::optional<std::string> FakeClipboard::copyFile(const std::filesystem::path& file)
{
    if (m_failure)
        return m_failure;
    m_copied.push_back(file);
    return std::nullopt;
}

} // namespace ostrel
