// The quick review on real takes: "Export file" writes the export beside the take (the button held
// while ffmpeg runs, the note naming the file); "Share link" exports, uploads to the stand-in share
// service on loopback and shows, copies and announces the link; "Transcribe" runs the built speech
// helper with the tiny test model on a spoken clip and a cue puts the player on its start; a movie
// that cannot be read is named under the bar as it is each time the review opens. Each review is
// saved as a screenshot.
#include "Editor/ExportRun.hpp"
#include "Kit/ElidedLine.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/KitField.hpp"
#include "Kit/KitFocus.hpp"
#include "Kit/ShareLinkRow.hpp"
#include "Kit/ValueControls.hpp"
#include "Kit/WrappedNote.hpp"
#include "ParakeetPlan/SherpaRecognizer.hpp"
#include "Pages/Quick/QuickPage.hpp"
#include "Pages/Quick/QuickReviewClips.hpp"
#include "Pages/Quick/QuickReviewInspector.hpp"
#include "Pages/Quick/QuickReviewModel.hpp"
#include "Pages/Quick/QuickReviewPane.hpp"
#include "Pages/Quick/QuickReviewRows.hpp"
#include "Pages/PageText.hpp"
#include "Pages/Quick/QuickReviewTranscript.hpp"
#include "Speech/ParakeetModel.hpp"
#include "Platform/Clipboard/FakeClipboard.hpp"
#include "Platform/Media/FakePlayer.hpp"
#include "GatedProgram.hpp"
#include "OwnMount.hpp"
#include "Platform/Workspace/FakeWorkspace.hpp"
#include "ProbedMovie.hpp"
#include "QtTestApplication.hpp"
#include "ShareStandIn.hpp"
#include "ShownSentence.hpp"
#include "Controllers/StudioMenu.hpp"
#include "StudioRig.hpp"
#include "Speech/SpeechDesk.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/FileManager.hpp"
#include "TakeFixtures.hpp"
#include "Takes/TakePaths.hpp"
#include "Takes/TimelineDocument.hpp"
#include "TestHome.hpp"
#include "UnreadableMovie.hpp"
#include "ShellConcerns.hpp"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using testing::TestHome;

void saveShot(QWidget& widget, const char* name)
{
    const fs::path folder = fs::path(OSTREL_BINARY_DIR) / "screenshots";
    fs::create_directories(folder);
    QApplication::processEvents();
    EXPECT_TRUE(widget.grab().save(QString::fromStdString((folder / name).string())));
}

void runTool(const std::string& program, std::vector<std::string> arguments)
{
    const ProcessResult result = runProcess({.program = program, .arguments = std::move(arguments)}, std::chrono::seconds(60));
    ASSERT_EQ(result.exit, (ProcessExit {0, false})) << program << ": " << result.error;
}

// The recorded clicks of a take written into its timeline document, as the recorder leaves them.
void recordClicks(const fs::path& movie, std::uint64_t durationMs, const std::vector<ClickEvent>& events)
{
    auto document = TimelineDocument::quick(movie.string(), durationMs, TranscriptStatus::unavailable());
    document.events = events;
    testing::writeText(TakePaths::sibling(movie, "timeline.json"), document.json().dump(2));
}

// A review page in a window of its own on the test display, with fakes for the clipboard and the
// browser, and the share's transport trusting the stand-in service.
struct ShownReview {
    testing::StudioRig rig;
    WindowStudio studio = rig.window();
    StudioMenu menu {rig.services()};
    FakeClipboard clipboard;
    FakeWorkspace workspace;
    FakePlayer* player = nullptr;
    std::unique_ptr<QuickPage> page;

    ShownReview(const fs::path& movie, bool fakePlayer, std::function<std::shared_ptr<ShareTransport>()> transport = {})
    {
        menu.attach("A", studio);
        menu.focus("A");
        QuickPage::Review review {{}, rig.notifications, std::move(transport), [](const LegacyPaths&) {}};
        if (fakePlayer) {
            review.makePlayer = [this] {
                auto made = std::make_unique<FakePlayer>();
                player = made.get();
                return std::unique_ptr<MediaPlayer>(std::move(made));
            };
        }
        page = std::make_unique<QuickPage>(studio, ShellConcerns::quick(menu), "A", LayoutRow::Desktop {&clipboard, &workspace, {}}, std::move(review));
        page->resize(1440, 900);
        page->show();
        menu.captures().setCapture(CapturePhases::Review {movie});
    }
    QuickReviewPane& pane() const { return *page->review(); }
    QuickReviewModel& model() const { return pane().model(); }
    bool waitFor(const std::function<bool()>& condition, int ms = 60000)
    {
        return QTest::qWaitFor([&] {
            rig.main.drain();
            return condition();
        }, ms);
    }
};

