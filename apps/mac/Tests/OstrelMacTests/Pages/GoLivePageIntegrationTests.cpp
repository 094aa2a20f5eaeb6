// The go-live page of the studio application in this process, against the RTMP ingest of the test
// services: two custom destinations, one at a closed port first (down, Retry, "Live to 1 of 2 ·
// A"), then moved to the ingest while live; ffprobe reads H.264 and AAC at the badge's size on
// both; the on-air clock survives a page switch; B off stops its stream; A's new key moves it;
// Stop saves the live take.
// Screenshots of the page idle, in the editor and live.
// A Twitch destination's chat read from a loopback chat server: "A · Reading", chat text shown as
// typed, Pin, Show on program (the card darkens its corner of the frames at /live/a), a delete
// refused without sign-in under its row for six seconds, and an open "…" menu that stays open
// through the page's live ticks. Screenshots of the page with chat and with the open menu.
// A flood of 5,000 chat messages in ten seconds while live: memory stays within 200 MB, real
// clicks on the page are answered within 100 ms, the stream stays live; a 64 KiB message is shown
// cut and its whole text is copied. Screenshots of the card after the flood and with the long one.
#include "StudioApplication.hpp"

#include "Capture/DisplayPreview.hpp"
#include "Capture/SourceBoard.hpp"
#include "Composite/Compositor.hpp"
#include "Composite/ProgramCommentRenderer.hpp"
#include "Kit/GrowingField.hpp"
#include "Kit/KitButton.hpp"
#include "Live/Chat/ChatSession.hpp"
#include "Live/DestinationDraft.hpp"
#include "Live/SimulcastSession.hpp"
#include "Live/StreamPresetEdit.hpp"
#include "Pages/Live/GoLiveButton.hpp"
#include "Pages/Live/GoLivePage.hpp"
#include "Pages/Live/GoLivePageModel.hpp"
#include "Pages/Live/ChatMessageRow.hpp"
#include "Pages/Live/GoLiveSections.hpp"
#include "Pages/Live/LiveChatPanel.hpp"
#include "Pages/Live/LiveDestinations.hpp"
#include "Platform/Keychain/Keychain.hpp"
#include "Home/LegacyPaths.hpp"
#include "KeyringDaemon.hpp"
#include "LoopbackHTTPServer.hpp"
#include "Share/ShareDeskSession.hpp"
#include "Share/UploadDeskBookkeeping.hpp"
#include "Share/UploadQueue.hpp"
#include "Support/FileManager.hpp"
#include "LoopbackWebSocketServer.hpp"
#include "ProbedMovie.hpp"
#include "ProcessChildren.hpp"
#include "ShellView.hpp"
#include "ShellWindow.hpp"
#include "Controllers/StudioMenu.hpp"
#include "Support/ChildProcess.hpp"
#include "ScopedEnv.hpp"
#include "TestHome.hpp"
#include "RunQueueWatch.hpp"
#include "ToneLevel.hpp"
#include "Wait.hpp"
#include "XPainter.hpp"
#include "XTestInput.hpp"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

// Live work waits on encoders, the ingest and frames read back from it, which a busy machine
// slows many times over; a deadline costs nothing while the condition comes in time.
bool runUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline = 30s)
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
    // Cards made in the last redraw show, and lay out, on the next turn of the event loop.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(window.grab().save(QString::fromStdString((folder / name).string())));
}

// Scrolls the page's content column so that `widget` is in view.
void scrollTo(QWidget& widget)
{
    for (QWidget* up = widget.parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up)) {
            area->ensureWidgetVisible(&widget, 0, 0);
            return;
        }
}

// "h264,1280,720;aac,0,0" of what the ingest sends, read while the studio keeps the event loop turning.
std::string streams(const std::string& url)
{
    ProcessOptions options;
    options.program = "/usr/bin/ffprobe";
    options.arguments = {"-v", "error", "-rw_timeout", "5000000", "-show_entries", "stream=codec_name,width,height",
        "-of", "csv=p=0", url};
    std::optional<ProcessResult> result;
    std::thread reader([&] { result = runProcess(options, std::chrono::seconds(15)); });
    while (!result)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    reader.join();
    std::string text = result->output;
    std::replace(text.begin(), text.end(), '\n', ';');
    return text;
}

DestinationDraft draft(const std::string& name, const std::string& url, const std::string& key,
    std::optional<std::string> presetID = std::nullopt)
{
    DestinationDraft made(nullptr, {}, {});
    made.choice = DestinationChoice::rtmp;
    made.name = name;
    made.url = url;
    made.key = key;
    made.presetID = std::move(presetID);
    return made;
}

// Bright colour bars over the whole X screen, so that the program has a picture to send.
void paintBars(testing::XPainter& painter)
{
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
}

using testing::ScopedEnv;

constexpr int frameWidth = 320;
constexpr int frameHeight = 180;

// One frame of what the ingest sends, scaled to 320×180 and read as 8-bit grey; empty when none came.
std::string greyFrame(const std::string& url)
{
    ProcessOptions options;
    options.program = "/usr/bin/ffmpeg";
    options.arguments = {"-v", "error", "-rw_timeout", "5000000", "-i", url, "-frames:v", "1", "-vf",
        "scale=" + std::to_string(frameWidth) + ":" + std::to_string(frameHeight), "-pix_fmt", "gray", "-f", "rawvideo",
        "-"};
    std::optional<ProcessResult> result;
    std::thread reader([&] { result = runProcess(options, std::chrono::seconds(15)); });
    while (!result)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    reader.join();
    return result->output.size() == static_cast<std::size_t>(frameWidth * frameHeight) ? result->output : std::string();
}

