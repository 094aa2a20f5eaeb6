/*
 * Keeps one process-wide set of recorder options behind a mutex, replaced whole by set() and
 * copied out by get(), so a later set() leaves copies already taken unchanged.
 */
#include "Composite/RecorderDefaults.hpp"

#include <mutex>

namespace ostrel {

namespace {

struct Defaults {
    std::mutex lock;
    CompositorRecorder::Options options;
};

Defaults& defaults()
{
    static Defaults shared;
    return shared;
}

} // namespace

void RecorderDefaults::set(CompositorRecorder::Options options)
{
    const std::lock_guard lock(defaults().lock);
    defaults().options = std::move(options);
}

CompositorRecorder::Options RecorderDefaults::get()
{
    const std::lock_guard lock(defaults().lock);
    return defaults().options;
}

} // namespace ostrel
