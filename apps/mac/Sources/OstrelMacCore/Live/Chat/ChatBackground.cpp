/*
 * Hands each blocking step, moved in, to the shared detached background tasks.
 */
#include "Live/Chat/ChatBackground.hpp"

#include "Support/BackgroundTasks.hpp"

namespace ostrel {

ChatBackground detachedChatBackground()
{
    return [](std::function<void()> step) { BackgroundTasks::detached().launch(std::move(step)); };
}

} // namespace ostrel