// A take whose movie cannot be played (a named pipe, a link to /dev/zero, 0 bytes, cut inside its
// index, wherever the index lies) is reviewed at once with the studio's own player, the page names
// the movie (and refuses a cut one's export in the same words), and the movie is left as it is.
TEST(QuickReviewIntegration, NamesATakeMovieThatCannotBeReadAndLeavesIt)
{
    const std::filesystem::path take = testing::TestHome::path() / "unplayable.mp4";
    testing::makeTake(take, 2);
    for (const testing::UnreadableMovie kind : testing::unreadableMovies) {
        SCOPED_TRACE(testing::label(kind));
        const testing::PlantedMovie planted(kind, take);
        {
            const testing::PipeWatch watch(take);
            ShownReview review(take, /*fakePlayer=*/false);
            (void)review.waitFor([] { return false; }, 300);
            EXPECT_FALSE(watch.freed()) << "the review waited on the pipe";
            const bool plain = testing::isPlainFile(kind);
            const std::string said = testing::namedAs(kind, take);
            EXPECT_EQ(review.pane().damageText().toStdString(), said) << "said under the bar as the take shows";
            // A cut movie's header may still give it a length, so its export gets as far as the
            // movie itself: it is refused in the same words, with nothing written.
            if (plain && kind != testing::UnreadableMovie::empty) {
                ASSERT_TRUE(review.pane().exportButton()->isEnabled());
                QTest::mouseClick(review.pane().exportButton(), Qt::LeftButton);
                ASSERT_TRUE(review.waitFor([&] { return !review.pane().exporting(); }));
                EXPECT_EQ(review.pane().exportFailureText().toStdString(), said);
                EXPECT_EQ(review.pane().damageText(), QString()) << "said twice";
                EXPECT_FALSE(fs::exists(TestHome::path() / "unplayable-export.mp4"));
            }
        }
        EXPECT_TRUE(planted.standsAsPlanted());
    }
}

// One review of a take whose movie is emptied, cut inside its header or cut inside its media while
// it shows, then mended, and opened again from Screens › Review each time: the line under the bar
// names the movie as it is now, in the smallest window too, and neither it nor an export refused
// for what the movie was says anything of an earlier movie.
TEST(QuickReviewIntegration, NamesTheMovieAsItIsEachTimeTheReviewOpens)
{
    const fs::path take = TestHome::path() / "take-2026-12-31-1045.mp4";
    testing::makeTake(take, 2);
    ShownReview review(take, /*fakePlayer=*/true);
    QuickReviewPane& pane = review.pane();
    const auto reopen = [&] {
        review.menu.perform("screen-review", LiveProgram::ExplicitStop::menu);
        review.rig.settle(); // the newest take is searched for off the main thread
        QApplication::processEvents();
    };
    EXPECT_EQ(pane.damageText(), QString()) << "a movie that reads";
    std::size_t loads = review.player->replaced().size();
    const testing::UnreadableMovie kinds[] = {testing::UnreadableMovie::cutInsideMedia, testing::UnreadableMovie::empty,
        testing::UnreadableMovie::fastStartCutAt200};
    for (const testing::UnreadableMovie kind : kinds) {
        SCOPED_TRACE(testing::label(kind));
        const testing::PlantedMovie planted(kind, take);
        reopen();
        const std::string said = testing::namedAs(kind, take);
        EXPECT_EQ(pane.damageText().toStdString(), said);
        EXPECT_EQ(pane.exportFailureText(), QString()) << "an export refused for the movie as it was";
        EXPECT_EQ(review.player->replaced().size(), ++loads) << "the player shows the movie as it is";
        const auto* line = review.page->findChild<WrappedNote*>("movieDamage");
        ASSERT_NE(line, nullptr);
        for (const QSize size : {QSize(1440, 900), QSize(960 - 84, 661)}) {
            review.page->resize(size);
            QApplication::processEvents();
            const QRect placed(line->mapTo(review.page.get(), QPoint()), line->size());
            EXPECT_TRUE(line->isVisible() && review.page->rect().contains(placed)) << size.width();
            EXPECT_EQ(testing::unsaidWord(line->text().toStdString(), said), "") << line->text().toStdString();
        }
        saveShot(*review.page, ("review-damage-" + std::to_string(static_cast<int>(kind)) + ".png").c_str());
        // The first movie's export is refused in the same words, said once, by its button.
        if (kind == kinds[0]) {
            QTest::mouseClick(pane.exportButton(), Qt::LeftButton);
            ASSERT_TRUE(review.waitFor([&] { return !pane.exporting() && !pane.exportFailureText().isEmpty(); }));
            EXPECT_EQ(pane.exportFailureText().toStdString(), said);
            EXPECT_EQ(pane.damageText(), QString()) << "said twice";
        }
    }
    reopen();
    EXPECT_EQ(pane.damageText(), QString()) << "the mended movie";
    EXPECT_EQ(pane.exportFailureText(), QString());
    EXPECT_EQ(review.player->replaced().size(), ++loads);
    reopen();
    EXPECT_EQ(review.player->replaced().size(), loads) << "the same movie is not loaded again";
}

