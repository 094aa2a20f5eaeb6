#include "Share/ShareNotices.hpp"

#include "Support/NotificationCenter.hpp"

#include <mutex>

namespace ostrel {

namespace {

struct Installed {
    std::mutex mutex;
    std::shared_ptr<NotificationCenter> center;
};

Installed& installed()
{
    static Installed state;
    return state;
}

} // namespace

void ShareNotices::useCenter(std::shared_ptr<NotificationCenter> center)
{
    auto& state = installed();
    const std::scoped_lock lock(state.mutex);
    state.center = std::move(center);
}

void ShareNotices::post(std::string_view name)
{
    std::shared_ptr<NotificationCenter> center;
    {
        auto& state = installed();
        const std::scoped_lock lock(state.mutex);
        center = state.center;
    }
    if (center)
        center->post(std::string(name));
}

} // namespace ostrel
