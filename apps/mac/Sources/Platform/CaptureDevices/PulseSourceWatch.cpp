#include "Platform/CaptureDevices/PulseSourceWatch.hpp"

#include "Platform/VirtualCamera/UniqueFd.hpp"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/subscribe.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <system_error>
#include <thread>

#include <sys/eventfd.h>
#include <unistd.h>

namespace ostrel {

namespace {

using Clock = std::chrono::steady_clock;

// How long a server may take to accept the connection, and then to list its sources.
constexpr auto answerLimit = std::chrono::seconds(2);

} // namespace

struct PulseSourceWatch::State {
    CaptureDevices::Removed removed;
    CaptureDevices::Arrived arrived;

    // Used on the watch's thread only once it runs.
    pa_mainloop* loop = nullptr;
    // Sources by index, as the server told of them.
    std::map<std::uint32_t, std::string> names;
    // The server's list is in: a source told of from now on is one that came.
    bool listed = false;
    // The next list's sources are reported as arrived: asked for, or the server was away.
    bool reportsList = false;

    // Written to end the thread's wait in the main loop.
    UniqueFd wake;

    // The start waits until the first attempt has its answer.
    std::mutex mutex;
    std::condition_variable answered;
    bool firstAnswered = false;

    std::jthread thread;

    ~State()
    {
        // The thread uses the loop: it ends first.
        if (thread.joinable()) {
            thread.request_stop();
            thread.join();
        }
        if (loop)
            pa_mainloop_free(loop);
    }
};

namespace {

using State = PulseSourceWatch::State;

void report(const std::function<void(const std::string&)>& receiver, const std::string& name) noexcept
{
    if (!receiver)
        return;
    try {
        receiver(name);
    } catch (...) {
        // A C callback's thread: what the receiver throws cannot travel on.
    }
}

void onSource(pa_context*, const pa_source_info* info, int end, void* data) noexcept
{
    auto& state = *static_cast<State*>(data);
    if (end != 0) {
        state.listed = true;
        state.reportsList = false;
        return;
    }
    if (!info || !info->name)
        return;
    const bool known = state.names.contains(info->index);
    state.names[info->index] = info->name;
    if (!known && (state.listed || state.reportsList))
        report(state.arrived, info->name);
}

void onEvent(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index, void* data) noexcept
{
    auto& state = *static_cast<State*>(data);
    if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SOURCE)
        return;
    switch (type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) {
    case PA_SUBSCRIPTION_EVENT_NEW:
        if (pa_operation* operation = pa_context_get_source_info_by_index(context, index, onSource, &state))
            pa_operation_unref(operation);
        return;
    case PA_SUBSCRIPTION_EVENT_REMOVE: {
        const auto found = state.names.find(index);
        if (found == state.names.end())
            return;
        const std::string name = found->second;
        state.names.erase(found);
        report(state.removed, name);
        return;
    }
    default:
        return;
    }
}

void onWake(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void*) noexcept
{
    std::uint64_t count = 0;
    (void)::read(fd, &count, sizeof count);
}

// One connection to the server, ended (with its callbacks) when it goes out of scope.
class Connection {
public:
    explicit Connection(State& state)
        : m_context(pa_context_new(pa_mainloop_get_api(state.loop), "OstrelMac"))
    {
        if (!m_context)
            return;
        pa_context_set_subscribe_callback(m_context, onEvent, &state);
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            m_failed = true;
    }
    ~Connection()
    {
        if (!m_context)
            return;
        pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    [[nodiscard]] pa_context* context() const { return m_context; }
    [[nodiscard]] bool isReady() const { return m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY; }
    // Failed, or ended by the server.
    [[nodiscard]] bool isOver() const
    {
        return !m_context || m_failed || !PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context));
    }

private:
    pa_context* m_context;
    bool m_failed = false;
};

