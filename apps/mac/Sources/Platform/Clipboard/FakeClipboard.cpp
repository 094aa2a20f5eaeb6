/*
 * Each copy first checks the chosen failure and returns it without recording anything; otherwise
 * it appends to the list of its kind, so repeated copies are kept in order.
 */
#include "Platform/Clipboard/FakeClipboard.hpp"

namespace ostrel {

std::optional<std::string> FakeClipboard::copyFile(const std::filesystem::path& file)
{
    if (m_failure)
        return m_failure;
    m_copied.push_back(file);
    return std::nullopt;
}

std::optional<std::string> FakeClipboard::copyText(const std::string& text)
{
    if (m_failure)
        return m_failure;
    m_texts.push_back(text);
    return std::nullopt;
}

std::optional<std::string> FakeClipboard::copyJPEG(const std::string& bytes)
{
    if (m_failure)
        return m_failure;
    m_pictures.push_back(bytes);
    return std::nullopt;
}

} // namespace ostrel
