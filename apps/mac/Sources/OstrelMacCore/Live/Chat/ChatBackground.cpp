#include "Live/Chat/ChatBackground.hpp"

#include <thread>

namespace ostrel {

ChatBackground detachedChatBackground()
{
    return [](std::function<void()> step) { std::thread(std::move(step)).detach(); };
}

} // namespace ostrel
