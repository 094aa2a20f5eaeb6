// The pages of a shell window, in the order the navigation rail shows them.
#pragma once

namespace ostrel {

enum class ShellSection { quick, studio, library, editor, goLive, project, looks, settings };

} // namespace ostrel
