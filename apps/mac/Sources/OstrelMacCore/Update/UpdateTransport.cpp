/*
 * Defines the interface's virtual destructor out of line, giving its vtable one home.
 */
#include "Update/UpdateTransport.hpp"

namespace ostrel {

UpdateTransport::~UpdateTransport() = default;

} // namespace ostrel