// The mean grey level of `frame` inside the chat card's place on the program.
double meanUnderCard(const std::string& frame, const ProgramCommentCard& card)
{
    const auto place = ProgramCommentRenderer::make(card, frameWidth, frameHeight);
    double sum = 0;
    for (std::int64_t y = place.y; y < place.y + place.height; ++y)
        for (std::int64_t x = place.x; x < place.x + place.width; ++x)
            sum += static_cast<unsigned char>(frame[static_cast<std::size_t>(y * frameWidth + x)]);
    return sum / static_cast<double>(place.width * place.height);
}

QStringList visibleTexts(const QWidget& widget, const char* name)
{
    QStringList texts;
    for (const auto* label : widget.findChildren<QLabel*>(name))
        if (label->isVisibleTo(&widget))
            texts << label->text();
    return texts;
}

std::string privmsg(const std::string& id, const std::string& user, const std::string& text)
{
    return "@display-name=" + user + ";id=" + id + ";room-id=b42;tmi-sent-ts=1700000000000;user-id=" + user + " :" + user
        + "!" + user + "@host PRIVMSG #mychan :" + text + "\r\n";
}

// The resident memory of this process (the studio runs in it), in bytes.
std::int64_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0;
    std::int64_t resident = 0;
    statm >> size >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

// The times at which a widget received a mouse button release, from any thread's look.
// The releases the studio's event loop handled, wherever they landed: each reaches the window it
// was made in once (a field the page moved meanwhile may not be under the pointer any more).
class ReleaseWatch final : public QObject {
public:
    ReleaseWatch() { QCoreApplication::instance()->installEventFilter(this); }
    std::vector<std::chrono::steady_clock::time_point> releases() const
    {
        const std::lock_guard lock(m_mutex);
        return m_releases;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && watched->isWindowType()) {
            const std::lock_guard lock(m_mutex);
            m_releases.push_back(std::chrono::steady_clock::now());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::chrono::steady_clock::time_point> m_releases;
};

// Presses and releases the X pointer's button `number` at `global` (screen coordinates).
void click(testing::XTestInput& input, QPoint global, std::uint8_t number = 1)
{
    input.moveTo(global.x(), global.y());
    input.button(number, true);
    input.button(number, false);
}

// Opens the go-live page of `window` once it has focus; `page` becomes the page, once the preview
// shows a picture.
void openGoLivePage(ShellWindow& window, StudioMenu& menu, GoLivePage*& page)
{
    const std::string id = window.view().windowID();
    ASSERT_TRUE(runUntil([&] { return menu.windows().isFocused(id); }));
    menu.open(ShellSection::goLive, id);
    ASSERT_TRUE(runUntil([&] { return (page = qobject_cast<GoLivePage*>(window.view().pageWidget())) != nullptr; }));
    const auto& preview = window.view().studio().preview;
    ASSERT_TRUE(runUntil([&] { return preview->image() != nullptr; }, 15s)) << preview->status();
}

// Opens the go-live page of `window`, saves the destination "A" at `ingest` under `key`, turns it on
// and goes live; `page` is the page, which says "Started.".
void goLiveToIngest(ShellWindow& window, StudioMenu& menu, const std::string& ingest, const std::string& key,
    GoLivePage*& page)
{
    ASSERT_NO_FATAL_FAILURE(openGoLivePage(window, menu, page));
    GoLivePageModel& model = page->model();
    ASSERT_NO_THROW(model.saveDestination(draft("A", ingest, key)));
    model.toggleDestination(model.presets()[0], true);
    QTest::mouseClick(page->button(), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return page->message() == "Started."; }, 30s)) << page->message().toStdString();
}

// Opens the go-live page of `window` and goes live to a Twitch destination "A" at the ingest whose
// chat comes from `server`; `page` and `panel` become the page and its chat card, reading.
void goLiveWithChat(ShellWindow& window, StudioMenu& menu, const std::string& ingest,
    fakes::LoopbackWebSocketServer& server, GoLivePage*& page, LiveChatPanel*& panel)
{
    ASSERT_NO_FATAL_FAILURE(openGoLivePage(window, menu, page));

    GoLivePageModel& model = page->model();
    DestinationDraft twitch = draft("A", ingest, "a");
    twitch.choice = DestinationChoice::twitch;
    twitch.chatTarget = "mychan";
    ASSERT_NO_THROW(model.saveDestination(twitch));
    ASSERT_EQ(model.presets().size(), 1u);
    model.toggleDestination(model.presets()[0], true);
    QTest::mouseClick(page->button(), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return page->message() == "Started."; }, 30s)) << page->message().toStdString();

    // The session follows publishing: the Twitch client joins the channel anonymously.
    ASSERT_TRUE(runUntil([&] { return server.frames(0).size() >= 3; }, 15s));
    EXPECT_EQ(server.frames(0)[2], "JOIN #mychan\r\n");
    server.sendText(0, ":tmi.twitch.tv 001 justinfan12345 :Welcome, GLHF!\r\n");
    ASSERT_TRUE(runUntil([&] {
        panel = page->chatPanel();
        return panel && visibleTexts(*panel, "chatChipText") == QStringList {"A \u00B7 Reading"};
    })) << (panel ? visibleTexts(*panel, "chatChipText").join("|").toStdString() : "no chat panel");
}

// The page keeps each stream key in the Secret Service: a keyring of the tests' own serves it, one
// for all of them, as the Secret Service client keeps its session with the first daemon it met.
class GoLivePageIntegration : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            keyring = std::make_unique<testing::KeyringDaemon>();
    }
    static void TearDownTestSuite() { keyring.reset(); }
    static inline std::unique_ptr<testing::KeyringDaemon> keyring;

    // The ingest of the test services, the keyring and the colour bars the program sends.
    void SetUp() override
    {
        const char* portText = std::getenv("OSTREL_TEST_RTMP_PORT");
        if (!portText || !*portText)
            GTEST_SKIP() << "OSTREL_TEST_RTMP_PORT is not set; run through scripts/test";
        ingest = "rtmp://127.0.0.1:" + std::string(portText) + "/live";
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "needs the session bus of scripts/test-services";
        ASSERT_NO_THROW(testing::waitUntilWritable(Keychain::standard()));
        ASSERT_TRUE(painter.usable()) << "needs the X server of scripts/test";
        paintBars(painter);
    }

    std::string ingest;
    testing::XPainter painter;
};

