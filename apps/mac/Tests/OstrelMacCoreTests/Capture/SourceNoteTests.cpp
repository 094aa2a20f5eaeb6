// The tests' split of a session's per-source note into files that fell behind, files that held a
// picture, and real faults.
#include "SourceNote.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// A note cannot simply be cut at each full stop: "Camera 2: Not connected. Skipped." is one entry
// with a stop inside, and "0.9 s" contains one as well.
TEST(SourceNote, SeparatesFilesThatFellBehindOrHeldAPictureFromEveryOtherFailure)
{
    // A row that leaves out held expects an empty map. In behind, each entry keeps its name and
    // reason but loses "Other sources continue."; in rest, the text stays whole. The reason must
    // match in full: "Camera: queued" counts as behind, whereas "append disk full: queued later"
    // remains a real fault.
    const struct {
        std::string note;
        std::vector<std::string> behind;
        std::string rest;
        std::map<std::string, double> held;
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
        {"Screen: its encoder fell behind, so its file holds a picture longer in places (0.9 s in all).", {}, "",
            {{"Screen", 0.9}}},
        {"Camera 2: Not connected. Skipped. Desk Camera: its encoder fell behind, so its file holds a picture longer in places "
         "(12.5 s in all). Screen: queued. Other sources continue. Notes: its encoder fell behind, so its file holds a picture "
         "longer in places (0.5 s in all).",
            {"Screen: queued"}, "Camera 2: Not connected. Skipped.", {{"Desk Camera", 12.5}, {"Notes", 0.5}}},
    };
    // All three parts are compared for each note, so a sentence that lands in two parts, or in
    // none, fails the row.
    for (const auto& each : cases) {
        SCOPED_TRACE(each.note);
        const auto split = testing::splitSourceNote(each.note);
        EXPECT_EQ(split.behind, each.behind);
        EXPECT_EQ(split.rest, each.rest);
        // The seconds are read from the sentence as a number, so "(12.5 s in all)" becomes 12.5
        // under "Desk Camera".
        EXPECT_EQ(split.held, each.held);
    }
}

} // namespace
} // namespace ostrel
