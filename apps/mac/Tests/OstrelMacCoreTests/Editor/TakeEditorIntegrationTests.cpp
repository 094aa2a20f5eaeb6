/*
 * Loads a take whose timeline gives no length and holds only unusable clips, using a movie with a
 * readable duration of about two seconds.
 */
#include "Support/FileManager.hpp"
#include "Takes/TakeEditor.hpp"
#include "Takes/TakePaths.hpp"

#include "TakeFixtures.hpp"
#include "TestHome.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::TestHome;

TEST(TakeEditorLoadIntegration, ADocumentWithoutLengthTakesTheMoviesAndEmptyClipsBecomeTheWholeTake)
{
    const auto movie = TestHome::path() / "take.mp4";
    testing::makeTake(movie, 2);
    auto timeline = TimelineDocument::quick(movie.string(), 0, TranscriptStatus::unavailable());
    // The first clip has no length and the second ends before it starts, so both are discarded and
    // one full clip replaces them.
    timeline.clips = {{"clip-1", 500, 500}, {"clip-2", 900, 100}};
    testing::writeText(TakePaths::sibling(movie, "timeline.json"), timeline.json().dump());

    // Argument and document both say 0, which leaves the movie as the source of the length. The 40
    // ms margin allows for the duration not landing exactly on 2000.
    const auto pair = TakeEditor::loadPair(movie, 0, FileManager::standard());
    EXPECT_NEAR(static_cast<double>(pair.timeline.durationMs), 2000.0, 40.0);
    EXPECT_EQ(pair.timeline.clips, std::vector<TimelineClip>{TimelineClip::full(pair.timeline.durationMs)});
    EXPECT_EQ(pair.timeline.trimStartMs, 0u);
    EXPECT_EQ(pair.timeline.trimEndMs, pair.timeline.durationMs);
}

} // namespace
} // namespace ostrel
