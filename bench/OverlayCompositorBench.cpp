// What one frame of a layered edit costs the editor's compositor: a 1920 × 1080 canvas with two
// take pictures (a full-frame one and a placed half-size one with a click zoom), a card on
// layer 1 and a headline caption with a half fade, beside its anchor in the same run: one frame
// period of 33 ms at 30 frames a second, the time the player has for it.
#include "Kit/PlaybackOverlayCompositor.hpp"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <chrono>
#include <thread>

namespace {

using namespace ostrel;

PlayerFrame picture(int width, int height, std::uint8_t level)
{
    PlayerFrame frame;
    frame.width = width;
    frame.height = height;
    frame.bytesPerRow = static_cast<std::size_t>(width) * 4;
    frame.bgra.assign(frame.bytesPerRow * static_cast<std::size_t>(height), level);
    return frame;
}

OverlayInstruction layeredFrame()
{
    OverlayPiece lower;
    lower.trackID = 0;
    lower.kind = "video";
    OverlayPiece upper = lower;
    upper.trackID = 1;
    upper.layer = 1;
    upper.transform = MediaTransform::scale(0.5, 0.5).then(MediaTransform::translation(960, 540));
    upper.clicks = {ClickEvent {"c", 1000, 400, 300, 1, 0, "single", std::nullopt, ZoomEdit::standard()}};
    MotionInstance headline {"h", "headline", "caption", 1000, "c", {}};
    headline.params.text = "Chapter two";
    MotionInstance fade {"f", "transition", "camera", 1000, "c", {}};
    fade.params.durationMs = 1000;
    upper.motion = {headline, fade};
    OverlayPiece card;
    card.kind = "card";
    card.source = "What the studio records";
    card.layer = 1;
    return {MediaTimeRange {MediaTime::zero(), MediaTime {10, 1}}, {lower, upper, card}};
}

void composeLayeredFrame(benchmark::State& state)
{
    const auto screen = picture(1920, 1080, 120);
    const auto camera = picture(1920, 1080, 200);
    const PlaybackOverlayCompositor compositor({std::make_shared<const OverlayInstruction>(layeredFrame())});
    const std::vector<PlayerLayer> layers = {{&screen, {}, 0, 0}, {&camera, {}, 1, 1}};
    auto out = picture(1920, 1080, 0);
    for (auto _ : state) {
        compositor.compose(0.75, layers, out);
        benchmark::DoNotOptimize(out.bgra.data());
        benchmark::ClobberMemory();
    }
}

void framePeriod(benchmark::State& state)
{
    for (auto _ : state)
        std::this_thread::sleep_for(std::chrono::milliseconds(33));
}

} // namespace

BENCHMARK(composeLayeredFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(framePeriod)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    // Text needs a GUI application for its fonts; no window is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
