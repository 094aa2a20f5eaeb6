/*
 * Runs interleaved sound through a small libavfilter graph: a buffer source, one or more atempo
 * steps, a format step and a buffer sink. The constructor builds the graph, process() feeds a
 * block and collects whatever the sink has ready, and finish() flushes the rest, so it comes after
 * the last process(). With no graph, because the rate is 1 or building failed, sound passes
 * through at its own speed.
 */
#include "Platform/Media/PlayerTempo.hpp"

#include "Platform/Media/PlayerDecoder.hpp"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

#include <fmt/format.h>

#include <cmath>
#include <string>

namespace ostrel::detail {

// The filter graph owns both contexts, so freeing it releases them too, even when it was only half
// built.
struct PlayerTempo::Graph {
    AVFilterGraph* graph = nullptr;
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
    // Frames handed in so far, which is the next block's timestamp in the source's 1/48000 s time
    // base.
    std::int64_t pts = 0;

    ~Graph() { avfilter_graph_free(&graph); }
};

// "atempo=2,atempo=2" for 4, "atempo=0.5,atempo=0.5" for 0.25: each step within atempo's 0.5…2.
static std::string tempoChain(double rate)
{
    std::string chain;
    double left = rate;
    // A rate of 3 takes one step of 2 and leaves 1.5, giving "atempo=2,atempo=1.5"; the tolerance
    // keeps rounding errors from adding a step.
    while (left > 2.0 + 1e-9 || left < 0.5 - 1e-9) {
        const double step = left > 2.0 ? 2.0 : 0.5;
        chain += chain.empty() ? "" : ",";
        chain += fmt::format("atempo={}", step);
        left /= step;
    }
    chain += chain.empty() ? "" : ",";
    chain += fmt::format("atempo={}", left);
    return chain;
}

static std::unique_ptr<PlayerTempo::Graph> makeGraph(double rate)
{
    auto made = std::make_unique<PlayerTempo::Graph>();
    made->graph = avfilter_graph_alloc();
    if (!made->graph)
        return nullptr;
    const auto arguments = fmt::format("time_base=1/{}:sample_rate={}:sample_fmt=flt:channel_layout=stereo",
        PlayerDecoder::sampleRate, PlayerDecoder::sampleRate);
    if (avfilter_graph_create_filter(&made->source, avfilter_get_by_name("abuffer"), "in", arguments.c_str(), nullptr, made->graph) < 0)
        return nullptr;
    if (avfilter_graph_create_filter(&made->sink, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr, made->graph) < 0)
        return nullptr;
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    // The names are seen from outside the chain: the source's open output feeds the chain's input,
    // and the sink's input takes the chain's output.
    outputs->name = av_strdup("in");
    outputs->filter_ctx = made->source;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = made->sink;
    const auto chain = tempoChain(rate) + fmt::format(",aformat=sample_fmts=flt:sample_rates={}:channel_layouts=stereo",
        PlayerDecoder::sampleRate);
    const int parsed = avfilter_graph_parse_ptr(made->graph, chain.c_str(), &inputs, &outputs, nullptr);
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    if (parsed < 0 || avfilter_graph_config(made->graph, nullptr) < 0)
        return nullptr;
    return made;
}

PlayerTempo::PlayerTempo(double rate)
{
    if (std::fabs(rate - 1) > 1e-6)
        m_graph = makeGraph(rate);
}

PlayerTempo::~PlayerTempo() = default;

static std::vector<float> pulled(PlayerTempo::Graph& graph)
{
    std::vector<float> out;
    AVFrame* frame = av_frame_alloc();
    // A negative answer means that the graph wants more input, has ended or has failed; each stops
    // the loop.
    while (av_buffersink_get_frame(graph.sink, frame) >= 0) {
        const auto* samples = reinterpret_cast<const float*>(frame->data[0]);
        out.insert(out.end(), samples, samples + static_cast<std::size_t>(frame->nb_samples) * PlayerDecoder::channels);
        av_frame_unref(frame);
    }
    av_frame_free(&frame);
    return out;
}

std::vector<float> PlayerTempo::process(const float* interleaved, std::size_t frames)
{
    if (!m_graph)
        return {interleaved, interleaved + frames * PlayerDecoder::channels};
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_SAMPLE_FMT_FLT;
    frame->sample_rate = PlayerDecoder::sampleRate;
    av_channel_layout_default(&frame->ch_layout, PlayerDecoder::channels);
    frame->nb_samples = static_cast<int>(frames);
    frame->pts = m_graph->pts;
    m_graph->pts += static_cast<std::int64_t>(frames);
    bool fed = false;
    if (av_frame_get_buffer(frame, 0) >= 0) {
        std::copy_n(interleaved, frames * PlayerDecoder::channels, reinterpret_cast<float*>(frame->data[0]));
        // On success the source takes over the frame's buffer and leaves the frame empty, so
        // freeing the frame afterwards is right in both cases.
        fed = av_buffersrc_add_frame(m_graph->source, frame) >= 0;
    }
    av_frame_free(&frame);
    // A graph that refuses a block loses that block only; the clock still counts what is written.
    return fed ? pulled(*m_graph) : std::vector<float>{};
}

std::vector<float> PlayerTempo::finish()
{
    if (!m_graph)
        return {};
    // A null frame marks the end of input, which makes atempo give out its buffered tail.
    if (av_buffersrc_add_frame(m_graph->source, nullptr) < 0)
        return {};
    return pulled(*m_graph);
}

} // namespace ostrel::detail
