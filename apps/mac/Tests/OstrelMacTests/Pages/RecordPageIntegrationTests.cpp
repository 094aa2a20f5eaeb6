// The record page and the looks page of the studio application in this process, on the X server
// and sound server of the test services: a painted test pattern on the screen, a tone into the
// microphone, a take recorded from the page's own button, the Prompter tab's preview across tab
// switches and window sizes, and a screenshot of each page.
#include "StudioApplication.hpp"

#include "Capture/CameraMicFeed.hpp"
#include "Capture/DisplayPreview.hpp"
#include "Composite/Compositor.hpp"
#include "App/RecordTabRules.hpp"
#include "Home/LegacyPaths.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/LimitedText.hpp"
#include "Kit/SelectionControls.hpp"
#include "Capture/SourceBoard.hpp"
#include "Controllers/WindowStudio.hpp"
#include "Library/LibraryProjects.hpp"
#include "Library/LibraryView.hpp"
#include "Library/PrompterStore.hpp"
#include "Pages/Record/PrompterTab.hpp"
#include "Studio/PrompterDesk.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/FileManager.hpp"
#include "Pages/Looks/LooksPage.hpp"
#include "Pages/Record/RecordControl.hpp"
#include "Pages/Record/SourceStrip.hpp"
#include "Pages/Record/StageFrame.hpp"
#include "Pages/Record/StatusChip.hpp"
#include "Pages/Record/StudioPreview.hpp"
#include "ProbedMovie.hpp"
#include "ShellView.hpp"
#include "ShellWindow.hpp"
#include "Controllers/StudioMenu.hpp"
#include "TestHome.hpp"
#include "SinkRecording.hpp"
#include "TestTone.hpp"
#include "Wait.hpp"
#include "XPainter.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <variant>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

bool runUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline = 10s)
{
    return testing::until([&] {
        QApplication::processEvents();
        return condition();
    }, deadline);
}

void save(QWidget& window, const char* name)
{
    const std::filesystem::path folder = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(window.grab().save(QString::fromStdString((folder / name).string())));
}

// The window's record page once it has the focus and shows the studio section; none when it does
// not come.
StudioPreview* showRecordPage(StudioMenu& menu, ShellWindow& window)
{
    const std::string id = window.view().windowID();
    if (!runUntil([&] { return menu.windows().isFocused(id); }))
        return nullptr;
    menu.open(ShellSection::studio, id);
    StudioPreview* page = nullptr;
    (void)runUntil([&] { return (page = qobject_cast<StudioPreview*>(window.view().pageWidget())) != nullptr; });
    return page;
}