TEST_F(GoLivePageIntegration, TwoDestinationsGoLiveMoveStopAndSaveTheTake)
{
    StudioApplication studio;
    ShellWindow& window = studio.openWindow();
    StudioMenu& menu = studio.menu();
    const std::string id = window.view().windowID();
    ASSERT_TRUE(runUntil([&] { return menu.windows().isFocused(id); }));
    menu.open(ShellSection::goLive, id);
    GoLivePage* page = nullptr;
    ASSERT_TRUE(runUntil([&] { return (page = qobject_cast<GoLivePage*>(window.view().pageWidget())) != nullptr; }));
    const auto& preview = window.view().studio().preview;
    ASSERT_TRUE(runUntil([&] { return preview->image() != nullptr; }, 15s)) << preview->status();
    Compositor& compositor = preview->compositor();

    GoLivePageModel& model = page->model();
    ASSERT_NO_THROW(model.saveDestination(draft("A", ingest, "a")));
    // B's first address is a port nothing listens on.
    ASSERT_NO_THROW(model.saveDestination(draft("B", "rtmp://127.0.0.1:9/live", "b")));
    ASSERT_EQ(model.presets().size(), 2u);
    for (const auto& record : std::vector(model.presets()))
        model.toggleDestination(record, true);
    EXPECT_EQ(page->statusLine(), "Ready for 2 destinations");
    EXPECT_EQ(page->airChip()->word(), "OFF AIR");
    save(window, "go-live-idle.png");

    model.editDestination(model.presets()[0]);
    ASSERT_TRUE(runUntil([&] { return page->editor() != nullptr; }));
    save(*page->editor(), "go-live-editor.png");
    page->editor()->reject();
    ASSERT_TRUE(runUntil([&] { return page->editor() == nullptr; }));

    QTest::mouseClick(page->button(), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return page->airChip()->word() == "STARTING" || compositor.isPublishing(); }, 5s));
    ASSERT_TRUE(runUntil([&] { return page->message() == "Started."; }, 30s)) << page->message().toStdString();
    EXPECT_EQ(page->airChip()->word(), "ON AIR");
    ASSERT_TRUE(runUntil([&] { return page->statusLine() == QString("Live to 1 of 2 \u00B7 A"); }, 5s))
        << page->statusLine().toStdString();
    const std::string bID = model.presets()[1].id;
    ASSERT_TRUE(runUntil([&] {
        const auto health = model.destinationHealth();
        return health.contains(bID) && health.at(bID).state == DestinationHealth::State::down;
    }, 60s)) << "B at a closed port goes down";
    const auto session = model.session();
    ASSERT_TRUE(session);

    // B moves to the ingest while live; its forwarder restarts there. Each destination keeps an
    // address of its own, so B names the ingest by host name.
    ASSERT_NO_THROW(model.saveDestination(draft("B", "rtmp://localhost:" + std::string(std::getenv("OSTREL_TEST_RTMP_PORT")) + "/live", "b", bID)));
    ASSERT_TRUE(runUntil([&] { return page->statusLine() == QString("Live to 2 of 2 \u00B7 A, B"); }, 30s))
        << page->statusLine().toStdString();
    const std::string badge = GoLiveTexts::badgeDetail(*preview);
    save(window, "go-live-live.png");
    for (const std::string key : {"a", "b"}) {
        SCOPED_TRACE(key);
        const std::string read = streams(ingest + "/" + key);
        EXPECT_NE(read.find("h264"), std::string::npos) << read;
        EXPECT_NE(read.find("aac"), std::string::npos) << read;
        // The picture at the size the badge names.
        const std::string height = badge.substr(badge.find("\u00B7 ") + 3);
        EXPECT_NE(read.find("," + height.substr(0, height.find('p')) + ";"), std::string::npos) << read << " " << badge;
    }

    // Another page and back: the clock keeps running from the session's start.
    const auto since = model.liveSince();
    ASSERT_TRUE(since);
    menu.open(ShellSection::library, id);
    ASSERT_TRUE(runUntil([&] { return qobject_cast<GoLivePage*>(window.view().pageWidget()) == nullptr; }));
    menu.open(ShellSection::goLive, id);
    ASSERT_TRUE(runUntil([&] { return (page = qobject_cast<GoLivePage*>(window.view().pageWidget())) != nullptr; }));
    ASSERT_TRUE(runUntil([&] { return page->model().liveSince().has_value(); }));
    EXPECT_EQ(page->model().liveSince(), since);

    // B off: its stream at the ingest ends; A stays.
    GoLivePageModel& again = page->model();
    ASSERT_TRUE(runUntil([&] { return again.presets().size() == 2u; }));
    again.toggleDestination(again.presets()[1], false);
    ASSERT_TRUE(runUntil([&] { return page->statusLine() == QString("Live to 1 of 1 \u00B7 A"); }, 10s))
        << page->statusLine().toStdString();
    EXPECT_EQ(streams(ingest + "/b").find("h264"), std::string::npos) << "B's stream ended";

    // A's key "c" while live: its forwarder moves to /live/c and /live/a ends.
    const std::string aID = again.presets()[0].id;
    ASSERT_NO_THROW(again.saveDestination(draft("A", ingest, "c", aID)));
    const std::string moved = streams(ingest + "/c");
    EXPECT_NE(moved.find("h264"), std::string::npos) << moved;
    EXPECT_NE(moved.find("aac"), std::string::npos) << moved;
    EXPECT_EQ(streams(ingest + "/a").find("h264"), std::string::npos) << "A's old stream ended";
    EXPECT_EQ(page->statusLine(), QString("Live to 1 of 1 \u00B7 A"));

    const auto take = menu.captures().liveProgramURL();
    ASSERT_TRUE(take) << "the live take records while live";
    QTest::mouseClick(page->button(), Qt::LeftButton);
    // While the save is in flight the tooltip says so, not that a take records on.
    EXPECT_EQ(page->message(), "Saving the live take.");
    EXPECT_EQ(page->button()->toolTip(), "Saving the live take.");
    ASSERT_TRUE(runUntil([&] { return page->message() == "Saved the live take."; }, 30s)) << page->message().toStdString();
    EXPECT_EQ(page->airChip()->word(), "OFF AIR");
    // Off air the uptime is back at zero and stays there; the rate is the chosen one again.
    const auto offAir = std::chrono::steady_clock::now();
    ASSERT_TRUE(runUntil([&] { return std::chrono::steady_clock::now() - offAir >= 2500ms; }, 5s));
    const QStringList figures = page->stats()->values();
    EXPECT_EQ(figures.value(3), "00:00:00") << figures.join(" | ").toStdString();
    EXPECT_TRUE(figures.value(1) == "30" || figures.value(1) == "60") << figures.join(" | ").toStdString();
    EXPECT_EQ(page->model().liveSince(), std::nullopt);
    const auto probed = testing::probe(*take);
    ASSERT_TRUE(probed) << "ffprobe reads " << *take;
    ASSERT_TRUE(probed->first("video"));
    EXPECT_EQ(probed->first("video")->codec, "h264");
}

