/*
 * Defines the interface's destructor out of line, in one place.
 */
#include "ParakeetPlan/Recognizer.hpp"

namespace ostrel {

Recognizer::~Recognizer() = default;

} // namespace ostrel