TEST(QuickReviewIntegration, ExportFileWritesTheExportBesideTheTakeAndSaysWhere)
{
    const std::filesystem::path take = testing::TestHome::path() / "export take.mp4";
    testing::makeTake(take, 2);
    ShownReview review(take, true);
    QuickReviewPane& pane = review.pane();
    ASSERT_TRUE(pane.exportButton()->isEnabled());
    testing::activate(*review.page);

    // Clicked as a person clicks: the held button passes its focus on, which shows no ring.
    QTest::mouseClick(pane.exportButton(), Qt::LeftButton);
    EXPECT_TRUE(pane.exporting());
    EXPECT_FALSE(pane.exportButton()->isEnabled()) << "held while the export runs";
    EXPECT_EQ(pane.exportStatusText(), QStringLiteral("Exporting…")) << "said beside the button";
    ASSERT_TRUE(review.waitFor([&] { return !pane.exporting(); }));
    const std::filesystem::path exported = testing::TestHome::path() / "export take-export.mp4";
    EXPECT_EQ(pane.fileNote(), std::string("Exported to ").append(exported.string()));
    EXPECT_EQ(pane.exportStatusText().toStdString(), pane.fileNote()) << "the outcome beside the button";
    EXPECT_EQ(pane.exportFailureText(), QString());
    saveShot(*review.page, "review-exported.png");
    // At the usual size and in the smallest window (less the rail), the bar keeps the take's title
    // beside the whole note of where the export went, only its path shortened.
    const auto* title = review.page->findChild<ElidedLine*>("reviewTitle");
    const auto* status = review.page->findChild<WrappedNote*>("exportStatus");
    ASSERT_TRUE(title && status);
    for (const QSize size : {QSize(1440, 900), QSize(960 - 84, 661)}) {
        SCOPED_TRACE(size.width());
        review.page->resize(size);
        QApplication::processEvents();
        EXPECT_TRUE(title->isVisible() && status->isVisible());
        EXPECT_GE(title->text().size(), 8) << title->text().toStdString();
        EXPECT_TRUE(title->text().startsWith("export")) << title->text().toStdString();
        EXPECT_EQ(testing::unsaidWord(status->text().toStdString(), pane.fileNote()), "") << status->text().toStdString();
        EXPECT_LE(status->heightForWidth(status->width()), status->height()) << "every line inside the bar";
        EXPECT_FALSE(title->geometry().intersects(status->geometry()));
        saveShot(*review.page, size.width() < 960 ? "review-exported-small.png" : "review-exported-usual.png");
    }
    EXPECT_TRUE(testing::probe(exported)) << "ffprobe reads the export";
    EXPECT_TRUE(pane.exportButton()->isEnabled());
    const auto ringed = [&] {
        std::vector<std::string> shown;
        for (const KitButton* button : review.page->findChildren<KitButton*>())
            if (KitFocus::showsRing(*button))
                shown.push_back(button->text().toStdString());
        return shown;
    };
    EXPECT_EQ(ringed(), std::vector<std::string>()) << "no ring after a click with no Tab pressed";
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(ringed().size(), 1u) << "Tab shows it";

    // Saved, and the next take's review says nothing of this one's export.
    const std::filesystem::path next = testing::TestHome::path() / "next take.mp4";
    testing::makeTake(next, 2);
    review.menu.captures().setCapture(CapturePhases::Idle {});
    review.menu.captures().setCapture(CapturePhases::Review {next});
    ASSERT_TRUE(review.waitFor([&] { return pane.movie() == next; }));
    EXPECT_EQ(pane.exportStatusText(), QString());
    EXPECT_EQ(pane.fileNote(), "");
}