// The live microphone folders in `folder`.
std::vector<std::filesystem::path> liveAudioFolders(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("ostrel-live-audio-"))
            found.push_back(entry.path());
    return found;
}

TEST_F(GoLivePageIntegration, AnEncoderThatKeepsDyingEndsTheSessionWithItsAlertAndLeavesNoFolders)
{
    const char* portText = std::getenv("OSTREL_TEST_RTMP_PORT");
    if (!portText || !*portText)
        GTEST_SKIP() << "OSTREL_TEST_RTMP_PORT is not set; run through scripts/test";
    const std::string ingest = "rtmp://127.0.0.1:" + std::string(portText) + "/live";
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "needs the session bus of scripts/test-services";
    ASSERT_NO_THROW(testing::waitUntilWritable(Keychain::standard()));
    testing::XPainter painter;
    ASSERT_TRUE(painter.usable()) << "needs the X server of scripts/test";
    paintBars(painter);
    // A temporary folder of the test's own, holding what a killed studio left.
    const std::filesystem::path temporary = testing::TestHome::path() / "tmp";
    std::filesystem::create_directories(temporary / "ostrel-live-audio-0A2B3C4D-left-by-a-kill");
    ScopedEnv tmpdir("TMPDIR", temporary.string());

    StudioApplication studio;
    EXPECT_TRUE(liveAudioFolders(temporary).empty()) << "the start sweeps what a killed studio left";
    ShellWindow& window = studio.openWindow();
    StudioMenu& menu = studio.menu();
    const auto& preview = window.view().studio().preview;
    GoLivePage* page = nullptr;
    // A clean start and stop leaves no microphone folder behind.
    ASSERT_NO_FATAL_FAILURE(goLiveToIngest(window, menu, ingest, "dies", page));
    EXPECT_EQ(liveAudioFolders(temporary).size(), 1u);
    QTest::mouseClick(page->button(), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return page->message() == "Saved the live take."; }, 30s)) << page->message().toStdString();
    EXPECT_TRUE(liveAudioFolders(temporary).empty()) << "a clean stop removes its folder";

    QTest::mouseClick(page->button(), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return page->message() == "Started."; }, 30s)) << page->message().toStdString();
    // The frame rate is measured at the encoder, not the chosen one.
    ASSERT_TRUE(runUntil([&] {
        const QString shown = page->stats()->values().value(1);
        return !shown.isEmpty() && shown != QString::fromUtf8("\u2014");
    }, 10s));
    EXPECT_EQ(page->stats()->restartsText(), "0 encoder restarts");

    // The program encoder is killed again and again: each restart shows, then the session ends.
    int kills = 0;
    const auto encoderChild = [] { return testing::childrenWith(::getpid(), "ostrel-live-audio-"); };
    const bool ended = runUntil([&] {
        if (!menu.captures().liveProgramURL())
            return false;
        if (!preview->compositor().isPublishing())
            return true;
        for (const pid_t child : encoderChild()) {
            ::kill(child, SIGKILL);
            ++kills;
        }
        return false;
    }, 90s);
    ASSERT_TRUE(ended) << kills << " kills";
    EXPECT_GE(kills, 2);
    ASSERT_TRUE(runUntil([&] { return page->message().startsWith("Go Live stopped: "); }, 10s)) << page->message().toStdString();
    const QString reason = page->message();
    EXPECT_TRUE(reason.contains(". ") || reason.endsWith('.')) << reason.toStdString();
    EXPECT_TRUE(reason.endsWith("The local take is still recording.")) << reason.toStdString();
    EXPECT_NE(page->stats()->restartsText(), "0 encoder restarts");
    // The alert that offers nothing but Dismiss, the button at rest, the reason above the picture.
    ASSERT_TRUE(runUntil([&] {
        for (const QLabel* label : page->findChildren<QLabel*>())
            if (label->isVisible() && label->text().startsWith("Go Live stopped: ") && label->objectName() != "goLiveMessage")
                return true;
        return false;
    }, 10s)) << "the Go Live stopped alert is raised";
    // The take still records: the button reads "Live" and stops it; the clock has stopped.
    EXPECT_EQ(page->button()->reading().label, "Live");
    EXPECT_EQ(page->button()->toolTip(), "Stop ends the stream and saves the local take.");
    EXPECT_EQ(page->airChip()->word(), "OFF AIR");
    EXPECT_EQ(page->stats()->values().value(3), "00:00:00");
    const QLabel* message = page->findChild<QLabel*>("goLiveMessage");
    ASSERT_TRUE(message);
    const QWidget* program = page->findChild<QWidget*>("goLiveStats");
    ASSERT_TRUE(program);
    EXPECT_LT(message->mapTo(page, QPoint(0, 0)).y(), program->mapTo(page, QPoint(0, 0)).y()) << "the reason leads the page";
    save(window, "go-live-ended-on-its-own.png");
    EXPECT_TRUE(runUntil([&] { return liveAudioFolders(temporary).empty(); }, 10s)) << "the ended session removes its folders";

    // A press on "Live" saves the take; then the button is at rest.
    const auto take = menu.captures().liveProgramURL();
    ASSERT_TRUE(take);
    QTest::mouseClick(page->button(), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return page->message() == "Saved the live take."; }, 30s)) << page->message().toStdString();
    EXPECT_FALSE(menu.captures().liveProgramURL());
    EXPECT_FALSE(preview->compositor().isRecording());
    ASSERT_TRUE(runUntil([&] { return page->button()->reading().label == "Go live"; }, 5s));
    EXPECT_TRUE(std::filesystem::exists(*take));
}

