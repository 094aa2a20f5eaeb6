// How the screen picture sits in its slot: cropped to fill it, fitted inside it, or stretched.
// Stored as "fill", "fit" and "stretch".
#pragma once

namespace ostrel {

enum class FrameFit { fill, fit, stretch };

} // namespace ostrel
