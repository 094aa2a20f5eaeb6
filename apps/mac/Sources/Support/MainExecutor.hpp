// Work that must run on the main thread (model updates, notifications) is posted here. The Qt
// event loop implements it in the application; tests use FakeMainExecutor and drain it by hand.
#pragma once

#include <functional>

namespace ostrel {

class MainExecutor {
public:
    virtual ~MainExecutor();
    // Runs `work` later on the main thread, in posting order. Safe from any thread.
    virtual void post(std::function<void()> work) = 0;
};

} // namespace ostrel
