/*
 * Asks the PulseAudio server for its default source and its source list over a short-lived
 * connection, running the main loop on the calling thread until both answers are in. The callbacks
 * fill a Query on the stack and count down its pending answers. A failed connection, a failed
 * source list or a timeout gives an empty result, never a partial one.
 */
#include "Platform/CaptureDevices/PulseMicrophones.hpp"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>

#include <algorithm>
#include <chrono>

namespace ostrel {

namespace {

struct Query {
    PulseSourceList result;
    std::vector<CaptureDevice> monitors;
    // Answers still awaited: one for the server info, one for the whole source list.
    int pending = 0;
    bool failed = false;
};

void onServer(pa_context*, const pa_server_info* info, void* data)
{
    auto* query = static_cast<Query*>(data);
    if (info && info->default_source_name)
        query->result.defaultSource = info->default_source_name;
    // Counts down even when the info is null, or the wait would run to its deadline; the default
    // source then stays unset.
    --query->pending;
}

void onSource(pa_context*, const pa_source_info* info, int end, void* data)
{
    auto* query = static_cast<Query*>(data);
    // Called once per source with end at 0, then once more without a source: positive after the
    // last one, negative on an error.
    if (end != 0) {
        if (end < 0)
            query->failed = true;
        --query->pending;
        return;
    }
    if (!info || !info->name)
        return;
    CaptureDevice device{info->name, info->description ? info->description : ""};
    if (info->monitor_of_sink != PA_INVALID_INDEX)
        query->monitors.push_back(std::move(device));
    else
        query->result.microphones.push_back(std::move(device));
}

} // namespace

PulseSourceList PulseMicrophones::list()
{
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop)
        return {};
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "OstrelMac");
    Query query;
    // One deadline covers connecting and querying together, so a connection that takes 1.5 seconds
    // leaves half a second for the answers.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    const auto spin = [&](auto&& done) {
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            // The poll timeout is in microseconds, so a silent server still lets the deadline be
            // checked about every 0.1 seconds.
            if (pa_mainloop_prepare(loop, 100000) < 0 || pa_mainloop_poll(loop) < 0 || pa_mainloop_dispatch(loop) < 0)
                return false;
        }
        return true;
    };
    bool ready = false;
    if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        ready = spin([&] {
            const pa_context_state_t state = pa_context_get_state(context);
            // A failed or ended connection also stops the wait, hence the second look at the state
            // after it.
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        }) && pa_context_get_state(context) == PA_CONTEXT_READY;
    }
    if (ready) {
        // Set before the requests go out; a request that cannot be made takes its own share back,
        // as no callback will.
        query.pending = 2;
        if (pa_operation* operation = pa_context_get_server_info(context, onServer, &query))
            pa_operation_unref(operation);
        else
            --query.pending;
        if (pa_operation* operation = pa_context_get_source_info_list(context, onSource, &query))
            pa_operation_unref(operation);
        else
            --query.pending;
        if (!spin([&] { return query.pending <= 0 || query.failed; }))
            query.failed = true;
    }
    if (context) {
        // The context goes before the loop it runs on, and both go before the Query that late
        // callbacks would write to.
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    pa_mainloop_free(loop);
    if (!ready || query.failed)
        return {};
    // A server whose default source is a monitor (a machine without a microphone, or one set up
    // so) records that monitor for "the default microphone"; it is listed, so that the source the
    // studio records by default can be picked and is found connected.
    if (query.result.defaultSource) {
        const auto monitor = std::find_if(query.monitors.begin(), query.monitors.end(),
            [&](const CaptureDevice& device) { return device.uniqueID == *query.result.defaultSource; });
        if (monitor != query.monitors.end())
            query.result.microphones.push_back(std::move(*monitor));
    }
    // A member of a local is not moved implicitly, so without the move the lists would be copied.
    return std::move(query.result);
}

} // namespace ostrel
