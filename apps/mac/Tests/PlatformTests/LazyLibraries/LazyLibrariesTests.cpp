// The libraries loaded on first use, called through their stubs as the studio calls them: the
// first call of each function goes through the loader, so these check that what a call carries
// (integers, floating point, structures in registers, a variadic list) arrives whole that first
// time, from many threads at once, and that an exception comes back through a stub. Each test runs
// in its own process, so each meets the functions before their first call.
#include "Platform/LazyLibraries/LazyLibraries.hpp"

#include <gtest/gtest.h>

#include <opencv2/dnn.hpp>

extern "C" {
#include <libavutil/avutil.h>
#include <libavutil/display.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
#include <libavutil/rational.h>
}

#include <barrier>
#include <cstdint>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace ostrel {
namespace {

int preparations = 0;
std::string logged;

void capture(void*, int, const char* format, va_list arguments)
{
    char line[256];
    std::vsnprintf(line, sizeof line, format, arguments);
    logged += line;
}

// Itself a first call into the library, made from within the first call of another function.
void prepare()
{
    ++preparations;
    av_log_set_callback(capture);
}

// First in the file: the hook must be set before anything in this process calls the libraries.
TEST(LazyLibraries, ThePreparationRunsOnceBeforeTheFirstFunctionAndMayCallTheLibrariesItself)
{
    LazyLibraries::beforeFirstUse(&prepare);
    av_log(nullptr, AV_LOG_ERROR, "%s %d %.2f %lld|", "first", 42, 2.5, 1LL << 40);
    av_log(nullptr, AV_LOG_ERROR, "%s|", "second");
    EXPECT_EQ(preparations, 1);
    EXPECT_EQ(logged, "first 42 2.50 1099511627776|second|") << "the callback was in place for the first message";
}

TEST(LazyLibraries, AFirstCallCarriesFloatingPointStructuresAndPointersWhole)
{
    const AVRational threeQuarters = av_d2q(0.75, 100);
    EXPECT_EQ(threeQuarters.num, 3);
    EXPECT_EQ(threeQuarters.den, 4);
    EXPECT_EQ(av_rescale_q(90000, AVRational {1, 90000}, AVRational {1, 1000}), 1000);
    EXPECT_EQ(av_compare_ts(1, AVRational {1, 2}, 2, AVRational {1, 3}), -1);
    std::int32_t matrix[9];
    av_display_rotation_set(matrix, 90.0);
    // The library reads back the opposite sense of what it was given.
    EXPECT_DOUBLE_EQ(av_display_rotation_get(matrix), -90.0);
    char* copy = av_strdup("take");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "take");
    av_free(copy);
}

TEST(LazyLibraries, FirstCallsFromManyThreadsAtOnceAllReachTheirFunctions)
{
    constexpr int threads = 16;
    std::barrier start(threads);
    std::vector<int> wrong(threads, 0);
    {
        std::vector<std::jthread> running;
        for (int index = 0; index < threads; ++index)
            running.emplace_back([&, index] {
                start.arrive_and_wait();
                const AVRational half = av_d2q(0.5, 10);
                if (half.num != 1 || half.den != 2)
                    ++wrong[index];
                if (av_rescale(index, 3, 1) != index * 3)
                    ++wrong[index];
            });
    }
    EXPECT_EQ(wrong, std::vector<int>(threads, 0));
}

TEST(LazyLibraries, AnExceptionThrownInALoadedLibraryReachesTheCaller)
{
    try {
        (void)cv::dnn::readNetFromONNX("/nonexistent/model.onnx");
        FAIL() << "reading a missing model throws";
    } catch (const std::exception& error) {
        EXPECT_NE(std::strstr(error.what(), "model.onnx"), nullptr) << error.what();
    }
}

TEST(LazyLibraries, PreloadingLeavesEveryFunctionCallable)
{
    LazyLibraries::preload();
    LazyLibraries::preload();
    EXPECT_EQ(av_rescale(7, 6, 3), 14);
}

} // namespace
} // namespace ostrel
