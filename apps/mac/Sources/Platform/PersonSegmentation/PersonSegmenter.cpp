/*
 * Gives the interface its destructor, so segmenters can be destroyed through the base.
 */
#include "Platform/PersonSegmentation/PersonSegmenter.hpp"

namespace ostrel {

PersonSegmenter::~PersonSegmenter() = default;

} // namespace ostrel
