/*
 * Defines the abstract store's destructor once, out of line.
 */
#include "Platform/Keychain/Keychain.hpp"

namespace ostrel {

Keychain::~Keychain() = default;

} // namespace ostrel