TEST(RecordPageIntegration, TheRecordPageShowsThePatternTheMeterAndATakeFromItsButton)
{
    // The microphone is the default input: the monitor of an output of the test's own.
    const testing::PrivateSink sink(testing::SinkUse::asTheDefault);
    ASSERT_TRUE(sink.usable()) << "the sound server loads a null sink";
    // Colour bars across the screen, below where the studio window opens.
    testing::XPainter painter;
    ASSERT_TRUE(painter.usable()) << "needs the X server of scripts/test";
    const std::uint32_t bars[] = {0xE8E8E8, 0xE8D21D, 0x1DC8E8, 0x1DE84A, 0xE81DC8, 0xE8301D, 0x1D30E8};
    for (std::size_t i = 0; i < std::size(bars); ++i) {
        testing::XPainter::Window bar;
        bar.x = static_cast<std::int16_t>(i * 180);
        bar.width = 180;
        bar.height = 2000;
        bar.colour = bars[i];
        bar.title = "bar";
        (void)painter.window(bar);
    }

    StudioApplication studio;
    ShellWindow& window = studio.openWindow();
    StudioMenu& menu = studio.menu();
    const std::string id = window.view().windowID();
    StudioPreview* page = showRecordPage(menu, window);
    ASSERT_NE(page, nullptr);
    const auto& preview = window.view().studio().preview;
    ASSERT_TRUE(runUntil([&] { return preview->image() != nullptr; }, 15s)) << preview->status();

    ASSERT_TRUE(runUntil([&] { return page->stageFrame()->badge()->sizeText().contains(QChar(0x00D7)); }))
        << "the badge names the canvas size";
    const OutputFrame canvas = preview->compositor().canvasSize();
    EXPECT_EQ(page->stageFrame()->badge()->sizeText(), QString("%1×%2").arg(canvas.width).arg(canvas.height));
    auto* chip = page->findChild<StatusChip*>();
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->shownText(), "READY");
    SourceStrip* strip = page->strip();
    EXPECT_TRUE(runUntil([&] { return strip->screenCard()->isOn(); })) << "the strip refreshes the screen card";
    EXPECT_EQ(strip->microphoneCard()->kind(), "Mic");

    // A tone into the sound server's sink: the microphone bars rise, and fall once it stops.
    const std::filesystem::path tone = testing::TestHome::path() / "tone.wav";
    ASSERT_EQ(testing::writeTone(tone, 48000, 1, 3).exit.status, 0);
    {
        const auto player = testing::playSound(tone);
        ASSERT_TRUE(runUntil([&] { return strip->microphoneCard()->bars()->litBars() >= 2; }, 15s))
            << window.view().studio().devices->microphoneStatus();
        save(window, "record-page.png");
        player->kill();
    }
    ASSERT_TRUE(runUntil([&] { return strip->microphoneCard()->bars()->litBars() == 0; }, 5s))
        << "the bars fall once the sound stops";

    RecordControl* control = strip->recordControl();
    QTest::mouseClick(control->button(), Qt::LeftButton, {}, QPoint(36, 36));
    ASSERT_TRUE(runUntil([&] { return preview->compositor().isRecording(); }, 10s)) << menu.captures().recordNote();
    // The clock runs: past its first second (a busy machine may skip a redraw or two).
    ASSERT_TRUE(runUntil([&] { return control->statusText() == "Recording" && control->clockText() >= "00:00:01"; }, 10s))
        << control->statusText().toStdString() << " " << control->clockText().toStdString();
    EXPECT_TRUE(runUntil([&] { return chip->shownText().startsWith("00:") && chip->shownText() >= "00:00:02"; }, 10s)) << chip->shownText().toStdString();
    // The header's chip and the big clock read the one picture clock: drawn at one instant, on
    // either side of a second's turn, they show the same second.
    for (const auto later : {0ms, 499ms, 1000ms, 1501ms}) {
        const auto now = std::chrono::steady_clock::now() + later;
        chip->redraw(now);
        control->redraw(now);
        EXPECT_EQ(chip->shownText().toStdString(), control->clockText().toStdString()) << later.count() << " ms on";
    }
    EXPECT_TRUE(runUntil([&] { return chip->shownText() == control->clockText(); })) << "and on their own timers";
    save(window, "record-page-recording.png");
    const std::filesystem::path movie = std::get<CapturePhases::Recording>(menu.captures().capture()).movie;
    bool sawSaving = false;
    QTest::mouseClick(control->button(), Qt::LeftButton, {}, QPoint(36, 36));
    ASSERT_TRUE(runUntil([&] {
        sawSaving = sawSaving || control->statusText() == "Saving";
        return !preview->compositor().isRecording() && !preview->compositor().isFinishingRecording()
            && !std::holds_alternative<CapturePhases::Recording>(menu.captures().capture());
    }, 30s));
    EXPECT_TRUE(sawSaving) << "the stop shows Saving until the take is written";
    // The take from the page's button is on disk: the program picture at the canvas size, and the
    // microphone.
    const auto probed = testing::probe(movie);
    ASSERT_TRUE(probed) << "ffprobe reads " << movie;
    const auto video = probed->first("video");
    ASSERT_TRUE(video);
    EXPECT_EQ(video->codec, "h264");
    EXPECT_EQ(video->width, preview->compositor().canvasSize().width);
    EXPECT_EQ(video->height, preview->compositor().canvasSize().height);
    EXPECT_TRUE(probed->first("audio")) << "the microphone is in the take";

    menu.open(ShellSection::looks, id);
    LooksPage* looks = nullptr;
    ASSERT_TRUE(runUntil([&] { return (looks = qobject_cast<LooksPage*>(window.view().pageWidget())) != nullptr; }));
    ASSERT_TRUE(runUntil([&] { return looks->isVisible(); }));
    EXPECT_EQ(looks->titleText(), "Current setup");
    QTest::mouseClick(looks->addButton(), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return looks->rows().size() == 1; })) << menu.presets().presetMessage();
    EXPECT_EQ(looks->titleText(), "Preset 1");
    EXPECT_TRUE(runUntil([&] {
        return looks->findChild<QLabel*>("previewLine")->text().startsWith("Previewing live from ");
    }));
    save(window, "looks-page.png");
}


