// A failure of the secrets store, worded for the person: "The keychain could not save the secret: …".
#pragma once

#include "Support/UserError.hpp"

namespace ostrel {

class KeychainError : public UserError {
public:
    using UserError::UserError;
};

} // namespace ostrel
