/*
 * Keeps secrets in a map under one mutex. Reads, writes and removals lock first and then pass
 * check(), so a failing store throws before it touches an item.
 */
#include "Platform/Keychain/FakeKeychain.hpp"

#include "Platform/Keychain/KeychainError.hpp"

namespace ostrel {

// The caller must hold m_mutex, which guards m_failing and cannot be locked twice by one thread.
void FakeKeychain::check() const
{
    if (m_failing)
        throw KeychainError("The keychain is not available.");
}

std::optional<std::string> FakeKeychain::read(std::string_view account)
{
    std::lock_guard lock(m_mutex);
    check();
    const auto found = m_items.find(std::string(account));
    if (found == m_items.end())
        return std::nullopt;
    return found->second;
}

void FakeKeychain::write(std::string_view account, std::string_view secret)
{
    std::lock_guard lock(m_mutex);
    check();
    m_items[std::string(account)] = std::string(secret);
}

void FakeKeychain::remove(std::string_view account)
{
    std::lock_guard lock(m_mutex);
    check();
    m_items.erase(std::string(account));
}

void FakeKeychain::setFailing(bool failing)
{
    std::lock_guard lock(m_mutex);
    m_failing = failing;
}

// Skips check(), so the contents can be inspected even while failure is switched on.
std::map<std::string, std::string> FakeKeychain::items() const
{
    std::lock_guard lock(m_mutex);
    return m_items;
}

} // namespace ostrel
