#include "Platform/CaptureDevices/PulseSourceWatch.hpp"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/rtclock.h>
#include <pulse/subscribe.h>
#include <pulse/timeval.h>
#include <pulse/thread-mainloop.h>

#include <map>
#include <string>

namespace ostrel {

struct PulseSourceWatch::State {
    CaptureDevices::Removed removed;
    CaptureDevices::Arrived arrived;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    // Microphones by index; monitors are left out.
    std::map<std::uint32_t, std::string> names;
    bool timedOut = false;
    bool listed = false;

    ~State()
    {
        if (loop)
            pa_threaded_mainloop_stop(loop);
        if (context) {
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        if (loop)
            pa_threaded_mainloop_free(loop);
    }
};

namespace {

void onState(pa_context*, void* data)
{
    pa_threaded_mainloop_signal(static_cast<PulseSourceWatch::State*>(data)->loop, 0);
}

// Wakes the wait for the connection once its two seconds are up.
void onTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data)
{
    auto* state = static_cast<PulseSourceWatch::State*>(data);
    state->timedOut = true;
    pa_threaded_mainloop_signal(state->loop, 0);
}

void onSource(pa_context*, const pa_source_info* info, int end, void* data)
{
    auto* state = static_cast<PulseSourceWatch::State*>(data);
    if (end != 0) {
        state->listed = true;
        pa_threaded_mainloop_signal(state->loop, 0);
        return;
    }
    if (!info || !info->name || info->monitor_of_sink != PA_INVALID_INDEX)
        return;
    state->names[info->index] = info->name;
    // Once the server's list is in, a source told of is one that came.
    if (!state->listed || !state->arrived)
        return;
    try {
        state->arrived(info->name);
    } catch (...) {
        // A C callback: what the receiver throws cannot travel on.
    }
}

void onEvent(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index, void* data)
{
    auto* state = static_cast<PulseSourceWatch::State*>(data);
    if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SOURCE)
        return;
    switch (type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) {
    case PA_SUBSCRIPTION_EVENT_NEW:
        if (pa_operation* operation = pa_context_get_source_info_by_index(context, index, onSource, state))
            pa_operation_unref(operation);
        return;
    case PA_SUBSCRIPTION_EVENT_REMOVE: {
        const auto found = state->names.find(index);
        if (found == state->names.end())
            return;
        const std::string name = found->second;
        state->names.erase(found);
        if (!state->removed)
            return;
        try {
            state->removed(name);
        } catch (...) {
            // A C callback: what the receiver throws cannot travel on.
        }
        return;
    }
    default:
        return;
    }
}

} // namespace

PulseSourceWatch::PulseSourceWatch(std::unique_ptr<State> state) : m_state(std::move(state)) {}

std::unique_ptr<PulseSourceWatch> PulseSourceWatch::start(CaptureDevices::Removed removed,
    CaptureDevices::Arrived arrived)
{
    auto state = std::make_unique<State>();
    state->removed = std::move(removed);
    state->arrived = std::move(arrived);
    state->loop = pa_threaded_mainloop_new();
    if (!state->loop)
        return nullptr;
    state->context = pa_context_new(pa_threaded_mainloop_get_api(state->loop), "OstrelMac");
    if (!state->context)
        return nullptr;
    pa_context_set_state_callback(state->context, onState, state.get());
    if (pa_context_connect(state->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0
        || pa_threaded_mainloop_start(state->loop) < 0)
        return nullptr;
    pa_threaded_mainloop_lock(state->loop);
    pa_time_event* timeout = pa_context_rttime_new(state->context, pa_rtclock_now() + 2 * PA_USEC_PER_SEC, onTimeout, state.get());
    pa_context_state_t status = pa_context_get_state(state->context);
    while (status != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(status) && !state->timedOut) {
        pa_threaded_mainloop_wait(state->loop);
        status = pa_context_get_state(state->context);
    }
    const auto release = [&] {
        if (timeout)
            pa_threaded_mainloop_get_api(state->loop)->time_free(timeout);
        pa_threaded_mainloop_unlock(state->loop);
    };
    if (status != PA_CONTEXT_READY) {
        release();
        return nullptr;
    }
    pa_context_set_subscribe_callback(state->context, onEvent, state.get());
    if (pa_operation* operation = pa_context_subscribe(state->context, PA_SUBSCRIPTION_MASK_SOURCE, nullptr, nullptr))
        pa_operation_unref(operation);
    // The names are known before the watch is handed out, so a removal right after it is seen.
    if (pa_operation* operation = pa_context_get_source_info_list(state->context, onSource, state.get())) {
        while (!state->listed && !state->timedOut && pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
            pa_threaded_mainloop_wait(state->loop);
        pa_operation_unref(operation);
    }
    release();
    return std::make_unique<PulseSourceWatch>(std::move(state));
}

PulseSourceWatch::~PulseSourceWatch() = default;

} // namespace ostrel
