// The recovery banner offscreen over the controller and a real catalog: what each offer's row
// says and how it is read out, the note under the rows, a dismiss that the catalog refuses, and a
// finished take whose entry the catalog cannot close yet, also when a later try fails otherwise.
#include "RecoveryBanner.hpp"

#include "Home/LegacyPaths.hpp"
#include "Kit/AmberNotice.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/ZephylTheme.hpp"
#include "Library/CrashRecovery.hpp"
#include "Library/LibraryView.hpp"
#include "Library/RecoveryOffers.hpp"
#include "QtTestApplication.hpp"
#include "StudioRig.hpp"
#include "Support/StoredFile.hpp"
#include "TestHome.hpp"

#include <QCoreApplication>
#include <QLabel>
#include <QLayout>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>

namespace ostrel {
namespace {

using testing::TestHome;

// The rows on show: new rows show once the event loop has run, old ones are hidden at once.
std::vector<AmberNotice*> rows(const RecoveryBanner& banner)
{
    QCoreApplication::processEvents();
    std::vector<AmberNotice*> shown;
    for (auto* row : banner.findChildren<AmberNotice*>("recoveryOffer")) {
        if (!row->isHidden())
            shown.push_back(row);
    }
    return shown;
}

TEST(RecoveryBannerTests, TitlesEachOfferByItsKindAndKeepsARefusedDismissInView)
{
    testing::StudioRig rig;
    StudioMenu menu {rig.services()};
    const std::string take = (TestHome::path() / "take.mp4").string();
    const std::string edit = (TestHome::path() / "take.editor.json").string();
    menu.recovery().note("recording", take);
    menu.recovery().note("edit", edit);
    RecoveryBanner banner(menu.recovery(), "A");
    banner.resize(720, 260);
    banner.show();

    const auto offers = rows(banner);
    ASSERT_EQ(offers.size(), 2u);
    const struct {
        const char* title;
        std::string line;
    } expected[] = {
        {"A recording did not finish saving.", LibraryRecoveryBanner::line("recording", take)},
        {"An edit did not finish saving.", LibraryRecoveryBanner::line("edit", edit)},
    };
    for (std::size_t index = 0; index < offers.size(); ++index) {
        SCOPED_TRACE(expected[index].title);
        AmberNotice* row = offers[index];
        const QString text = row->findChild<QLabel*>("noticeText")->text();
        EXPECT_NE(text.indexOf(expected[index].title), -1) << text.toStdString();
        EXPECT_NE(text.indexOf(QString::fromStdString(expected[index].line).toHtmlEscaped()), -1);
        EXPECT_EQ(row->accessibleName().toStdString(), expected[index].line);
        EXPECT_NE(row->findChild<QWidget*>("noticeSymbol"), nullptr);
        EXPECT_EQ(row->actionButton()->text(), "Open");
        EXPECT_EQ(row->quietButton()->text(), "Dismiss");
    }

    // The note comes before the hint, in the muted ink; the hint is faint, at 12.
    auto* note = banner.findChild<QLabel*>("recoveryMessage");
    auto* hint = banner.findChild<QLabel*>("recoveryHint");
    ASSERT_TRUE(note && hint);
    EXPECT_EQ(hint->text(), QString::fromUtf8(LibraryRecoveryBanner::dismissNote));
    EXPECT_LT(banner.layout()->indexOf(note), banner.layout()->indexOf(hint));
    EXPECT_EQ(note->palette().color(QPalette::WindowText), ZephylTheme::muted());
    EXPECT_EQ(hint->palette().color(QPalette::WindowText), ZephylTheme::faint());
    EXPECT_EQ(note->font().pointSizeF(), ZephylTheme::font(12).pointSizeF());
    EXPECT_EQ(hint->font().pointSizeF(), ZephylTheme::font(12).pointSizeF());
    EXPECT_TRUE(note->isHidden()) << "no message, no note";

    // A catalog that cannot be read refuses the dismiss: the offer stays, with the reason under it.
    const LegacyPaths paths {SourceBoard::defaultHome()};
    testing::writeText(paths.catalogFile(std::nullopt), "{ not json");
    offers[1]->quietButton()->click();
    EXPECT_EQ(menu.recovery().bannerOffers().size(), 2u) << "a refused dismiss keeps its offer";
    ASSERT_EQ(rows(banner).size(), 2u);
    EXPECT_FALSE(menu.recovery().message().empty());
    EXPECT_FALSE(note->isHidden());
    EXPECT_EQ(note->text().toStdString(), menu.recovery().message());
    testing::saveScreenshot(banner.grab().toImage(), QStringLiteral("recovery-banner-refused-dismiss"));
}

// While it lives no file of this process grows past a few bytes: a write fails as on a full disk
// (with "File too large"), also for root, whom permissions do not stop.
class NoFileGrows {
public:
    NoFileGrows()
        : m_signal(std::signal(SIGXFSZ, SIG_IGN))
    {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        ::rlimit small = m_before;
        small.rlim_cur = 64;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    NoFileGrows(const NoFileGrows&) = delete;
    NoFileGrows& operator=(const NoFileGrows&) = delete;
    ~NoFileGrows()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }

private:
    ::rlimit m_before {};
    void (*m_signal)(int);
};

// Two takes noted as recording, `take` to be finished whole, and the banner that offers them.
struct TwoTakes {
    testing::StudioRig rig;
    StudioMenu menu {rig.services()};
    const LegacyPaths paths {SourceBoard::defaultHome()};
    const std::string take = (TestHome::path() / "take.mp4").string();
    const std::string other = (TestHome::path() / "other.mp4").string();
    RecoveryBanner banner {menu.recovery(), "A"};

