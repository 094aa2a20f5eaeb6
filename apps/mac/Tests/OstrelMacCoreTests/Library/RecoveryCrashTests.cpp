// The journal exists for the moment a studio process dies mid-recording. These tests run the
// recording note in a forked child, kill it with SIGKILL at the worst moments, and look for the
// offer from the parent, as the next start of the studio would.
#include "Home/LegacyPaths.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/LibraryView.hpp"
#include "Library/RecoveryOffers.hpp"
#include "Support/FileManager.hpp"

#include "TestHome.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace ostrel {
namespace {

// Freezes the child when it starts writing the catalog, after the journal is already on disk.
class FreezingFileManager : public FileManager {
public:
    explicit FreezingFileManager(int signalFD) : m_signalFD(signalFD) {}

    void writeFile(const std::filesystem::path& path, std::string_view bytes,
        std::optional<std::filesystem::perms> mode) override
    {
        if (path.filename().string().find("studio-catalog") != std::string::npos) {
            (void)::write(m_signalFD, "w", 1);
            for (;;)
                ::pause();
        }
        FileManager::writeFile(path, bytes, mode);
    }

private:
    int m_signalFD;
};

enum class Moment { whileWritingTheCatalog, whileRecording };

// Runs the note in a child, waits for it to reach `moment`, and kills it.
void noteAndKill(const LegacyPaths& paths, const std::string& movie, Moment moment)
{
    int pipeFDs[2];
    ASSERT_EQ(::pipe(pipeFDs), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFDs[0]);
        try {
            if (moment == Moment::whileWritingTheCatalog) {
                FreezingFileManager files(pipeFDs[1]);
                (void)LibraryDesk::noteRecovery(paths, "recording", movie, files);
            } else {
                (void)LibraryDesk::noteRecovery(paths, "recording", movie, FileManager::standard());
                (void)::write(pipeFDs[1], "r", 1);
                for (;;)
                    ::pause();
            }
        } catch (...) {
            // The child ends with 1 either way; the parent only waits for the moment or the end.
        }
        ::_exit(1);
    }
    ::close(pipeFDs[1]);
    char reached = 0;
    ASSERT_EQ(::read(pipeFDs[0], &reached, 1), 1);
    ::close(pipeFDs[0]);
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
}

TEST(RecoveryCrash, AKilledRecordingIsOfferedAfterReload)
{
    const struct {
        const char* label;
        Moment moment;
    } cases[] = {{"killed while writing the catalog", Moment::whileWritingTheCatalog}, {"killed while recording", Moment::whileRecording}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.label);
        const LegacyPaths paths{testing::TestHome::path() / each.label};
        const std::string movie = (paths.home / "take-20261216-2200.mp4").string();
        noteAndKill(paths, movie, each.moment);

        const auto view = LibraryDesk::reconcileRecovery(paths, FileManager::standard());
        ASSERT_EQ(view.recovery.size(), 1U);
        EXPECT_EQ(view.recovery[0].kind, "recording");
        EXPECT_EQ(view.recovery[0].path, movie);
        EXPECT_EQ(LibraryDesk::load(paths, FileManager::standard()).recovery, view.recovery);

        const auto accepted = LibraryDesk::acceptRecovery(paths, view.recovery[0].id, movie, FileManager::standard());
        EXPECT_EQ(accepted.path, movie);
        EXPECT_TRUE(LibraryDesk::reconcileRecovery(paths, FileManager::standard()).recovery.empty());
    }
}

} // namespace
} // namespace ostrel