TEST(QuickReviewIntegration, CancelEndsAnExportWhoseFfmpegHangsAndSaysSoBesideTheButton)
{
    // FFMPEG_PATH names an ffmpeg that hangs once started (the real ffprobe beside it plans).
    const fs::path bin = TestHome::path() / "bin";
    testing::writeText(bin / "ffmpeg", "#!/bin/sh\necho $$ > \"$0.pid\"\nexec sleep 300\n");
    fs::permissions(bin / "ffmpeg", fs::perms::owner_all);
    fs::create_symlink("/usr/bin/ffprobe", bin / "ffprobe");
    const std::string ffmpeg = (bin / "ffmpeg").string();
    ::setenv("FFMPEG_PATH", ffmpeg.c_str(), 1);
    const fs::path take = TestHome::path() / "takes" / "hang.mp4";
    testing::makeTake(take, 2);
    ShownReview review(take, true);
    QuickReviewPane& pane = review.pane();
    EXPECT_TRUE(pane.cancelExportButton()->isHidden());

    pane.exportButton()->click();
    ASSERT_TRUE(review.waitFor([&] { return fs::exists(ffmpeg + ".pid"); }, 30000)) << pane.fileNote();
    EXPECT_FALSE(pane.cancelExportButton()->isHidden());
    EXPECT_EQ(pane.exportStatusText(), QStringLiteral("Exporting…"));
    saveShot(*review.page, "review-exporting.png");
    const auto hung = static_cast<pid_t>(std::stol(testing::readText(ffmpeg + ".pid")));
    pane.cancelExportButton()->click();
    ASSERT_TRUE(review.waitFor([&] { return !pane.exporting(); }, 5000)) << "Cancel did not end the export";
    ::unsetenv("FFMPEG_PATH");

    EXPECT_EQ(pane.exportFailureText(), QStringLiteral("Export cancelled."));
    EXPECT_EQ(pane.exportStatusText(), QString()) << "no success beside a failure";
    EXPECT_TRUE(pane.cancelExportButton()->isHidden());
    EXPECT_NE(::kill(hung, 0), 0) << "the hung ffmpeg lives on";
    for (const auto& entry : fs::directory_iterator(take.parent_path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".zephyl-export")) << entry.path();
    saveShot(*review.page, "review-export-cancelled.png");
}

