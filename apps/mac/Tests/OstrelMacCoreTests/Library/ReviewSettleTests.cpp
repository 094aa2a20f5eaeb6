#include "Library/ReviewSettle.hpp"

#include "Home/LegacyPaths.hpp"
#include "Library/CrashRecovery.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/LibraryView.hpp"
#include "Library/RecoveryOffers.hpp"
#include "Support/FileManager.hpp"

#include "TestHome.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace ostrel {
namespace {

// Reviews a crash cut off: the one of a whole take is closed; one whose movie is gone or still
// being finished, and a recording, stay offered.
TEST(ReviewSettle, ClosesTheReviewOfAWholeTakeAndLeavesEveryOtherOffer)
{
    FileManager& files = FileManager::standard();
    const LegacyPaths paths {testing::TestHome::path()};
    const auto take = [&](const char* name) { return (paths.dotOstrel() / "takes" / name).string(); };
    const std::string whole = take("whole.mp4");
    const std::string gone = take("gone.mp4");
    const std::string unfinished = take("unfinished.mp4");
    const std::string recording = take("recording.mp4");
    for (const std::string& file : {whole, unfinished, recording})
        testing::writeText(file, "movie");
    testing::writeText(unfinished + ".part", "still being finished");
    for (const std::string& path : {whole, gone, unfinished})
        (void)LibraryDesk::noteRecovery(paths, "edit", path, files);
    (void)LibraryDesk::noteRecovery(paths, "recording", recording, files);

    EXPECT_EQ(ReviewSettle::settle(paths, files), std::vector<std::string> {whole});

    std::vector<std::string> offered;
    for (const LibraryRecovery& offer : LibraryDesk::load(paths, files).recovery)
        offered.push_back(offer.path);
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, (std::vector<std::string> {gone, recording, unfinished}));
    for (const CrashRecovery::Item& item : CrashRecovery::read(paths.dotOstrel(), files))
        EXPECT_NE(item.path, whole) << "the journal lets it go too";
    EXPECT_EQ(ReviewSettle::settle(paths, files), std::vector<std::string> {}) << "nothing more to close";
}

} // namespace
} // namespace ostrel
