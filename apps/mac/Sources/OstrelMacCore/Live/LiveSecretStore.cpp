/*
 * Keeps one secret, either as a keychain item under the account given at construction or as a
 * string behind a mutex. Both forms trim on save, so a blank value ends as no secret and load()
 * gives an empty string. Keychain errors are swallowed on load, but turned into LiveEndpointError
 * on save and clear.
 */
#include "Live/LiveSecretStore.hpp"

#include "Platform/Keychain/Keychain.hpp"
#include "Support/Log.hpp"
#include "Support/Text.hpp"

namespace ostrel {

KeychainLiveSecret::KeychainLiveSecret(Keychain& keychain, std::string account)
    : m_keychain(keychain), m_account(std::move(account))
{
}

std::string KeychainLiveSecret::load()
{
    try {
        return m_keychain.read(m_account).value_or("");
    } catch (...) {
        return {};
    }
}

void KeychainLiveSecret::save(std::string_view value)
{
    const std::string secret = trimmed(value);
    if (secret.empty()) {
        // This call stays outside the try block below, so a failed removal reaches the caller with
        // clear()'s own sentence, not the one about saving.
        clear();
        return;
    }
    try {
        m_keychain.write(m_account, secret);
    } catch (const std::exception& error) {
        // The page says only that the key was not saved; the log keeps the keychain's reason.
        Log::failure("Live: the stream key could not be saved", error);
        throw LiveEndpointError("The stream key could not be saved.");
    }
}

void KeychainLiveSecret::clear()
{
    try {
        m_keychain.remove(m_account);
    } catch (...) {
        throw LiveEndpointError("The stream key could not be removed.");
    }
}

MemoryLiveSecret::MemoryLiveSecret(std::string value) : m_value(std::move(value)) {}

std::string MemoryLiveSecret::load()
{
    std::lock_guard lock(m_lock);
    return m_value;
}

void MemoryLiveSecret::save(std::string_view value)
{
    std::lock_guard lock(m_lock);
    m_value = trimmed(value);
}

void MemoryLiveSecret::clear()
{
    std::lock_guard lock(m_lock);
    m_value.clear();
}

} // namespace ostrel
