// One secret of the live subsystem (a stream key, WHIP token, OAuth token or the YouTube API key):
// the store interface, its keychain form and an in-memory form. Secrets are saved trimmed; a blank
// value removes the item. Failures are LiveEndpointError with the studio's sentence. Any thread.
#pragma once

#include "Support/UserError.hpp"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace ostrel {

class Keychain;

class LiveEndpointError : public UserError {
public:
    using UserError::UserError;
};

class LiveSecretStore {
public:
    virtual ~LiveSecretStore() = default;
    // "" when there is none or it cannot be read.
    [[nodiscard]] virtual std::string load() = 0;
    virtual void save(std::string_view value) = 0;
    virtual void clear() = 0;
};

class KeychainLiveSecret final : public LiveSecretStore {
public:
    KeychainLiveSecret(Keychain& keychain, std::string account);

    std::string load() override;
    void save(std::string_view value) override;
    void clear() override;

    [[nodiscard]] const std::string& account() const { return m_account; }

private:
    Keychain& m_keychain;
    std::string m_account;
};

class MemoryLiveSecret final : public LiveSecretStore {
public:
    explicit MemoryLiveSecret(std::string value = {});

    std::string load() override;
    void save(std::string_view value) override;
    void clear() override;

private:
    std::mutex m_lock;
    std::string m_value;
};

} // namespace ostrel
