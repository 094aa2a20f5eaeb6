/*
 * Closes the held descriptor at destruction and before a move assignment replaces it; the source's
 * -1 prevents a second close.
 */
#include "Platform/VirtualCamera/UniqueFd.hpp"

#include <unistd.h>

namespace ostrel {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

UniqueFd::~UniqueFd()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace ostrel