std::string pactl(const std::vector<std::string>& arguments)
{
    const auto result = runProcess({.program = "/usr/bin/pactl", .arguments = arguments}, 10s);
    std::string text = result.output;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// A microphone of the sound server that hears nothing until a test writes into its named pipe: a
// pipe source, the server's default source while it lives.
struct LatePipeMicrophone {
    std::filesystem::path fifo = testing::TestHome::path() / "late-microphone.fifo";
    std::string before = pactl({"get-default-source"});
    std::string module;
    std::atomic<bool> speaking = false;
    std::atomic<bool> ending = false;
    std::thread writer;

    LatePipeMicrophone()
    {
        module = pactl({"load-module", "module-pipe-source", "source_name=ostrel_late_mic", "file=" + fifo.string(),
            "format=s16le", "rate=48000", "channels=1"});
        pactl({"set-default-source", "ostrel_late_mic"});
    }
    ~LatePipeMicrophone()
    {
        ending = true;
        if (writer.joinable())
            writer.join();
        pactl({"set-default-source", before});
        pactl({"unload-module", module});
    }
    // 20 ms of sound, once: the microphone's stream has begun, then it goes quiet.
    void blip()
    {
        const int descriptor = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(descriptor, 0);
        const std::vector<std::int16_t> samples(960, 8000);
        EXPECT_EQ(::write(descriptor, samples.data(), samples.size() * 2), ssize_t(samples.size() * 2));
        ::close(descriptor);
    }
    // From now on a 440 Hz sine of amplitude 0.5, written at the pace of the monotonic clock.
    void speak()
    {
        writer = std::thread([this] {
            const int descriptor = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
            if (descriptor < 0)
                return;
            speaking = true;
            const auto start = std::chrono::steady_clock::now();
            std::int64_t written = 0;
            while (!ending) {
                const auto due = std::int64_t(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * 48000) + 480;
                std::vector<std::int16_t> samples;
                for (; written < due; ++written)
                    samples.push_back(std::int16_t(std::lround(16384 * std::sin(2 * M_PI * 440 * double(written) / 48000))));
                if (!samples.empty() && ::write(descriptor, samples.data(), samples.size() * 2) < 0)
                    break;
                std::this_thread::sleep_for(5ms);
            }
            ::close(descriptor);
        });
    }
};

// The level of 440 Hz in three seconds of the sound at `url`, read as 48 kHz mono.
double ingestToneLevel(const std::string& url)
{
    ProcessOptions options;
    options.program = "/usr/bin/ffmpeg";
    options.arguments = {"-v", "error", "-rw_timeout", "5000000", "-i", url, "-t", "3", "-vn", "-ac", "1", "-ar", "48000",
        "-f", "f32le", "-"};
    std::optional<ProcessResult> result;
    std::thread reader([&] { result = runProcess(options, std::chrono::seconds(20)); });
    while (!result)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    reader.join();
    std::vector<float> samples(result->output.size() / sizeof(float));
    std::memcpy(samples.data(), result->output.data(), samples.size() * sizeof(float));
    EXPECT_GE(samples.size(), 48000U) << "ffmpeg read " << samples.size() << " samples, exit " << result->exit.status
                                      << (result->exit.signaled ? " (signal)" : "") << ": " << result->error;
    return testing::steadyToneLevel(samples, 48000, 440);
}

TEST_F(GoLivePageIntegration, AMicrophoneWhoseFirstSoundComesSecondsLateIsHeardAtTheIngestWithoutARestart)
{
    LatePipeMicrophone microphone;
    ASSERT_FALSE(microphone.module.empty()) << "the sound server loads a pipe source";
    StudioApplication studio;
    ShellWindow& window = studio.openWindow();
    StudioMenu& menu = studio.menu();
    GoLivePage* page = nullptr;
    // The microphone is chosen and open before Go live; it says a word, then nothing.
    ASSERT_NO_FATAL_FAILURE(openGoLivePage(window, menu, page));
    const auto devices = window.view().studio().devices;
    ASSERT_TRUE(devices);
    ASSERT_TRUE(runUntil([&] { return devices->microphoneName().has_value(); }, 15s)) << "the microphone opens";
    ASSERT_NO_FATAL_FAILURE(microphone.blip());
    const auto blipped = std::chrono::steady_clock::now();
    ASSERT_TRUE(runUntil([&] { return std::chrono::steady_clock::now() - blipped >= 500ms; }, 5s));
    ASSERT_NO_FATAL_FAILURE(goLiveToIngest(window, menu, ingest, "late", page));
    const auto session = page->model().session();
    ASSERT_TRUE(session);
    // Five seconds of a microphone that says nothing, then it speaks.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(runUntil([&] { return std::chrono::steady_clock::now() - started >= 5s; }, 10s));
    microphone.speak();
    ASSERT_TRUE(runUntil([&] { return microphone.speaking.load(); }, 5s));
    const auto spoke = std::chrono::steady_clock::now();
    ASSERT_TRUE(runUntil([&] { return std::chrono::steady_clock::now() - spoke >= 2s; }, 5s));
    // What the ingest relays now was encoded a while ago, longer on a busy machine: listen until
    // the tone comes.
    double level = 0;
    EXPECT_TRUE(runUntil([&] {
        level = ingestToneLevel(ingest + "/late");
        return level > 0.1;
    }, 60s)) << "the tone is heard at the ingest: " << level;
    EXPECT_EQ(session->encoderRelaunchCount(), 0) << session->lastEncoderFailure();
    EXPECT_EQ(page->model().encoderRestarts(), 0) << page->message().toStdString();
    EXPECT_TRUE(window.view().studio().preview->compositor().isPublishing());
    QTest::mouseClick(page->button(), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return page->message() == "Saved the live take."; }, 30s)) << page->message().toStdString();
}

