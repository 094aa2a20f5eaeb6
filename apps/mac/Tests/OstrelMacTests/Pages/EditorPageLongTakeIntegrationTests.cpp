// The editor page on a take of over an hour, at the usual size and in the smallest window: the
// playhead clock keeps every digit clear of the volume control wherever the playhead stands.
#include "Pages/Editor/EditorPage.hpp"
#include "Pages/Editor/EditorPageModel.hpp"
#include "Pages/Editor/Timeline/EditorTimeline.hpp"
#include "Support/FileManager.hpp"

#include "QtTestApplication.hpp"
#include "TakeFixtures.hpp"
#include "TestHome.hpp"

#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cmath>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using testing::TestHome;

// A take of 61 minutes: a still picture a second, and sound.
fs::path hourLongTake()
{
    const fs::path movie = TestHome::path() / ".ostrel" / "long.mp4";
    testing::makeMovie(movie, {"-f", "lavfi", "-i", "color=c=gray:s=160x90:r=1:d=3660", "-f", "lavfi", "-i",
        "anullsrc=r=8000:cl=mono", "-t", "3660", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
        "-c:a", "aac", "-b:a", "8k", "-shortest"});
    return movie;
}

// The clock's text as drawn, and its width in the label's font.
int drawnWidth(const QLabel& clock)
{
    QTextDocument document;
    document.setDefaultFont(clock.font());
    document.setDocumentMargin(0);
    document.setHtml(clock.text());
    return static_cast<int>(std::ceil(document.idealWidth()));
}

TEST(EditorPageLongTake, TheClockOfATakeOverAnHourKeepsEveryDigitClearOfTheVolume)
{
    const fs::path movie = hourLongTake();
    EditorPageModel model(TestHome::path(), FileManager::standard());
    EditorPage page(model);
    page.resize(1440 - 84, 900);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.reloading() && !model.state().takes.empty(); }, 10000));
    model.pick(model.state().takes.front());
    auto* timeline = page.findChild<EditorTimeline*>();
    ASSERT_NE(timeline, nullptr);
    const auto* clock = page.findChild<QLabel*>(QStringLiteral("playheadClock"));
    const auto* volume = page.findChild<QWidget*>(QStringLiteral("takeVolumeControls"));
    ASSERT_TRUE(clock && volume);
    for (const QSize size : {QSize(1440 - 84, 900), QSize(960 - 84, 661)}) {
        for (const std::uint64_t ms : {std::uint64_t {0}, std::uint64_t {3'660'000}}) {
            SCOPED_TRACE(std::to_string(size.width()) + " at " + std::to_string(ms) + " ms");
            page.resize(size);
            timeline->seek(ms);
            QCoreApplication::processEvents();
            EXPECT_LE(drawnWidth(*clock), clock->width()) << clock->text().toStdString();
            const QRect clockRect(clock->mapTo(&page, QPoint(0, 0)), clock->size());
            const QRect volumeRect(volume->mapTo(&page, QPoint(0, 0)), volume->size());
            EXPECT_FALSE(clockRect.intersects(volumeRect));
            if (ms != 0)
                testing::saveScreenshot(page.grab().toImage(),
                    size.width() < 960 ? "editor-hour-long-clock-small" : "editor-hour-long-clock-usual");
        }
    }
}

} // namespace
} // namespace ostrel