// The child side of AnExportOntoAFullDiskSaysTheDiskIsFull: the take lies on the small tmpfs the
// parent mounted at OSTREL_TEST_SMALL_DISK, which is filled once the take's review is open.
TEST(QuickReviewIntegration, DISABLED_ExportsOntoAFullDisk)
{
    const char* disk = std::getenv("OSTREL_TEST_SMALL_DISK");
    ASSERT_TRUE(disk) << "started by AnExportOntoAFullDiskSaysTheDiskIsFull";
    const fs::path take = fs::path(disk) / "takes" / "full.mp4";
    testing::makeTake(take, 1, 320, 180);
    ShownReview review(take, true);
    QuickReviewPane& pane = review.pane();
    ASSERT_TRUE(review.waitFor([&] { return pane.movie() == take && pane.exportButton()->isEnabled(); }));
    // A page left: room for the start of ffmpeg's movie, none for the rest it writes at its end,
    // which ffmpeg 5.1 reports on its error output and yet ends with status 0. Then no room at
    // all, where ffmpeg cannot write its movie's header and fails.
    const auto free = fs::space(disk).available;
    ASSERT_GT(free, 4096u);
    testing::writeText(fs::path(disk) / "filler", std::string(free - 4096, 'x'));
    for (const char* room : {"a page left", "nothing left"}) {
        SCOPED_TRACE(room);
        if (room[0] == 'n') {
            std::FILE* rest = std::fopen((fs::path(disk) / "rest").c_str(), "wb");
            ASSERT_NE(rest, nullptr);
            while (std::fputc('x', rest) != EOF && std::fflush(rest) == 0) {
            }
            std::fclose(rest);
            ASSERT_EQ(fs::space(disk).available, 0u);
        }
        pane.exportButton()->click();
        ASSERT_TRUE(review.waitFor([&] { return !pane.exporting(); }, 60000));
        EXPECT_EQ(pane.exportFailureText().toStdString(), "Export failed: No space left on device.") << "in the tip";
        EXPECT_EQ(pane.exportStatusText(), QString()) << "never called exported";
        saveShot(*review.page, room[0] == 'n' ? "review-export-no-room.png" : "review-export-full-disk.png");
        EXPECT_FALSE(fs::exists(take.parent_path() / "full-export.mp4"));
        for (const auto& entry : fs::directory_iterator(take.parent_path()))
            EXPECT_FALSE(entry.path().filename().string().starts_with(".zephyl-export")) << entry.path();
    }
}

TEST(QuickReviewIntegration, AnExportOntoAFullDiskSaysTheDiskIsFull)
{
    testing::runOnOwnMount(R"(mount -t tmpfs -o size=8m tmpfs "$0")", "DISABLED_ExportsOntoAFullDisk", std::chrono::seconds(120));
}

TEST(QuickReviewIntegration, AnExportFfmpegBotchedIsRefusedInTheStudiosWordsAndLeavesTheEarlierExport)
{
    // FFMPEG_PATH names a stand-in (the real ffprobe beside it plans); an earlier export is there.
    // The bar shows the failure on one line that fits, the whole sentence in its tip.
    struct Case {
        const char* label;
        std::string script;
        std::string failure;
    };
    std::string longReason;
    for (int word = 0; word < 40; ++word)
        longReason += "part-" + std::to_string(word) + ".mp4 ";
    longReason += "could not be read";
    const Case cases[] = {
        {"garbage and a clean exit", "for last; do :; done\nhead -c 200000 /dev/urandom > \"$last\"\nexit 0\n",
            std::string(TakeExport::unreadableOutput)},
        {"a failure in colour with control characters",
            "printf 'frame=1\\n\\033[1;31mpart-0.mp4: \\001Invalid data\\002 found\\033[0m\\r\\n' >&2\nexit 1\n",
            "ffmpeg failed: part-0.mp4: Invalid data found"},
        {"an invalid byte", "printf 'part-0.mp4: caf\\351 Invalid data found\\n' >&2\nexit 1\n",
            "ffmpeg failed: part-0.mp4: caf\\xE9 Invalid data found"},
        {"a window title ended by BEL", "printf '\\033]0;ffmpeg at work\\007Conversion failed!\\n' >&2\nexit 1\n",
            "ffmpeg failed: Conversion failed!"},
        {"a window title ended by ESC \\ and a title alone on the last line",
            "printf 'Error while opening encoder\\033]2;ffmpeg\\033\\\\\\n\\033]0;done\\007\\n' >&2\nexit 1\n",
            "ffmpeg failed: Error while opening encoder"},
        {"a reason longer than the bar", "printf 'Error: %s\\n' \"" + longReason + "\" >&2\nexit 1\n",
            "ffmpeg failed: Error: " + longReason},
    };
    const fs::path bin = TestHome::path() / "bin";
    fs::create_directories(bin);
    fs::create_symlink("/usr/bin/ffprobe", bin / "ffprobe");
    const std::string ffmpeg = (bin / "ffmpeg").string();
    const fs::path take = TestHome::path() / "takes" / "botched.mp4";
    testing::makeTake(take, 2);
    const fs::path earlier = TestHome::path() / "takes" / "botched-export.mp4";
    testing::writeText(earlier, "the earlier export");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        testing::writeText(bin / "ffmpeg", "#!/bin/sh\n" + test.script);
        fs::permissions(bin / "ffmpeg", fs::perms::owner_all);
        ::setenv("FFMPEG_PATH", ffmpeg.c_str(), 1);
        ShownReview review(take, true);
        QuickReviewPane& pane = review.pane();
        pane.exportButton()->click();
        ASSERT_TRUE(review.waitFor([&] { return !pane.exporting(); }, 30000));
        ::unsetenv("FFMPEG_PATH");
        EXPECT_EQ(pane.exportFailureText().toStdString(), test.failure);
        const auto* shown = review.page->findChild<QLabel*>("exportFailure");
        ASSERT_NE(shown, nullptr);
        // Whole under the bar, a long reason broken over lines.
        EXPECT_EQ(testing::unsaidWord(shown->text().toStdString(), test.failure), "") << shown->text().toStdString();
        EXPECT_LE(shown->heightForWidth(shown->width()), shown->height()) << "a line cut off";
        EXPECT_EQ(shown->toolTip().toStdString(), test.failure);
        EXPECT_EQ(pane.exportStatusText(), QString()) << "never called exported";
        EXPECT_EQ(testing::readText(earlier), "the earlier export");
        for (const auto& entry : fs::directory_iterator(take.parent_path()))
            EXPECT_FALSE(entry.path().filename().string().starts_with(".zephyl-export")) << entry.path();
        if (test.failure.size() > 200)
            saveShot(*review.page, "review-export-failed-long.png");
        else
            saveShot(*review.page, test.failure.starts_with("ffmpeg failed") ? "review-export-failed.png" : "review-export-unreadable.png");
    }
}