TEST_F(GoLivePageIntegration, TwitchChatReadsPinsShowsOnProgramAndRefusesADeleteWithoutSignIn)
{
    // Twitch chat comes from this loopback server instead of Twitch.
    fakes::LoopbackWebSocketServer server;
    const ScopedEnv chatAddress("OSTREL_TEST_TWITCH_CHAT_URL", server.url());

    StudioApplication studio;
    ShellWindow& window = studio.openWindow();
    StudioMenu& menu = studio.menu();
    GoLivePage* page = nullptr;
    LiveChatPanel* panel = nullptr;
    goLiveWithChat(window, menu, ingest, server, page, panel);
    if (HasFatalFailure())
        return;
    GoLivePageModel& model = page->model();

    server.sendText(0, privmsg("m1", "ann", "<b>x</b>"));
    ASSERT_TRUE(runUntil([&] { return visibleTexts(*panel, "chatText") == QStringList {"<b>x</b>"}; }));
    for (const auto* label : panel->findChildren<QLabel*>("chatText"))
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    // Rows replaced by a redraw linger hidden until their deferred delete: the shown one counts.
    const auto row = [&]() -> ChatMessageRow* {
        for (auto* shown : panel->findChildren<ChatMessageRow*>("chatMessageRow"))
            if (shown->isVisibleTo(panel))
                return shown;
        return nullptr;
    };
    const auto press = [&](const char* name) {
        ChatMessageRow* shown = row();
        ASSERT_TRUE(shown);
        auto* button = shown->findChild<KitButton*>(name);
        ASSERT_TRUE(button && button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    };

    press("chatPin");
    ASSERT_TRUE(runUntil([&] { return visibleTexts(*panel, "chatNoticeMessage") == QStringList {"\u2068ann\u2069: \u2068<b>x</b>\u2069"}; }));
    EXPECT_TRUE(runUntil([&] { return row() && row()->fields().pinned; }));

    // Show on program: the card darkens the lower left of what /live/a sends.
    const ProgramCommentCard card {"ann", "<b>x</b>", StreamPlatform::twitch};
    const std::string before = greyFrame(ingest + "/a");
    ASSERT_FALSE(before.empty()) << "a frame of /live/a";
    const double plainLevel = meanUnderCard(before, card);
    press("chatShow");
    ASSERT_TRUE(runUntil([&] { return visibleTexts(*panel, "chatNoticeMessage").size() == 2; }));
    double cardLevel = plainLevel;
    EXPECT_TRUE(runUntil([&] {
        const std::string after = greyFrame(ingest + "/a");
        if (!after.empty())
            cardLevel = meanUnderCard(after, card);
        return cardLevel < plainLevel - 40;
    }, 30s)) << "under the card " << cardLevel << ", before " << plainLevel;
    scrollTo(*panel);
    save(window, "go-live-chat.png");
    save(*panel, "go-live-chat-card.png");

    // Delete without a sign-in: Twitch refuses, and the sentence stays under the row for six seconds.
    ChatMessageRow* shown = row();
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->findChild<KitButton*>("chatDelete")->isEnabled()) << "no sign-in: delete is not offered";
    EXPECT_FALSE(shown->findChild<KitButton*>("chatDelete")->toolTip().isEmpty());
    const auto asked = std::chrono::steady_clock::now();
    panel->moderate(ModerationAction::remove(shown->fields().message.id), shown->fields().message);
    ASSERT_TRUE(runUntil([&] { return !visibleTexts(*panel, "chatRefusal").isEmpty(); }));
    const QString refusal = visibleTexts(*panel, "chatRefusal").value(0);
    save(*panel, "go-live-chat-refusal.png");
    ASSERT_TRUE(runUntil([&] { return visibleTexts(*panel, "chatRefusal").isEmpty(); }, 10s)) << refusal.toStdString();
    const auto lasted = std::chrono::steady_clock::now() - asked;
    EXPECT_GE(lasted, 5900ms) << refusal.toStdString();
    EXPECT_LE(lasted, 8s);

    // The "…" menu of a live destination stays open while its figures change with the ticks.
    auto* actions = page->destinations()->findChild<QToolButton*>("destinationActions");
    ASSERT_TRUE(actions);
    const QPointer<QMenu> open = actions->menu();
    open->popup(actions->mapToGlobal(QPoint(0, actions->height())));
    ASSERT_TRUE(runUntil([&] { return open->isVisible(); }, 2s));
    const auto figures = [&] { return visibleTexts(*page->destinations(), "destinationStats").join("|"); };
    QStringList seen {figures()};
    int passes = 0;
    const auto counting = QObject::connect(&model, &GoLivePageModel::changed, page, [&passes] { ++passes; });
    EXPECT_TRUE(runUntil([&] {
        if (figures() != seen.back())
            seen << figures();
        return (passes >= 4 && seen.size() >= 2) || !open || !open->isVisible();
    }, 15s)) << passes << " passes: " << seen.join(" / ").toStdString();
    QObject::disconnect(counting);
    ASSERT_TRUE(open);
    EXPECT_TRUE(open->isVisible()) << "the menu closed after " << seen.join(" / ").toStdString();
    EXPECT_EQ(open, actions->menu());
    QApplication::processEvents();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const std::filesystem::path folder = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(screen->grabWindow(0).save(QString::fromStdString((folder / "go-live-menu.png").string())));
    }
    open->close();

    QTest::mouseClick(page->button(), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return page->message() == "Saved the live take."; }, 30s)) << page->message().toStdString();
}

