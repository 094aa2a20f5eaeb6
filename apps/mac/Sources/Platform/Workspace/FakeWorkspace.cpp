/*
 * Answers from memory: a set failure is returned before anything is recorded, so the lists hold
 * successful calls only, in call order.
 */
#include "Platform/Workspace/FakeWorkspace.hpp"

namespace ostrel {

std::optional<std::string> FakeWorkspace::reveal(const std::filesystem::path& file)
{
    if (m_failure)
        return m_failure;
    m_revealed.push_back(file);
    return std::nullopt;
}

std::optional<std::string> FakeWorkspace::openURL(const std::string& url)
{
    if (m_failure)
        return m_failure;
    m_opened.push_back(url);
    return std::nullopt;
}

} // namespace ostrel