TEST(QuickReviewIntegration, ShareLinkUploadsTheExportAndShowsCopiesAndAnnouncesTheLink)
{
    testing::ShareStandIn service;
    const fs::path take = TestHome::path() / "takes/take-2026-12-17-1004/take-2026-12-17-1004.mp4";
    testing::makeTake(take, 6);
    recordClicks(take, 6000, {{"click-1", 1500, 900, 300, 1, 1, "single", std::nullopt, std::nullopt},
                                 {"click-2", 4200, 400, 600, 1, 1, "double", std::nullopt, std::nullopt}});
    ShownReview review(take, /*fakePlayer=*/false, [&] { return service.transport(); });
    std::vector<nlohmann::json> announced;
    review.rig.notifications->addObserver("ostrel.upload", [&](const Notification& note) { announced.push_back(note.userInfo); });

    // The browser sign-in finished elsewhere: its token and base reach the review.
    review.rig.notifications->post("ostrel.sign-in", {{"note", "Signed in as ada@example.org."}, {"token", "desk-1"},
                                                         {"base", service.base()}});
    review.rig.main.drain();
    EXPECT_EQ(review.model().baseURL(), service.base());
    EXPECT_EQ(review.model().fileNote(), "Signed in as ada@example.org.");

    // A clip and a zoom, so the review shows its sections as a person meets them.
    QuickReviewClips& clips = *review.pane().clipsCard();
    clips.startField()->setText("1");
    emit clips.startField()->textEdited("1");
    QuickReviewInspector& inspector = *review.pane().inspector();
    inspector.clickRow(0)->click();
    emit inspector.scale()->valueRequested(1.5);
    inspector.applyButton()->click();
    ASSERT_EQ(inspector.scaleText(), "1.5×");

    review.pane().shareButton()->click();
    EXPECT_TRUE(review.model().exporting());
    EXPECT_FALSE(review.pane().shareButton()->isEnabled());
    EXPECT_FALSE(review.pane().exportButton()->isEnabled());
    ASSERT_TRUE(review.waitFor([&] { return !review.model().exporting(); })) << review.model().fileNote();
    const std::string link = review.model().watchLink();
    ASSERT_FALSE(link.empty()) << review.model().fileNote();
    const fs::path exported = take.parent_path() / "take-2026-12-17-1004-export.mp4";
    EXPECT_EQ(review.model().fileNote(), "Exported to " + exported.string());
    const auto probed = testing::probe(exported);
    ASSERT_TRUE(probed) << "ffprobe reads the export";
    EXPECT_NEAR(probed->duration, 5.0, 0.2) << "the kept clip runs from 1 s to the end";
    EXPECT_EQ(inspector.linkRow()->link().toStdString(), link);
    EXPECT_TRUE(inspector.linkRow()->isVisible());
    ASSERT_TRUE(review.waitFor([&] { return !review.clipboard.texts().empty(); }, 10000));
    EXPECT_EQ(review.clipboard.texts().back(), link);
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0], (nlohmann::json {{"link", link}}));
    EXPECT_EQ(service.requestsTo("PUT", "/put/").empty(), false) << "the export was uploaded";
    saveShot(*review.page, "quick-review-share.png");

    // A desktop without a clipboard program: the link is shown, and the note says it was not copied.
    fs::remove(exported);
    review.clipboard.failWith("no clipboard program is installed (xclip or wl-copy)");
    review.pane().shareButton()->click();
    ASSERT_TRUE(review.waitFor([&] { return !review.model().exporting(); })) << review.model().fileNote();
    ASSERT_TRUE(review.waitFor([&] { return review.model().fileNote().find("could not copy") != std::string::npos; }, 10000))
        << review.model().fileNote();
    EXPECT_EQ(review.model().fileNote(),
        "Exported to " + exported.string() + "\ncould not copy the link: no clipboard program is installed (xclip or wl-copy)");
    EXPECT_FALSE(review.model().watchLink().empty());
    review.clipboard.failWith(std::nullopt);

    // A plain http address away from this machine never gets the token, nor an export.
    fs::remove(exported);
    review.model().setBaseURL("http://share.example.test");
    const std::size_t requests = service.requests().size();
    review.pane().shareButton()->click();
    ASSERT_TRUE(review.waitFor([&] { return !review.model().exporting(); }));
    EXPECT_EQ(review.model().fileNote(), "Enter an https:// address.");
    EXPECT_EQ(review.pane().shareStatusText(), "Enter an https:// address.") << "said beside the button";
    EXPECT_TRUE(review.pane().findChild<QWidget*>("shareStatus")->isVisibleTo(review.page.get()));
    EXPECT_EQ(review.model().watchLink(), "");
    EXPECT_FALSE(fs::exists(exported));
    EXPECT_EQ(service.requests().size(), requests);
}

