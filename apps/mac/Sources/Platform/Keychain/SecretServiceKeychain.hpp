// The keychain on Linux: generic passwords in the desktop's Secret Service (GNOME Keyring,
// KWallet's service, ...) through libsecret, each item marked with the attributes service
// "com.ostrel.desktop" and its account name, and stored in the default collection.
//
// Every call is a blocking D-Bus round trip; a missing or locked service throws KeychainError.
// Any thread may call it (libsecret's synchronous calls run their own main context).
#pragma once

#include "Platform/Keychain/Keychain.hpp"

namespace ostrel {

class SecretServiceKeychain final : public Keychain {
public:
    std::optional<std::string> read(std::string_view account) override;
    void write(std::string_view account, std::string_view secret) override;
    void remove(std::string_view account) override;
};

} // namespace ostrel