    TwoTakes()
    {
        menu.recovery().note("recording", take);
        menu.recovery().note("recording", other);
        banner.resize(720, 260);
        banner.show();
    }
};

// The entry of `take` closed at last, in the catalog and the journal, with no sentence left; the
// other take is still offered.
void expectTakeClosed(const TwoTakes& studio)
{
    const LibraryView view = LibraryDesk::load(studio.paths, FileManager::standard());
    ASSERT_EQ(view.recovery.size(), 1u);
    EXPECT_EQ(view.recovery[0].path, studio.other);
    const std::filesystem::path folder = studio.paths.catalogFile(std::nullopt).parent_path();
    for (const CrashRecovery::Item& item : CrashRecovery::read(folder, FileManager::standard()))
        EXPECT_NE(item.path, studio.take) << "the journal still holds the take open";
    EXPECT_EQ(studio.menu.recovery().message(), "");
    EXPECT_EQ(rows(studio.banner).size(), 1u);
}

// A take that is whole but whose entry the catalog cannot close (no file may grow): the banner
// leaves it out at once, the sentence under it is the studio's and names the catalog, and the
// entry closes on its own once the catalog can be written again.
TEST(RecoveryBannerTests, LeavesOutAFinishedTakeTheCatalogCannotCloseYetAndClosesItLater)
{
    TwoTakes studio;
    auto& [rig, menu, paths, take, other, banner] = studio;
    ASSERT_EQ(rows(banner).size(), 2u);

    const std::filesystem::path folder = paths.catalogFile(std::nullopt).parent_path();
    std::optional<NoFileGrows> full;
    full.emplace();
    EXPECT_FALSE(menu.recovery().finish(take));
    const std::string refused = "studio-catalog.json in " + folder.string() + " could not be written: File too large.";
    EXPECT_EQ(menu.recovery().message(), refused);
    ASSERT_EQ(rows(banner).size(), 1u) << "the whole take is not offered";
    EXPECT_EQ(rows(banner)[0]->accessibleName().toStdString(), LibraryRecoveryBanner::line("recording", other));
    EXPECT_EQ(banner.findChild<QLabel*>("recoveryMessage")->text().toStdString(), refused);
    // Still refused: it keeps waiting, and the entry stays open.
    rig.timer.advance(std::chrono::seconds(2));
    full.reset();
    testing::saveScreenshot(banner.grab().toImage(), QStringLiteral("recovery-banner-unsettled-finish"));
    EXPECT_EQ(LibraryDesk::load(paths, FileManager::standard()).recovery.size(), 2u);

    rig.timer.advance(std::chrono::seconds(2));
    expectTakeClosed(studio);
}

// The same take, whose first close fails on a full disk and whose retry then fails otherwise (the
// catalog turned unreadable): it is still no take that did not finish, the sentence under the
// banner gives the new reason, and it is tried on until the catalog reads again and it closes.
TEST(RecoveryBannerTests, RetriesAFinishWhoseRetryFailsForAnotherReasonUntilItCloses)
{
    TwoTakes studio;
    auto& [rig, menu, paths, take, other, banner] = studio;
    {
        const NoFileGrows full;
        EXPECT_FALSE(menu.recovery().finish(take));
    }
    const std::filesystem::path catalog = paths.catalogFile(std::nullopt);
    const std::string stored = testing::readText(catalog);
    testing::writeText(catalog, "{ not json");
    std::string unreadable;
    try {
        (void)LibraryDesk::finishRecovery(paths, take, FileManager::standard());
    } catch (const std::exception& error) {
        unreadable = StoredFile::failure(error);
    }
    ASSERT_FALSE(unreadable.empty()) << "a damaged catalog refuses the close";

    for (int retry = 1; retry <= 3; ++retry) {
        SCOPED_TRACE(retry);
        rig.timer.advance(std::chrono::seconds(2));
        EXPECT_EQ(menu.recovery().message(), unreadable);
        ASSERT_EQ(rows(banner).size(), 1u) << "the whole take is not offered";
        EXPECT_EQ(rows(banner)[0]->accessibleName().toStdString(), LibraryRecoveryBanner::line("recording", other));
    }
    testing::saveScreenshot(banner.grab().toImage(), QStringLiteral("recovery-banner-unsettled-retry-refused"));

    testing::writeText(catalog, stored);
    rig.timer.advance(std::chrono::seconds(2));
    expectTakeClosed(studio);
}

} // namespace
} // namespace ostrel