// The helper is built but no model is there: nothing is claimed before a press, and after it the
// column says the editor's whole sentence and offers Open Settings, which asks the window for its
// settings. Once a model is there, the next press says nothing more of the failure while it runs.
TEST(QuickReviewIntegration, TranscribeWithoutAModelSaysWhatTheEditorSaysAndOpensSettings)
{
    const fs::path take = TestHome::path() / "takes/take-2026-12-17-1200/take-2026-12-17-1200.mp4";
    testing::makeTake(take, 2, 320, 180);
    recordClicks(take, 2000, {});
    ::setenv("OSTREL_PARAKEET_BIN", testing::builtProgram("zephyl-parakeet").c_str(), 1);
    ::setenv("OSTREL_PARAKEET_MODEL", (TestHome::path() / "no-model").c_str(), 1);
    ShownReview review(take, /*fakePlayer=*/true);
    QuickReviewTranscript& column = *review.pane().transcriptColumn();
    EXPECT_EQ(column.statusText(), saidText(SpeechDesk::noTranscriptYet));
    EXPECT_FALSE(column.settingsButton()->isVisibleTo(&column));

    column.transcribeButton()->click();
    ASSERT_TRUE(review.waitFor([&] { return !review.model().transcribing(); }));
    ::unsetenv("OSTREL_PARAKEET_BIN");
    ::unsetenv("OSTREL_PARAKEET_MODEL");
    const std::string sentence = std::string(ParakeetModel::missingMessage) + ". " + std::string(SpeechDesk::modelHint);
    EXPECT_EQ(column.statusText(), saidText(sentence));
    ASSERT_TRUE(column.settingsButton()->isVisibleTo(&column));
    saveShot(*review.page, "quick-review-no-model.png");
    QSignalSpy asked(review.page.get(), &QuickPage::openSettingsRequested);
    column.settingsButton()->click();
    EXPECT_EQ(asked.count(), 1) << "the window opens its settings on the Transcription pane";

    const auto [helper, model] = testing::gatedSpeechHelper(TestHome::path() / "bin");
    ::setenv("OSTREL_PARAKEET_BIN", helper.c_str(), 1);
    ::setenv("OSTREL_PARAKEET_MODEL", model.c_str(), 1);
    column.transcribeButton()->click();
    ASSERT_TRUE(review.waitFor([&] { return fs::exists(helper.string() + ".started"); })) << "the helper runs";
    EXPECT_TRUE(review.model().transcribing());
    EXPECT_EQ(column.statusText(), saidText(SpeechDesk::noTranscriptYet)) << "the failure is of the press before";
    EXPECT_FALSE(column.settingsButton()->isVisibleTo(&column));
    saveShot(*review.page, "quick-review-transcribing-after-a-failure.png");
    testing::writeText(helper.string() + ".open", "");
    ASSERT_TRUE(review.waitFor([&] { return !review.model().transcribing(); }));
    ::unsetenv("OSTREL_PARAKEET_BIN");
    ::unsetenv("OSTREL_PARAKEET_MODEL");
    EXPECT_EQ(review.model().transcript().cues.size(), 1U) << column.statusText().toStdString();
}

