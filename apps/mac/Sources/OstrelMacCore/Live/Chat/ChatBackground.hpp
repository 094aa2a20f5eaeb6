// Where live chat runs its blocking steps (a platform request, a wording, a pause) so that the
// main thread never waits for them. A step must not throw; it reports back by posting to the
// main executor, which must outlive every step handed over.
#pragma once

#include <functional>

namespace ostrel {

using ChatBackground = std::function<void(std::function<void()> step)>;

// Runs each step on a thread of its own that nobody waits for: a step that blocks long (a slow
// model, a stalled request) never holds up the owner's shutdown.
[[nodiscard]] ChatBackground detachedChatBackground();

} // namespace ostrel