// Each click during the flood is held to 100 ms, so the flood runs alone, as the other tests held to
// real time do. A click over the bound is excused only on a machine measured to have starved the
// studio meanwhile: its threads waited more than 70 % of the time they wanted a processor while
// other processes kept more than half of them busy, or the hypervisor withheld more than 45 % of
// the processor time the machine wanted. On an overcommitted host the clicks kept within 64 ms
// with 36 % withheld, and took up to 180 ms and 540 ms with 55 % and 67 %.
class GoLiveChatFloodRealTime : public GoLivePageIntegration {};

// How long each of `count` real clicks at `at`, a third of a second apart from a thread of their own,
// waited for its release to reach the studio, while the event loop runs.
std::vector<std::chrono::milliseconds> clickWaits(testing::XTestInput& input, QPoint at, int count)
{
    ReleaseWatch watch;
    std::vector<std::chrono::steady_clock::time_point> presses;
    std::atomic<bool> done = false;
    std::thread clicks([&] {
        for (int index = 0; index < count; ++index) {
            presses.push_back(std::chrono::steady_clock::now());
            click(input, at);
            std::this_thread::sleep_for(330ms);
        }
        done = true;
    });
    (void)runUntil([&] { return done.load(); }, 30s);
    clicks.join();
    EXPECT_TRUE(runUntil([&] { return watch.releases().size() >= presses.size(); }, 10s));
    const auto releases = watch.releases();
    std::vector<std::chrono::milliseconds> waits;
    for (std::size_t index = 0; index < std::min(presses.size(), releases.size()); ++index)
        waits.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(releases[index] - presses[index]));
    return waits;
}

