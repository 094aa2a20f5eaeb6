// Flagging one chat line of 1 MiB (Twitch's longest; YouTube sets no limit) from an author seen
// for the first time, beside the anchor: normalizing that same text, which flagging does anyway.
// The line is a single link in ASCII, or accented letters, which take the Unicode path.
#include "Live/Chat/AnswerBook.hpp"
#include "Live/Chat/ChatFlags.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace ostrel;

std::string longLink()
{
    return "https://" + std::string(std::size_t(1) << 20, 'b');
}

std::string accented()
{
    std::string text;
    while (text.size() < (std::size_t(1) << 20))
        text += "caf\u00E9 ";
    return text;
}

void flag(benchmark::State& state, const std::string& text)
{
    ChatMessage message;
    message.id = "m1";
    message.platform = StreamPlatform::twitch;
    message.author = "first-time";
    message.text = text;
    const AnswerBook book;
    for (auto _ : state) {
        ChatFlags flags;
        benchmark::DoNotOptimize(flags.apply(message, "streamer", "Sam Host", book, std::chrono::system_clock::now()));
    }
}

void normalize(benchmark::State& state, const std::string& text)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(AnswerBook::normalize(text));
}

BENCHMARK_CAPTURE(flag, link, longLink())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(normalize, link, longLink())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(flag, accented, accented())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(normalize, accented, accented())->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
