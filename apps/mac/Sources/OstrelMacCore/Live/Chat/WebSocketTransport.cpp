/*
 * Keeps the interface's virtual destructor out of line, in one place.
 */
#include "Live/Chat/WebSocketTransport.hpp"

namespace ostrel {

WebSocketTransport::~WebSocketTransport() = default;

} // namespace ostrel
