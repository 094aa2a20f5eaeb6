/*
 * Defines the virtual destructor out of line, so the vtable is emitted here.
 */
#include "Support/MainExecutor.hpp"

namespace ostrel {

MainExecutor::~MainExecutor() = default;

} // namespace ostrel