// Runs the main loop until `done` holds, `deadline` passes or the watch is stopped; whether
// `done` holds then.
bool runUntil(State& state, const std::stop_token& stop, std::optional<Clock::time_point> deadline,
    const std::function<bool()>& done)
{
    while (!stop.stop_requested() && !done()) {
        int timeout = -1;
        if (deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(*deadline - Clock::now());
            if (left.count() <= 0)
                return false;
            timeout = static_cast<int>(left.count());
        }
        if (pa_mainloop_prepare(state.loop, timeout) < 0 || pa_mainloop_poll(state.loop) < 0
            || pa_mainloop_dispatch(state.loop) < 0)
            return false;
    }
    return done();
}

void noteAnswered(State& state)
{
    {
        const std::lock_guard lock(state.mutex);
        state.firstAnswered = true;
    }
    state.answered.notify_all();
}

// One connection from its start until the server goes away or the watch stops.
void watchOnce(State& state, const std::stop_token& stop)
{
    const Connection connection(state);
    const bool ready = !connection.isOver()
        && runUntil(state, stop, Clock::now() + answerLimit, [&] { return connection.isReady() || connection.isOver(); })
        && connection.isReady();
    if (!ready) {
        // What the server lists once it answers came while it was away.
        state.reportsList = true;
        return;
    }
    pa_context* context = connection.context();
    if (pa_operation* operation = pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SOURCE, nullptr, nullptr))
        pa_operation_unref(operation);
    if (pa_operation* operation = pa_context_get_source_info_list(context, onSource, &state))
        pa_operation_unref(operation);
    (void)runUntil(state, stop, Clock::now() + answerLimit, [&] { return state.listed || connection.isOver(); });
    noteAnswered(state);
    (void)runUntil(state, stop, std::nullopt, [&] { return connection.isOver(); });
    if (stop.stop_requested())
        return;
    // The server went away, and its sources with it.
    const std::map<std::uint32_t, std::string> gone = std::move(state.names);
    state.names.clear();
    state.listed = false;
    state.reportsList = true;
    for (const auto& [index, name] : gone)
        report(state.removed, name);
}

void run(State& state, const std::stop_token& stop) noexcept
{
    pa_mainloop_api* api = pa_mainloop_get_api(state.loop);
    pa_io_event* woken = api->io_new(api, state.wake.get(), PA_IO_EVENT_INPUT, onWake, nullptr);
    {
        const std::stop_callback wake(stop, [&state] {
            const std::uint64_t one = 1;
            (void)::write(state.wake.get(), &one, sizeof one);
        });
        while (!stop.stop_requested()) {
            watchOnce(state, stop);
            noteAnswered(state);
            // The pause before the next attempt: the loop sleeps in its poll, which the stop wakes.
            (void)runUntil(state, stop, Clock::now() + PulseSourceWatch::retryPace, [] { return false; });
        }
    }
    if (woken)
        api->io_free(woken);
}

} // namespace

PulseSourceWatch::PulseSourceWatch(std::unique_ptr<State> state) : m_state(std::move(state)) {}

std::unique_ptr<PulseSourceWatch> PulseSourceWatch::start(CaptureDevices::Removed removed,
    CaptureDevices::Arrived arrived, ListedAtStart listed)
{
    auto state = std::make_unique<State>();
    state->removed = std::move(removed);
    state->arrived = std::move(arrived);
    state->reportsList = listed == ListedAtStart::reported;
    state->loop = pa_mainloop_new();
    state->wake = UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!state->loop || !state->wake.isOpen())
        return nullptr;
    try {
        state->thread = std::jthread([raw = state.get()](std::stop_token stop) { run(*raw, stop); });
    } catch (const std::system_error&) {
        return nullptr;
    }
    // A watch that reports what is listed as arrived has no use for the list before it returns.
    if (!state->removed && listed == ListedAtStart::reported)
        return std::make_unique<PulseSourceWatch>(std::move(state));
    {
        // The thread gives up on a first attempt after its own limits; this bound only keeps a
        // start from waiting on a thread that never got to run.
        std::unique_lock lock(state->mutex);
        state->answered.wait_for(lock, 2 * answerLimit + std::chrono::seconds(1), [&] { return state->firstAnswered; });
    }
    return std::make_unique<PulseSourceWatch>(std::move(state));
}

PulseSourceWatch::~PulseSourceWatch() = default;

} // namespace ostrel
