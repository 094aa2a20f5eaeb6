#include "Support/BackgroundTasks.hpp"

#include <exception>
#include <thread>

namespace ostrel {

namespace {

class DetachedTasks final : public BackgroundTasks {
public:
    void launch(std::function<void()> work) override
    {
        std::thread([work = std::move(work)] {
            try {
                work();
            } catch (const std::exception&) {
                // Detached work has no one to report to; its own code reports what matters.
            }
        }).detach();
    }
};

} // namespace

BackgroundTasks::~BackgroundTasks() = default;

BackgroundTasks& BackgroundTasks::detached()
{
    static DetachedTasks tasks;
    return tasks;
}

} // namespace ostrel
