// The live page's stat tiles over a fake window studio: how they stand at the width they get.
#include "Pages/Live/GoLiveSections.hpp"

#include "QtTestApplication.hpp"
#include "StudioRig.hpp"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// The tiles stand in one row of four only while the four figures fit it: a figure that widens at
// the same width (the encoder's restarts counted up, the first picture's size) puts them two by
// two, as a narrower width does; nothing waits for the next resize.
TEST(GoLiveStatsTests, AFigureThatNoLongerFitsTheRowPutsTheTilesTwoByTwoAtTheSameWidth)
{
    testing::StudioRig rig;
    WindowStudio studio = rig.window();
    // Inside a page, as the live page holds them, at the width a layout would give them.
    QWidget page;
    page.resize(1200, 400);
    auto& stats = *new GoLiveStats(studio.preview, &page);
    stats.redraw(std::nullopt, std::chrono::steady_clock::now());
    const QLabel* output = stats.findChild<QLabel*>(QStringLiteral("statOutput"));
    const QLabel* quality = stats.findChild<QLabel*>(QStringLiteral("statQuality"));
    ASSERT_NE(output, nullptr);
    ASSERT_NE(quality, nullptr);
    const auto oneRow = [&] {
        QApplication::processEvents();
        return quality->mapTo(&stats, QPoint()).y() == output->mapTo(&stats, QPoint()).y();
    };
    // The narrowest width that keeps one row.
    int width = 1200;
    stats.setGeometry(0, 0, width, stats.sizeHint().height());
    page.show();
    ASSERT_TRUE(oneRow());
    while (width > stats.minimumSizeHint().width() && oneRow())
        stats.resize(--width, stats.height());
    ASSERT_FALSE(oneRow()) << "two by two once narrower than the row";
    stats.resize(++width, stats.height());
    ASSERT_TRUE(oneRow());

    stats.setEncoder(29.97, 123456789);
    EXPECT_FALSE(oneRow()) << "at " << width;
    QStringList cut;
    for (const QLabel* label : stats.findChildren<QLabel*>()) {
        if (label->width() < label->sizeHint().width())
            cut << label->text();
    }
    EXPECT_EQ(cut.join(", ").toStdString(), "");
    testing::saveScreenshot(stats.grab().toImage(), QStringLiteral("go-live-stats-widened-figure"));
}

} // namespace
} // namespace ostrel
