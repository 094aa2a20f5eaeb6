/*
 * Defines the interface's destructor out of line, giving its virtual table one home.
 */
#include "Share/ShareTransport.hpp"

namespace ostrel {

ShareTransport::~ShareTransport() = default;

} // namespace ostrel
