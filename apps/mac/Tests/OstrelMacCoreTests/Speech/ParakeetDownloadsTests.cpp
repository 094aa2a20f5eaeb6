// The one download state of the application and its cancellation token: what the settings page
// shows must follow a download from its start to its end, and a cancel must reach the request that
// runs, or the next one.
#include "Speech/ParakeetDownloads.hpp"
#include "Speech/ParakeetTransfer.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(ParakeetTransfer, ACancelReachesTheRunningTaskOrTheNextOne)
{
    ParakeetTransfer transfer;
    const auto first = std::make_shared<ParakeetTransfer::Task>();
    transfer.attach(first);
    transfer.cancel();
    EXPECT_TRUE(first->isCancelled());
    EXPECT_TRUE(transfer.isCancelled());

    // Between two requests: the next one is cancelled as it registers.
    transfer.detach(first);
    const auto second = std::make_shared<ParakeetTransfer::Task>();
    transfer.attach(second);
    EXPECT_TRUE(second->isCancelled());

    transfer.reset();
    EXPECT_FALSE(transfer.isCancelled());
    const auto third = std::make_shared<ParakeetTransfer::Task>();
    transfer.attach(third);
    transfer.detach(second); // not the registered one: nothing changes
    transfer.cancel();
    EXPECT_TRUE(third->isCancelled());
}

TEST(ParakeetDownloads, FollowsADownloadFromBeginToItsEnd)
{
    ParakeetDownloads downloads;
    std::vector<ParakeetDownloadState> seen;
    downloads.onChange([&seen](const ParakeetDownloadState& state) { seen.push_back(state); });
    EXPECT_EQ(downloads.state(), ParakeetDownloadState {});
    EXPECT_FALSE(downloads.state().checked);
    EXPECT_EQ(downloads.state().status, ParakeetModel::Status::missing());

    downloads.noteMessage("That folder is not a Parakeet model");
    const auto transfer = downloads.begin();
    ASSERT_TRUE(transfer);
    EXPECT_EQ(downloads.state(), (ParakeetDownloadState {true, "Downloading the transcription model.", "", ParakeetModel::Status::missing(), false}));

    // A second begin while one runs changes nothing, and says nothing.
    const std::size_t changes = seen.size();
    EXPECT_EQ(downloads.begin(), nullptr);
    EXPECT_EQ(seen.size(), changes);
    EXPECT_TRUE(downloads.state().busy);

    downloads.setProgress("Downloading the transcription model. 25%");
    downloads.noteStatus({true, "/elsewhere", ""}); // a refresh that ends during the download is dropped
    EXPECT_EQ(downloads.state().progress, "Downloading the transcription model. 25%");
    EXPECT_EQ(downloads.state().status, ParakeetModel::Status::missing());

    downloads.succeed("/home/.ostrel/models/parakeet-tdt-0.6b-v3");
    EXPECT_EQ(downloads.state(),
        (ParakeetDownloadState {false, "", "", {true, "/home/.ostrel/models/parakeet-tdt-0.6b-v3", ""}, true}));
    EXPECT_EQ(seen.back(), downloads.state());
}

TEST(ParakeetDownloads, ACancelledDownloadEndsIdleWithItsNoteAndTheFreshStatus)
{
    ParakeetDownloads downloads;
    const auto transfer = downloads.begin();
    ASSERT_TRUE(transfer);
    downloads.cancel();
    EXPECT_TRUE(transfer->isCancelled());
    EXPECT_TRUE(downloads.state().busy) << "busy until the download's caller reports the end";

    downloads.fail("Download cancelled");
    downloads.noteStatus(ParakeetModel::Status::missing());
    EXPECT_EQ(downloads.state(), (ParakeetDownloadState {false, "", "Download cancelled", ParakeetModel::Status::missing(), true}));

    // The next begin clears the stop flag.
    ASSERT_EQ(downloads.begin(), transfer);
    EXPECT_FALSE(transfer->isCancelled());
    downloads.fail("The model download was refused");

    downloads.noteAccepted({true, "/chosen", ""});
    EXPECT_EQ(downloads.state().note, "");
    EXPECT_EQ(downloads.state().status, (ParakeetModel::Status {true, "/chosen", ""}));
    downloads.noteMessage("That folder is not a Parakeet model");
    EXPECT_EQ(downloads.state().status, (ParakeetModel::Status {true, "/chosen", ""}));
}

} // namespace
} // namespace ostrel