TEST(QuickReviewIntegration, TranscribeListsTheCuesOfASpokenTakeAndACuePutsThePlayerOnIt)
{
    bool library = false;
    for (const fs::path& candidate : SherpaRecognizer::standardLibraryCandidates())
        library = library || fs::exists(candidate);
    if (!library)
        GTEST_SKIP() << "the transducer library (sherpa-onnx) is not installed; scripts/setup installs it from npm";
    const fs::path model = TestHome::path() / "model";
    fs::create_directories(model);
    runTool("/usr/bin/python3",
        {std::string(OSTREL_SOURCE_DIR) + "/apps/mac/Tests/ZephylParakeetTests/Program/make_tiny_transducer.py", model.string(), "words"});
    const fs::path wave = TestHome::path() / "speech.wav";
    const fs::path take = TestHome::path() / "takes/take-2026-12-17-1100/take-2026-12-17-1100.mp4";
    fs::create_directories(take.parent_path());
    runTool("/usr/bin/espeak-ng", {"-w", wave.string(), "hello world, this is a take"});
    runTool("/usr/bin/ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=640x360:rate=30:duration=3",
                                   "-i", wave.string(), "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                                   "-c:a", "aac", "-shortest", take.string()});
    ::setenv("OSTREL_PARAKEET_BIN", testing::builtProgram("zephyl-parakeet").c_str(), 1);
    ::setenv("OSTREL_PARAKEET_MODEL", model.c_str(), 1);
    ShownReview review(take, /*fakePlayer=*/true);
    QuickReviewTranscript& column = *review.pane().transcriptColumn();
    EXPECT_EQ(column.statusText(), saidText(SpeechDesk::noTranscriptYet));

    column.transcribeButton()->click();
    column.transcribeButton()->click();
    EXPECT_FALSE(column.transcribeButton()->isEnabled()) << "one transcription at a time";
    ASSERT_TRUE(review.waitFor([&] { return !review.model().transcribing(); }));
    ::unsetenv("OSTREL_PARAKEET_BIN");
    ::unsetenv("OSTREL_PARAKEET_MODEL");
    ASSERT_EQ(column.cueCount(), 2) << column.statusText().toStdString();
    EXPECT_EQ(column.cueRow(0)->lineText(1), "Hello");
    EXPECT_EQ(column.cueRow(1)->lineText(1), "world");
    EXPECT_EQ(SpeechDesk::saved(take, FileManager::standard()).cues, review.model().transcript().cues)
        << "the words are stored with the take";

    const TranscriptCue second = review.model().transcript().cues[1];
    column.cueRow(1)->click();
    ASSERT_FALSE(review.player->seeks().empty());
    EXPECT_DOUBLE_EQ(review.player->seeks().back(), static_cast<double>(second.startMs) / 1000.0)
        << "the player goes exactly to the cue's start";
    saveShot(*review.page, "quick-review-transcript.png");
}

} // namespace
} // namespace ostrel
