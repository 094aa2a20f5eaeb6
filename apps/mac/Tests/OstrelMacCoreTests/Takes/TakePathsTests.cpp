/*
 * Checks that a side file sits beside its movie and swaps only the last extension for the suffix.
 */
#include "Takes/TakePaths.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(TakePaths, NamesSideFilesFromTheMovieStem)
{
    struct Case {
        const char* movie;
        const char* suffix;
        const char* sideFile;
    };
    // Only ".mp4" is cut from "clip.final.mp4", and a path without a file name uses "take" as its
    // stem.
    const Case cases[] = {
        {"/a/b/take-2024-05-01-0930.mp4", "timeline.json", "/a/b/take-2024-05-01-0930.timeline.json"},
        {"/a/b/clip.final.mp4", "timeline.json", "/a/b/clip.final.timeline.json"},
        {"/a/b/clip", "editor.json", "/a/b/clip.editor.json"},
        {"/a/b/", "motion.json", "/a/b/take.motion.json"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.movie);
        EXPECT_EQ(TakePaths::sibling(item.movie, item.suffix), std::filesystem::path(item.sideFile));
    }
}

} // namespace
} // namespace ostrel
