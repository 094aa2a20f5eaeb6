#include "Platform/AudioCapture/PulseOtherPlayback.hpp"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/proplist.h>
#include <pulse/stream.h>
#include <pulse/sample.h>
#include <pulse/subscribe.h>

#include <unistd.h>

#include <algorithm>
#include <span>

namespace ostrel {

namespace {

// Each stream is held back this long before it counts: more than the server's delivery moments
// of two streams ever differ under load, so a late block costs no gap.
constexpr double primeSeconds = 0.06;
// A stream that lags by more than its priming plus this, the least it held over a second of the
// timeline, catches up, at the cost of a click where its oldest samples are dropped; less is out of
// step by less than a person notices.
constexpr double slackSeconds = 0.02;
// What each input's monitor stream delivers at once: the newest sample a stream holds when the
// timeline asks is late by up to that, which is the error of the mix's lag.
constexpr double fragmentSeconds = 0.005;
// A stream further ahead than this (it was read late, or before the timeline started) is cut back.
constexpr double mostSeconds = 0.3;

std::size_t framesOf(double seconds, int sampleRate)
{
    return static_cast<std::size_t>(seconds * std::max(sampleRate, 1));
}

} // namespace

struct PulseOtherPlayback::Callbacks {
    static void onEvent(pa_context* context, pa_subscription_event_type_t event, std::uint32_t index, void* data) noexcept
    {
        auto& owner = *static_cast<PulseOtherPlayback*>(data);
        if ((event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SINK_INPUT)
            return;
        if ((event & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE) {
            owner.drop(index);
            return;
        }
        // A new input, or one that changed: it may have moved onto the output or off it.
        owner.ask(pa_context_get_sink_input_info(context, index, onInputInfo, data));
    }

    static void onInputInfo(pa_context*, const pa_sink_input_info* info, int end, void* data) noexcept
    {
        if (info && end == 0)
            static_cast<PulseOtherPlayback*>(data)->consider(*info);
    }

    static void onStreamState(pa_stream* stream, void* data) noexcept
    {
        const auto& followed = *static_cast<Followed*>(data);
        if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
            followed.owner->drop(followed.input); // the input ended or moved away
    }

    static void onReadable(pa_stream*, std::size_t, void* data) noexcept
    {
        const auto& followed = *static_cast<Followed*>(data);
        followed.owner->read(followed);
    }
};

PulseOtherPlayback::PulseOtherPlayback(pa_context* context, Output output)
    : m_context(context)
    , m_output(std::move(output))
    , m_processID(std::to_string(::getpid()))
    , m_mix(m_output.channels,
          {.prime = framesOf(primeSeconds, m_output.sampleRate), .most = framesOf(mostSeconds, m_output.sampleRate),
              .window = framesOf(1, m_output.sampleRate), .slack = framesOf(slackSeconds, m_output.sampleRate)})
{
    pa_context_set_subscribe_callback(m_context, Callbacks::onEvent, this);
    ask(pa_context_subscribe(m_context, PA_SUBSCRIPTION_MASK_SINK_INPUT, nullptr, nullptr));
    ask(pa_context_get_sink_input_info_list(m_context, Callbacks::onInputInfo, this));
}

PulseOtherPlayback::~PulseOtherPlayback()
{
    pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
    for (pa_operation* operation : m_asking) {
        pa_operation_cancel(operation);
        pa_operation_unref(operation);
    }
    while (!m_followed.empty())
        drop(m_followed.begin()->first);
}

double PulseOtherPlayback::lagSeconds() const
{
    return static_cast<double>(framesOf(primeSeconds, m_output.sampleRate)) / std::max(m_output.sampleRate, 1);
}

void PulseOtherPlayback::ask(pa_operation* operation)
{
    std::erase_if(m_asking, [](pa_operation* asked) {
        if (pa_operation_get_state(asked) == PA_OPERATION_RUNNING)
            return false;
        pa_operation_unref(asked);
        return true;
    });
    if (operation)
        m_asking.push_back(operation);
}

void PulseOtherPlayback::consider(const pa_sink_input_info& info)
{
    const char* processID = pa_proplist_gets(info.proplist, PA_PROP_APPLICATION_PROCESS_ID);
    const bool ours = processID && m_processID == processID;
    if (info.sink == m_output.sinkIndex && !ours)
        follow(info.index);
    else
        drop(info.index);
}

void PulseOtherPlayback::follow(std::uint32_t input)
{
    if (m_followed.contains(input))
        return;
    const pa_sample_spec spec {PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(m_output.sampleRate),
        static_cast<std::uint8_t>(m_output.channels)};
    pa_channel_map map {};
    pa_channel_map_init_extend(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT);
    pa_stream* stream = pa_stream_new(m_context, "OstrelMac system sound", &spec, &map);
    if (!stream)
        return;
    auto followed = std::make_unique<Followed>(Followed {this, input, stream});
    pa_stream_set_state_callback(stream, Callbacks::onStreamState, followed.get());
    pa_stream_set_read_callback(stream, Callbacks::onReadable, followed.get());
    pa_buffer_attr attributes {};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.fragsize = static_cast<std::uint32_t>(framesOf(fragmentSeconds, m_output.sampleRate) * pa_frame_size(&spec));
    if (pa_stream_set_monitor_stream(stream, input) < 0
        || pa_stream_connect_record(stream, m_output.monitorSource.c_str(), &attributes,
               static_cast<pa_stream_flags_t>(PA_STREAM_DONT_MOVE | PA_STREAM_ADJUST_LATENCY))
            < 0) {
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_set_read_callback(stream, nullptr, nullptr);
        pa_stream_unref(stream);
        return;
    }
    m_followed.emplace(input, std::move(followed));
    m_mix.add(input);
}

void PulseOtherPlayback::drop(std::uint32_t input)
{
    const auto found = m_followed.find(input);
    if (found == m_followed.end())
        return;
    pa_stream* stream = found->second->stream;
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    if (pa_stream_get_state(stream) == PA_STREAM_READY)
        pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    m_followed.erase(found);
    m_mix.remove(input);
}

void PulseOtherPlayback::read(const Followed& followed)
{
    const std::size_t frameBytes = sizeof(float) * static_cast<std::size_t>(std::max(m_output.channels, 1));
    while (pa_stream_readable_size(followed.stream) > 0) {
        const void* data = nullptr;
        std::size_t bytes = 0;
        if (pa_stream_peek(followed.stream, &data, &bytes) < 0 || bytes == 0)
            return;
        if (data)
            m_mix.push(followed.input, std::span(static_cast<const float*>(data), bytes / sizeof(float)));
        else
            m_mix.pushSilence(followed.input, bytes / frameBytes);
        pa_stream_drop(followed.stream);
    }
}

} // namespace ostrel
