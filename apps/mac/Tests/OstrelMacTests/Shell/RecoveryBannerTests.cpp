// The recovery banner offscreen over the controller and a real catalog: what each offer's row
// says and how it is read out, the note under the rows, and a dismiss that the catalog refuses.
#include "RecoveryBanner.hpp"

#include "Home/LegacyPaths.hpp"
#include "Kit/AmberNotice.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/ZephylTheme.hpp"
#include "Library/RecoveryOffers.hpp"
#include "QtTestApplication.hpp"
#include "StudioRig.hpp"
#include "TestHome.hpp"

#include <QCoreApplication>
#include <QLabel>
#include <QLayout>

#include <gtest/gtest.h>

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

} // namespace
} // namespace ostrel
