/*
 * Checks that a path is shown with `~` in place of the home folder when it is that folder or lies
 * below it, and otherwise as it stands.
 */
#include "Support/HomeDisplay.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(HomeDisplay, AbbreviatesOnlyTheHomeFolderAndWhatLiesBelowIt)
{
    // The home folder is handed in as text, so no case depends on the machine's own. `/home/alice`
    // begins with the letters of `/home/al`, so a plain prefix comparison would give `~ice`.
    const struct {
        const char* label;
        const char* path;
        const char* home;
        const char* shown;
    } cases[] = {
        {"the home folder itself", "/home/al", "/home/al", "~"},
        {"a folder below it", "/home/al/Movies/Ostrel", "/home/al", "~/Movies/Ostrel"},
        {"home written with a slash", "/home/al/Movies", "/home/al/", "~/Movies"},
        {"a sibling whose name starts with home's", "/home/alice", "/home/al", "/home/alice"},
        {"a path elsewhere", "/media/disk/takes", "/home/al", "/media/disk/takes"},
        {"no home known", "/home/al/Movies", "", "/home/al/Movies"},
        {"home at the root", "/takes", "/", "/takes"},
        {"an empty path", "", "/home/al", ""},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.label);
        EXPECT_EQ(HomeDisplay::abbreviated(each.path, each.home), each.shown);
    }
}

} // namespace
} // namespace ostrel
