// The tests' split of a session's per-source note into files that fell behind and real faults.
#include "SourceNote.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(SourceNote, SeparatesFilesThatFellBehindFromEveryOtherFailure)
{
    const struct {
        std::string note;
        std::vector<std::string> behind;
        std::string rest;
    } cases[] {
        {"", {}, ""},
        {"Camera: queued. Other sources continue.", {"Camera: queued"}, ""},
        {"Screen: queued. Other sources continue. Desk Camera: backpressure. Other sources continue.",
            {"Screen: queued", "Desk Camera: backpressure"}, ""},
        {"Notes: writer. Other sources continue. Camera: queued. Other sources continue.", {"Camera: queued"},
            "Notes: writer. Other sources continue."},
        {"Screen was opened directly. Camera: queued. Other sources continue.", {"Camera: queued"},
            "Screen was opened directly."},
        {"Mic: append disk full: queued later. Other sources continue.", {}, "Mic: append disk full: queued later. Other sources continue."},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.note);
        const auto split = testing::splitSourceNote(each.note);
        EXPECT_EQ(split.behind, each.behind);
        EXPECT_EQ(split.rest, each.rest);
    }
}

} // namespace
} // namespace ostrel
