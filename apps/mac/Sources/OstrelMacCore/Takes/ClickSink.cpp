#include "Takes/ClickSink.hpp"

namespace ostrel {

ClickSink::~ClickSink() = default;

} // namespace ostrel
