// The secrets store: stream keys, OAuth tokens, API keys and the cloud secret key live here and
// never in a file of the studio. Every item is a generic password of the service
// "com.ostrel.desktop" under an account name chosen by its owner.
//
// The Linux backend (SecretServiceKeychain) talks to the desktop's Secret Service through
// libsecret; tests use FakeKeychain. Calls block; any thread may make them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

class Keychain {
public:
    static constexpr std::string_view service = "com.ostrel.desktop";

    virtual ~Keychain();

    // None when no item is stored for the account. Throws KeychainError when the store cannot be
    // reached.
    [[nodiscard]] virtual std::optional<std::string> read(std::string_view account) = 0;
    // Saves or replaces the item. Throws KeychainError.
    virtual void write(std::string_view account, std::string_view secret) = 0;
    // Deletes the item; a missing item is fine. Throws KeychainError.
    virtual void remove(std::string_view account) = 0;

    // The process-wide Secret Service keychain.
    static Keychain& standard();
};

} // namespace ostrel