// The height the script preview needs for `lines` lines of its 14-point text 5 points apart.
int previewHeight(const LimitedText& preview, int lines)
{
    const QFontMetricsF metrics(preview.font());
    return static_cast<int>(std::ceil(lines * metrics.height() + (lines - 1) * 5));
}

// The Prompter tab in the record page's inspector, inside the scroll area as the window builds
// it: a long script keeps its 14 lines and the empty-script hint all of its lines, at the usual
// size and at the smallest window, after switching tabs and resizing.
TEST(RecordPageIntegration, ThePrompterTabsPreviewHoldsItsLinesAcrossTabSwitchesAndResizes)
{
    const LegacyPaths paths {SourceBoard::defaultHome()};
    (void)LibraryDesk::noteProject(paths, "talk", "Talk", FileManager::standard());
    PrompterScript script;
    for (int word = 0; word < 120; ++word)
        script.text += (word == 0 ? "" : " ") + std::string(word % 3 ? "word" : "reading") + std::to_string(word);
    (void)LibraryDesk::savePrompter(script, PrompterDesk::open(paths, FileManager::standard()).anchor,
        FileManager::standard());

    StudioApplication studio;
    ShellWindow& window = studio.openWindow();
    StudioMenu& menu = studio.menu();
    StudioPreview* page = showRecordPage(menu, window);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(runUntil([&] { return page->isVisible(); }));
    const auto pickTab = [&](int index) {
        auto* tab = page->tabs()->findChild<QAbstractButton*>(QStringLiteral("tab%1").arg(index));
        ASSERT_NE(tab, nullptr);
        QTest::mouseClick(tab, Qt::LeftButton);
        // The page it replaced goes, as the running studio's loop deletes it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    // The preview once the window has laid it out: as tall as its lines at its width, whole in its
    // card and not cut by the scroll area.
    const auto expectPreview = [&](const std::string& when, int lines, const char* shot) {
        SCOPED_TRACE(when);
        PrompterTab* tab = nullptr;
        ASSERT_TRUE(runUntil([&] { return (tab = page->findChild<PrompterTab*>()) != nullptr && tab->isVisible(); }));
        LimitedText* preview = tab->script();
        const auto settled = [&] {
            return preview->width() > 100 && preview->height() == previewHeight(*preview, preview->shownLines(preview->width()))
                && tab->height() == tab->heightForWidth(tab->width())
                && tab->parentWidget()->height() == tab->parentWidget()->heightForWidth(tab->parentWidget()->width());
        };
        // The layout settles within a few turns of the loop; a preview that keeps a stale height never does.
        EXPECT_TRUE(runUntil(settled, 3s)) << preview->width() << " wide, " << preview->height() << " high for "
                                           << preview->shownLines(preview->width()) << " lines; the tab "
                                           << tab->height() << " high for " << tab->heightForWidth(tab->width());
        EXPECT_EQ(preview->shownLines(preview->width()), lines) << preview->width() << " wide";
        const QRect inCard(preview->mapTo(preview->parentWidget(), QPoint(0, 0)), preview->size());
        EXPECT_TRUE(preview->parentWidget()->rect().adjusted(14, 14, -14, -14).contains(inCard))
            << "padded by 14 points inside its card";
        EXPECT_EQ(preview->visibleRegion().boundingRect(), preview->rect()) << "nothing clips it";
        save(window, shot);
    };

    const std::string hint(RecordTabRules::emptyScriptHint);
    struct Step {
        std::string when;
        QSize size;
        bool rebuild;
    };
    const std::vector<Step> steps {{"first shown", {1440, 900}, false}, {"after Layout and back", {1440, 900}, true},
        {"at the smallest window", {960, 661}, false}, {"switched at the smallest window", {960, 661}, true},
        {"back at the usual size", {1440, 900}, false}, {"switched again", {1440, 900}, true}};
    for (const bool empty : {false, true}) {
        if (empty) {
            // The empty-script hint takes the lines it wraps into, all of them.
            PrompterScript none = script;
            none.text.clear();
            (void)LibraryDesk::savePrompter(none, PrompterDesk::open(paths, FileManager::standard()).anchor,
                FileManager::standard());
            menu.reloadCatalog();
            pickTab(0);
        }
        window.resize(1440, 900);
        ASSERT_TRUE(runUntil([&] { return window.size() == QSize(1440, 900); }));
        int step = 0;
        for (const Step& at : steps) {
            if (window.size() != at.size) {
                window.resize(at.size);
                ASSERT_TRUE(runUntil([&] { return window.size() == at.size; })) << window.width() << "x" << window.height();
            }
            if (at.rebuild || step == 0) {
                if (at.rebuild)
                    pickTab(0);
                pickTab(3);
                // The first layout of the new tab already gives the preview its lines, so no frame
                // shows it cut.
                QCoreApplication::processEvents();
                const LimitedText* first = page->findChild<PrompterTab*>()->script();
                EXPECT_EQ(first->height(), previewHeight(*first, first->shownLines(first->width())))
                    << at.when << ": at the first turn of the loop, " << first->width() << " wide";
            }
            const std::string name = std::string(empty ? "prompter-tab-hint-" : "prompter-tab-script-")
                + std::to_string(++step) + ".png";
            PrompterTab* tab = nullptr;
            ASSERT_TRUE(runUntil([&] { return (tab = page->findChild<PrompterTab*>()) != nullptr; }));
            const int lines = empty ? tab->script()->shownLines(tab->script()->width()) : 14;
            expectPreview(at.when + (empty ? " (empty script)" : ""), lines, name.c_str());
            if (empty) {
                EXPECT_EQ(tab->script()->shownText(tab->script()->width()).join(" ").toStdString(), hint);
                EXPECT_GE(lines, 2) << "the hint wraps at the inspector's width";
            }
        }
    }

    // A script of one line, typed while the tab shows the hint, takes one line's height.
    menu.prompter().open();
    menu.prompter().noteTyped("Good morning");
    expectPreview("a line typed in the prompter", 1, "prompter-tab-typed-line.png");
}

std::string pactl(std::vector<std::string> arguments)
{
    const auto result = runProcess({.program = "/usr/bin/pactl", .arguments = std::move(arguments)}, std::chrono::seconds(10));
    EXPECT_EQ(result.exit.status, 0) << result.error;
    std::string output = result.output;
    while (!output.empty() && (output.back() == '\n' || output.back() == ' '))
        output.pop_back();
    return output;
}

// The chosen microphone's source goes away while the page shows: within a second the Mic card
// says it is unplugged and goes dark; once the source is back, it reads the microphone's name again.
TEST(RecordPageIntegration, TheMicCardSaysItsMicrophoneIsUnpluggedWhileItIsGoneAndItsNameOnceItIsBack)
{
    const std::vector<std::string> source {"load-module", "module-null-source", "source_name=ostrel_card_mic"};
    std::string module = pactl(source);
    ASSERT_FALSE(module.empty()) << "the sound server loads a source";
    StudioApplication studio;
    ShellWindow& window = studio.openWindow();
    StudioPreview* page = showRecordPage(studio.menu(), window);
    ASSERT_NE(page, nullptr);
    const WindowStudio& feeds = window.view().studio();
    feeds.sources->setMicrophone(DeviceChoice::chosen("ostrel_card_mic"));
    feeds.devices->use(feeds.sources->cameraIDForCapture(), feeds.sources->microphoneIDForCapture(),
        std::shared_ptr<Compositor>(feeds.preview, &feeds.preview->compositor()), feeds.preview);
    SourceCard* card = page->strip()->microphoneCard();
    ASSERT_TRUE(runUntil([&] { return feeds.devices->microphoneName() && card->isOn(); }, 15s))
        << card->name().toStdString() << " / " << feeds.devices->microphoneStatus();
    const QString name = card->name();
    EXPECT_NE(name, "None");

    pactl({"unload-module", module});
    EXPECT_TRUE(runUntil([&] { return card->name() == "That microphone is unplugged." && !card->isOn(); }, 1s))
        << card->name().toStdString() << " / " << feeds.devices->microphoneStatus();
    save(window, "record-page-microphone-gone.png");

    module = pactl(source);
    EXPECT_TRUE(runUntil([&] { return card->name() == name && card->isOn(); }, 10s))
        << card->name().toStdString() << " / " << feeds.devices->microphoneStatus();
    pactl({"unload-module", module});
}

} // namespace
} // namespace ostrel