TEST_F(GoLiveChatFloodRealTime, AChatFloodKeepsMemoryAndClicksBoundedAndTheStreamLive)
{
    testing::XTestInput input;
    ASSERT_TRUE(input.connected()) << "needs the X server of scripts/test";
    fakes::LoopbackWebSocketServer server;
    const ScopedEnv chatAddress("OSTREL_TEST_TWITCH_CHAT_URL", server.url());

    StudioApplication studio;
    ShellWindow& window = studio.openWindow();
    GoLivePage* page = nullptr;
    LiveChatPanel* panel = nullptr;
    goLiveWithChat(window, studio.menu(), ingest, server, page, panel);
    if (HasFatalFailure())
        return;
    Compositor& compositor = window.view().studio().preview->compositor();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The first message brings the list in; then the reply field stays where it is.
    server.sendText(0, privmsg("first", "ann", "first message"));
    ASSERT_TRUE(runUntil([&] { return visibleTexts(*panel, "chatText") == QStringList {"first message"}; }));
    auto* field = panel->findChild<GrowingField*>("chatReplyText");
    ASSERT_TRUE(field);
    ASSERT_TRUE(runUntil([&] {
        scrollTo(*field);
        return QApplication::widgetAt(field->mapToGlobal(field->rect().center())) == field->viewport();
    }, 5s));
    std::atomic<QPoint> fieldAt = field->mapToGlobal(field->rect().center());
    // The same clicks before the flood, with the stream live: what this machine answers a click in
    // now, which the clicks during the flood are held against.
    const std::vector<std::chrono::milliseconds> anchor = clickWaits(input, fieldAt.load(), 10);
    ASSERT_EQ(anchor.size(), 10U);
    ReleaseWatch watch;

    // 5,000 messages in ten seconds and a real click on the reply field about three times a
    // second, both from a thread of their own, whatever the studio's event loop is doing; the
    // flood stops early once a click waits two seconds or memory grows by 200 MB.
    constexpr int floodSize = 5000;
    constexpr std::int64_t memoryBound = 200 * 1024 * 1024;
    std::atomic<int> sent = 0;
    std::atomic<bool> done = false;
    std::vector<std::chrono::steady_clock::time_point> presses;
    std::int64_t peak = 0;
    std::string cutShort;
    const std::int64_t before = residentBytes();
    testing::RunQueueWatch load;
    std::thread flood([&] {
        const auto start = std::chrono::steady_clock::now();
        for (int index = 0; index < floodSize; ++index) {
            std::this_thread::sleep_until(start + index * 2ms);
            server.sendText(0, privmsg("f" + std::to_string(index), "viewer" + std::to_string(index % 37),
                "message " + std::to_string(index) + " of the flood"));
            ++sent;
            const auto now = std::chrono::steady_clock::now();
            peak = std::max(peak, residentBytes());
            const auto released = watch.releases().size();
            if (released < presses.size() && now - presses[released] > 2s)
                cutShort = "a click waited two seconds";
            else if (peak - before > memoryBound)
                cutShort = std::to_string((peak - before) / (1024 * 1024)) + " MB more";
            if (!cutShort.empty())
                break;
            if (index % 150 == 0) {
                presses.push_back(now);
                click(input, fieldAt.load());
            }
        }
        done = true;
    });
    // The page may move the field meanwhile (its notes come and go): it is kept in view, and the
    // clicks follow it.
    (void)runUntil([&] {
        scrollTo(*field);
        fieldAt = field->mapToGlobal(field->rect().center());
        return done.load();
    }, 60s);
    flood.join();
    const testing::RunQueueFigures loadFigures = load.stop();
    ASSERT_TRUE(cutShort.empty()) << "the flood stopped after " << sent << " messages: " << cutShort;
    ASSERT_TRUE(runUntil([&] { return watch.releases().size() == presses.size(); }, 10s));
    const auto releases = watch.releases();
    std::string figures;
    for (std::size_t index = 0; index < presses.size(); ++index)
        figures += std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(releases[index] - presses[index]).count()) + " ";
    std::string anchorFigures;
    for (const auto wait : anchor)
        anchorFigures += std::to_string(wait.count()) + " ";
    std::cout << "clicks answered after (ms): " << figures << "; before the flood: " << anchorFigures << "; memory "
              << (peak - before) / (1024 * 1024) << " MB more\n";
    EXPECT_EQ(presses.size(), 34u);
    EXPECT_LT(peak - before, memoryBound);
    // A flood that holds the studio's event loop back makes its clicks wait well past those before
    // it, every one of them; a machine that starves the studio for a moment makes a few late, which
    // the middle one stays clear of. Its wait is taken on the studio's own share of the clock: less
    // the share its threads waited for a processor that the live encoder, the preview or other
    // programs had (on two cores, most of it).
    std::vector<std::chrono::nanoseconds> waits;
    for (std::size_t index = 0; index < presses.size(); ++index)
        waits.push_back(releases[index] - presses[index]);
    std::vector<std::chrono::milliseconds> sortedAnchor = anchor;
    std::sort(waits.begin(), waits.end());
    std::sort(sortedAnchor.begin(), sortedAnchor.end());
    EXPECT_LT(loadFigures.ownPart(waits[waits.size() / 2]),
        std::max<std::chrono::milliseconds>(100ms, 2 * sortedAnchor[sortedAnchor.size() / 2]))
        << "during the flood (ms) " << figures << "; before it " << anchorFigures << "; " << loadFigures.text();

    // Every message arrived; the card shows the newest of the last 500, and the stream is still live.
    ASSERT_TRUE(runUntil([&] { return panel->session()->inbox().messages().size() == 500u
        && visibleTexts(*panel, "chatText").contains("message 4999 of the flood"); }, 30s))
        << panel->session()->inbox().messages().size() << " kept; shown " << visibleTexts(*panel, "chatText").join("|").toStdString();
    EXPECT_LT(residentBytes() - before, memoryBound);
    EXPECT_TRUE(compositor.isPublishing());
    EXPECT_EQ(page->airChip()->word(), "ON AIR");
    EXPECT_NE(streams(ingest + "/a").find("h264"), std::string::npos) << "the ingest still receives A";
    scrollTo(*panel);
    save(*panel, "go-live-chat-flood.png");

    // A 64 KiB message: shown cut, copied whole from its text's menu.
    std::string words;
    while (words.size() < 64 * 1024)
        words += "word" + std::to_string(words.size() % 10) + " ";
    words.resize(64 * 1024);
    server.sendText(0, privmsg("long", "ann", words));
    QLabel* text = nullptr;
    ASSERT_TRUE(runUntil([&] {
        for (auto* label : panel->findChildren<QLabel*>("chatText"))
            if (label->isVisibleTo(panel) && label->text().startsWith("word0 word6"))
                text = label;
        return text != nullptr;
    }));
    EXPECT_LE(text->text().size(), 501);
    EXPECT_TRUE(text->text().endsWith(QChar(0x2026))) << text->text().toStdString();
    save(*panel, "go-live-chat-long.png");
    QGuiApplication::clipboard()->clear();
    click(input, text->mapToGlobal(QPoint(10, 5)), 3);
    QMenu* menu = nullptr;
    ASSERT_TRUE(runUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }, 5s));
    QAction* copy = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == "Copy")
            copy = action;
    ASSERT_TRUE(copy);
    click(input, menu->mapToGlobal(menu->actionGeometry(copy).center()));
    EXPECT_TRUE(runUntil([&] { return QGuiApplication::clipboard()->text().size() == static_cast<qsizetype>(words.size()); }, 5s))
        << QGuiApplication::clipboard()->text().size();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), words);

    QTest::mouseClick(page->button(), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return page->message() == "Saved the live take."; }, 30s)) << page->message().toStdString();
}

TEST_F(GoLivePageIntegration, ALiveTakeSavedAsItsWindowClosesIsQueuedForUploadLikeAnyTake)
{
    // Signed in to a share service of the test's own, with automatic upload left as it comes.
    testing::LoopbackHTTPServer server(60s);
    server.answer("/api/auth/get-session", {.status = 200, .body = R"({"session":{},"user":{"email":"ada@example.org"}})"});
    const LegacyPaths paths {SourceBoard::defaultHome()};
    ShareDesk::storeSession(server.url(""), "desk-1", "session-1", "ada@example.org", paths, FileManager::standard());

    StudioApplication studio;
    ShellWindow& window = studio.openWindow();
    StudioMenu& menu = studio.menu();
    GoLivePage* page = nullptr;
    ASSERT_NO_FATAL_FAILURE(goLiveToIngest(window, menu, ingest, "closing", page));
    const auto take = menu.captures().liveProgramURL();
    ASSERT_TRUE(take);
    const auto recorded = std::chrono::steady_clock::now();
    ASSERT_TRUE(runUntil([&] { return std::chrono::steady_clock::now() - recorded >= 2s; }, 5s));

    // The window closes while live: the take is saved and queued as every other stop queues it.
    window.close();
    const auto queued = [&] {
        const auto rows = UploadQueue::load(UploadDesk::file(paths), FileManager::standard());
        return std::any_of(rows.begin(), rows.end(), [&](const auto& row) { return row.path == take->string(); });
    };
    ASSERT_TRUE(runUntil([&] { return !menu.captures().liveProgramURL(); }, 30s)) << "the take is settled";
    EXPECT_EQ(menu.captures().recordNote(), "Saved the live take.");
    EXPECT_TRUE(std::filesystem::exists(*take));
    EXPECT_TRUE(runUntil(queued, 10s)) << testing::readText(UploadDesk::file(paths));
}

} // namespace
} // namespace ostrel
