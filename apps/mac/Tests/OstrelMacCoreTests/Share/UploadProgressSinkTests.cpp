/*
 * Checks that progress values reach only the handler set for their id, and that an id without a
 * handler is ignored.
 */
#include "Share/UploadProgressSink.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(UploadProgressSink, ReportsToTheRowsOwnHandlerWhichMayReplaceItself)
{
    auto& sink = UploadProgressSink::shared();
    sink.report("nobody", 0.5);
    std::vector<double> queued;
    std::vector<double> direct;
    sink.set("queued", [&](double value) {
        queued.push_back(value);
        // Removing itself from inside the call must be possible, and from then on 0.8 finds no
        // handler.
        UploadProgressSink::shared().set("queued", {});
    });
    sink.set("direct", [&](double value) { direct.push_back(value); });
    sink.report("direct", 0.15);
    sink.report("queued", 0.7);
    sink.report("queued", 0.8);
    sink.set("direct", {});
    EXPECT_EQ(queued, std::vector<double> {0.7});
    EXPECT_EQ(direct, std::vector<double> {0.15});
}

} // namespace
} // namespace ostrel
