// A main window's content offscreen over fakes: the page it shows, the recovery banner, what its
// appearance and disappearance tell the controller and the delegate, and the work started on a
// page that goes on while the window shows another.
#include "Pages/Quick/QuickPage.hpp"
#include "Pages/Quick/QuickReviewTranscript.hpp"
#include "ShellView.hpp"

#include "BubblePicture.hpp"
#include "Controllers/StudioMenuCommands.hpp"
#include "Foregrounder.hpp"
#include "GatedProgram.hpp"
#include "App/PlatformWords.hpp"
#include "App/SettingsPane.hpp"
#include "Home/LegacyPaths.hpp"
#include "Library/LibraryFolders.hpp"
#include "Kit/KitField.hpp"
#include "Live/StreamPlatform.hpp"
#include "Live/StreamPresetEdit.hpp"
#include "QtTestApplication.hpp"
#include "Pages/Editor/EditorPage.hpp"
#include "Pages/Editor/EditorPageModel.hpp"
#include "Pages/Editor/Timeline/EditorTimeline.hpp"
#include "Pages/Editor/Timeline/TimelineLanes.hpp"
#include "Pages/Live/GoLivePage.hpp"
#include "Pages/Live/GoLiveSections.hpp"
#include "Pages/Library/LibraryPage.hpp"
#include "Pages/Library/LibraryPageModel.hpp"
#include "Pages/Library/LibraryPlayerPane.hpp"
#include "Pages/Library/LibraryTrashView.hpp"
#include "Pages/Library/TakeCard.hpp"
#include "Pages/Settings/SettingsPage.hpp"
#include "Pages/Settings/SettingsPageModel.hpp"
#include "Pages/Looks/LooksPage.hpp"
#include "Pages/Record/StatusChip.hpp"
#include "Pages/Record/StudioPreview.hpp"
#include "ProbedMovie.hpp"
#include "PrompterWindow.hpp"
#include "SectionPage.hpp"
#include "ShellServices.hpp"
#include "ShellWindow.hpp"
#include "ShareStandIn.hpp"
#include "Share/ShareClient.hpp"
#include "Share/UploadQueue.hpp"
#include "ShortcutKeys.hpp"
#include "Studio/RecordDeck.hpp"
#include "StudioRig.hpp"
#include "TakeFixtures.hpp"
#include "Takes/TakePaths.hpp"
#include "Takes/TimelineDocument.hpp"
#include "TestHome.hpp"
#include "Update/UpdateSettings.hpp"
#include "Update/UpdateTransport.hpp"
#include "UpdateCheckWindow.hpp"
#include "UpdateSession.hpp"
#include "Wait.hpp"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QAbstractSlider>
#include <QScrollBar>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <variant>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

struct Shell {
    testing::StudioRig rig;
    StudioMenu menu {rig.services()};
    Foregrounder delegate {{rig.main, rig.background, rig.notifications, [] {}, {}, {}}};
    ShortcutKeys shortcuts {rig.notifications};
    std::vector<bool> prompter;
    ShellServices services {menu, delegate, shortcuts, rig.notifications, rig.previewServices(), rig.feedServices(),
        rig.content, rig.devices, rig.input, [] {}, [] {}, [] {}, [this](bool open) { prompter.push_back(open); }};

    Shell() { delegate.didFinishLaunching(); }
};

TEST(ShellViewTests, TheWindowShowsTheControllersPageAndRegistersWhileItIsOpen)
{
    Shell shell;
    auto view = std::make_unique<ShellView>(shell.services);
    ASSERT_NE(view->quickPage(), nullptr) << "a window not yet attached shows the quick page";
    EXPECT_FALSE(view->quickPage()->showsReview());
    view->appear();
    const std::string id = view->windowID();
    EXPECT_TRUE(shell.menu.windows().isFocused(id));
    EXPECT_EQ(shell.delegate.stopCount(), 1u);
    shell.menu.open(ShellSection::library, id);
    EXPECT_EQ(view->quickPage(), nullptr);
    EXPECT_NE(qobject_cast<LibraryPage*>(view->pageWidget()), nullptr);
    shell.menu.open(ShellSection::studio, id);
    ASSERT_NE(qobject_cast<StudioPreview*>(view->pageWidget()), nullptr);
    const auto* stage = view->pageWidget()->findChild<BubblePicture*>();
    ASSERT_NE(stage, nullptr);
    EXPECT_TRUE(stage->fillsStage());
    shell.menu.open(ShellSection::looks, id);
    EXPECT_NE(qobject_cast<LooksPage*>(view->pageWidget()), nullptr);

    shell.menu.prompter().open();
    shell.menu.prompter().setOpen(false);
    EXPECT_EQ(shell.prompter, (std::vector<bool> {true, false}));

    view->disappear();
    EXPECT_FALSE(shell.menu.windows().window(id));
    EXPECT_EQ(shell.delegate.stopCount(), 0u);
    EXPECT_EQ(shell.delegate.finishCount(), 1u) << "quitting now would wait for the window's stop";
    shell.rig.settleOnWorkers();
    EXPECT_EQ(shell.delegate.finishCount(), 0u);
}

// Deleting a shown window closes and hides its pages first; the library page that hid then
// rebuilt its sidebar rows inside the window being destroyed, and the quit after a visit to the
// library crashed.
TEST(ShellViewTests, AWindowDeletedOnTheLibraryPageEndsCleanly)
{
    Shell shell;
    auto* window = new ShellWindow(shell.services);
    window->show();
    ASSERT_TRUE(testing::until([&] {
        QApplication::processEvents();
        return shell.menu.windows().window(window->view().windowID()).has_value();
    }, 5s));
    shell.menu.open(ShellSection::library, window->view().windowID());
    ASSERT_NE(qobject_cast<LibraryPage*>(window->view().pageWidget()), nullptr);
    QApplication::processEvents();
    delete window;
    shell.rig.settleOnWorkers();
}

// The window at its smallest still gives its pages their smallest size: the menu bar inside the
// window comes on top of it, instead of cutting the bottom of every page.
TEST(ShellViewTests, AWindowAtItsSmallestLeavesItsPagesTheirSmallestSizeBelowTheMenuBar)
{
    Shell shell;
    auto* window = new ShellWindow(shell.services);
    window->show();
    window->resize(400, 300);
    QApplication::processEvents();
    const ShellView& view = window->view();
    EXPECT_EQ(window->size(), window->minimumSize());
    EXPECT_EQ(view.size(), ShellView::minimum);
    const QRect area(view.mapTo(window, QPoint()), view.size());
    EXPECT_TRUE(window->rect().contains(area)) << QDebug::toString(area).toStdString() << " in a window of "
                                               << QDebug::toString(window->size()).toStdString();
    delete window;
    shell.rig.settleOnWorkers();
}

TEST(ShellViewTests, TheRecoveryBannerStaysOffTheLibraryAndWhileRecording)
{
    Shell shell;
    // A screen the platform lets the studio capture, so a take can start.
    shell.rig.permissions.setStates({AccessState::granted});
    ShellView view(shell.services);
    view.appear();
    const std::string id = view.windowID();
    EXPECT_FALSE(view.showsRecoveryBanner());
    shell.menu.recovery().note("recording", (testing::TestHome::path() / "take.mp4").string());
    EXPECT_TRUE(view.showsRecoveryBanner());
    shell.menu.open(ShellSection::library, id);
    EXPECT_FALSE(view.showsRecoveryBanner());
    shell.menu.open(ShellSection::studio, id);
    EXPECT_TRUE(view.showsRecoveryBanner());
    shell.menu.toggleRecord();
    shell.rig.settle();
    ASSERT_TRUE(std::holds_alternative<CapturePhases::Recording>(shell.menu.captures().capture()));
    EXPECT_FALSE(view.showsRecoveryBanner());
    view.disappear();
    shell.rig.settleOnWorkers();
    EXPECT_FALSE(view.studio().preview->compositor().isRecording()) << "the closing window's recording ends";
}


// What went wrong with a take reaches whatever page the window shows: the shell says it over each
// page that does not say it itself, in the same words, and Dismiss takes it from every page.
TEST(ShellViewTests, ATakesNoteShowsOverEveryPageThatDoesNotSayItItself)
{
    Shell shell;
    ShellView view(shell.services);
    view.appear();
    const std::string id = view.windowID();
    EXPECT_FALSE(view.showsTakeNote());
    const std::string note = RecordDeck::writeFailureNote("take.mp4.part cannot be written: No space left on device", true);
    shell.menu.captures().refuse(note);
    for (const ShellSection section : ShellSections::allCases) {
        SCOPED_TRACE(std::string(ShellSections::rawValue(section)));
        shell.menu.open(section, id);
        ASSERT_EQ(shell.menu.windows().pages().page(id).section, section);
        const bool saysItself = section == ShellSection::studio || section == ShellSection::quick
            || section == ShellSection::project;
        EXPECT_EQ(view.showsTakeNote(), !saysItself);
        const auto* shown = view.findChild<QWidget*>("takeNote");
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->accessibleName().toStdString(), note);
        EXPECT_EQ(shown->isVisibleTo(&view), !saysItself);
    }
    shell.menu.open(ShellSection::library, id);
    const auto* shown = view.findChild<QWidget*>("takeNote");
    ASSERT_NE(shown, nullptr);
    auto* dismiss = shown->findChild<QAbstractButton*>("noticeQuiet");
    ASSERT_NE(dismiss, nullptr);
    dismiss->click();
    EXPECT_FALSE(view.showsTakeNote());
    EXPECT_EQ(shell.menu.captures().captureNote(), "") << "gone from the Quick and Project pages too";
    view.disappear();
    shell.rig.settleOnWorkers();
}

// Every text a person can read or hear in a widget: its text, tooltip, accessible name, placeholder,
// items and actions.
QStringList shownTexts(const QWidget& root)
{
    QStringList texts;
    QList<QWidget*> widgets = root.findChildren<QWidget*>();
    widgets.prepend(const_cast<QWidget*>(&root));
    for (const QWidget* widget : widgets) {
        texts << widget->toolTip() << widget->accessibleName() << widget->accessibleDescription() << widget->whatsThis()
              << widget->windowTitle();
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            texts << label->text();
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            texts << button->text();
        if (const auto* line = qobject_cast<const QLineEdit*>(widget))
            texts << line->text() << line->placeholderText();
        if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget))
            texts << edit->toPlainText() << edit->placeholderText();
        if (const auto* edit = qobject_cast<const QTextEdit*>(widget))
            texts << edit->toPlainText() << edit->placeholderText();
        if (const auto* box = qobject_cast<const QComboBox*>(widget)) {
            for (int index = 0; index < box->count(); ++index)
                texts << box->itemText(index);
        }
        if (const auto* message = qobject_cast<const QMessageBox*>(widget))
            texts << message->text() << message->informativeText();
        for (const QAction* action : widget->actions())
            texts << action->text() << action->toolTip() << action->shortcut().toString(QKeySequence::NativeText);
    }
    texts.removeAll(QString());
    return texts;
}

// The other platform's words and key symbols, which never show on this system.
std::string otherPlatformWords(const QStringList& texts)
{
    static const QRegularExpression words(QStringLiteral(
        "[\u2318\u21E7\u2325\u2303]|CommandOrControl|Finder|this Mac|Keychain|macOS|Applications|Native Mac|"
        "Command-|Command Shift|Arrow(Left|Right|Up|Down)|\\b1 destinations"));
    QStringList found;
    for (const QString& text : texts) {
        if (words.match(text).hasMatch())
            found << text;
    }
    return found.join(QStringLiteral("\n")).toStdString();
}

class NoFeed final : public UpdateTransport {
public:
    std::string fetch(const std::string&) override { return {}; }
};

TEST(ShellViewTests, NoPageSpeaksTheOtherPlatform)
{
    Shell shell;
    UpdateSession updates {UpdateSession::Services {UpdateSettings {}, shell.rig.main, shell.rig.background,
        FileManager::standard(), {}, [] { return std::make_unique<NoFeed>(); }, {}}};
    ShellServices services = shell.services;
    services.updates = &updates;
    // One destination, so the live page counts one of them.
    const auto presets = LegacyPaths {SourceBoard::defaultHome()}.dotOstrel() / "stream-presets.json";
    (void)StreamPresetEdit::setEnabled(presets,
        StreamPresetEdit::save(presets, "A", "rtmp://127.0.0.1:1/live", StreamPlatform::custom, "").id, true);
    ShellView view(services);
    view.resize(1440, 900);
    view.show();
    view.appear();
    const std::string id = view.windowID();
    QMenuBar bar;
    StudioMenuCommands commands(shell.menu, bar);
    for (const ShellSection section : ShellSections::allCases) {
        SCOPED_TRACE(ShellSections::rawValue(section));
        shell.menu.open(section, id);
        QStringList texts;
        // A page may build its content on a later turn (the settings page loads its panes, and
        // reads the saved chords off the main thread).
        const auto read = [&] {
            const auto* pause = view.pageWidget() ? view.pageWidget()->findChild<KitField*>(QStringLiteral("settingsShortcut-pause"))
                                                  : nullptr;
            return section != ShellSection::settings || (pause && !pause->text().isEmpty());
        };
        EXPECT_TRUE(testing::until([&] {
            shell.rig.settle();
            QApplication::processEvents();
            texts = view.pageWidget() ? shownTexts(*view.pageWidget()) : QStringList();
            return texts.size() > 5 && read();
        }, 5s)) << texts.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(otherPlatformWords(texts), "");
        if (section == ShellSection::settings) {
            // A refusal shows only after a chord is refused: Go live keeps its own.
            auto* pause = view.pageWidget()->findChild<KitField*>(QStringLiteral("settingsShortcut-pause"));
            ASSERT_NE(pause, nullptr);
            const QString saved = pause->text();
            pause->setText(QStringLiteral("Ctrl+Shift+L"));
            emit pause->submitted();
            const QStringList refused = shownTexts(*view.pageWidget());
            EXPECT_TRUE(refused.contains(QStringLiteral("Ctrl+Shift+L keeps Go live"))) << refused.join(" | ").toStdString();
            EXPECT_EQ(pause->text(), saved) << "a refused chord does not stay in its field as if saved";
            EXPECT_EQ(otherPlatformWords(refused), "") << "a refused shortcut";
        }
        if (section == ShellSection::quick || section == ShellSection::library || section == ShellSection::settings)
            testing::saveScreenshot(testing::render(view),
                QStringLiteral("platform-words-") + QString::fromUtf8(ShellSections::rawValue(section).data()));
    }
    EXPECT_EQ(otherPlatformWords(shownTexts(bar)), "") << "the menu bar";
    QStringList menus;
    for (const QMenu* menu : bar.findChildren<QMenu*>())
        menus << shownTexts(*menu);
    EXPECT_EQ(otherPlatformWords(menus), "") << "the menus";
    // The studio's own windows beside the main one.
    shell.menu.prompter().open();
    auto* prompter = new PrompterWindow(shell.menu.prompter()); // it deletes itself once closed
    prompter->show();
    QApplication::processEvents();
    EXPECT_GT(shownTexts(*prompter).size(), 5);
    EXPECT_EQ(otherPlatformWords(shownTexts(*prompter)), "") << "the prompter";
    prompter->closePrompter();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    UpdateCheckWindow update(updates, shell.rig.notifications);
    update.show();
    shell.rig.notifications->post(UpdateCheckWindow::checkForUpdatesName);
    EXPECT_TRUE(testing::until([&] {
        shell.rig.settle();
        QApplication::processEvents();
        return !updates.checking() && updates.report();
    }, 5s)) << "the check ended";
    EXPECT_GT(shownTexts(update).size(), 3);
    EXPECT_EQ(otherPlatformWords(shownTexts(update)), "") << "Software Update";
    view.disappear();
    shell.rig.settleOnWorkers();
}

// Every label whose text needs more room than it was given: one line wider or taller than the
// label, or wrapped lines taller than it. A label that shortens its own text with an ellipsis
// fits the room it has and is not counted.
std::string cutLabels(const QWidget& root)
{
    QStringList cut;
    for (const QLabel* label : root.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&root) || label->text().trimmed().isEmpty() || !label->pixmap().isNull()
            || (label->text().contains(QChar(0x2026)) && label->toolTip().size() > label->text().size()))
            continue;
        const QSize needed = label->wordWrap() ? QSize(0, label->heightForWidth(label->width())) : label->sizeHint();
        if (needed.width() > label->width() || needed.height() > label->height()) {
            cut << QStringLiteral("\"%1\" (%2) needs %3x%4, has %5x%6")
                       .arg(label->text().left(60), label->objectName())
                       .arg(needed.width())
                       .arg(needed.height())
                       .arg(label->width())
                       .arg(label->height());
        }
    }
    return cut.join(QStringLiteral("\n")).toStdString();
}

// Every button whose text needs more room than it was given, and every control that reaches past
// the window's edge outside a scrolled area (a page laid out wider than the window).
std::string cutControls(const QWidget& window)
{
    QStringList cut;
    const QRect inside = window.rect();
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window))
            continue;
        bool scrolled = false;
        for (const QWidget* up = widget->parentWidget(); up && up != &window && !scrolled; up = up->parentWidget())
            scrolled = qobject_cast<const QAbstractScrollArea*>(up) != nullptr;
        if (scrolled || qobject_cast<const QAbstractScrollArea*>(widget))
            continue;
        const auto* button = qobject_cast<const QAbstractButton*>(widget);
        if (button && !button->text().isEmpty() && button->width() < button->sizeHint().width())
            cut << QStringLiteral("button \"%1\" needs %2, has %3")
                       .arg(button->text())
                       .arg(button->sizeHint().width())
                       .arg(button->width());
        const QRect area(widget->mapTo(&window, QPoint()), widget->size());
        if ((button || qobject_cast<const QLabel*>(widget) || qobject_cast<const QLineEdit*>(widget))
            && !inside.contains(area))
            cut << QStringLiteral("%1 (%2) at %3 past the window")
                       .arg(widget->metaObject()->className(), widget->objectName(), QDebug::toString(area));
    }
    return cut.join(QStringLiteral("\n")).toStdString();
}

// What is wrong with the record pages' bottom bars: a record control not wholly inside its bar
// and in sight, or a source card laid over another.
std::string crowdedBars(const QWidget& page)
{
    QStringList wrong;
    for (const QWidget* record : page.findChildren<QWidget*>(QStringLiteral("recordControl"))) {
        if (!record->isVisibleTo(&page))
            continue;
        const QWidget* bar = record->parentWidget();
        if (!bar->rect().contains(record->geometry()) || record->visibleRegion().boundingRect() != record->rect())
            wrong << QStringLiteral("record control %1 outside its bar %2")
                         .arg(QDebug::toString(record->geometry()), QDebug::toString(bar->rect()));
    }
    for (const QWidget* strip : page.findChildren<QWidget*>(QStringLiteral("sourceStrip"))) {
        QList<QAbstractButton*> cards = strip->findChildren<QAbstractButton*>();
        cards.removeIf([&](const QAbstractButton* card) {
            return !card->isVisibleTo(strip) || card->objectName() == QStringLiteral("recordButton");
        });
        for (qsizetype a = 0; a < cards.size(); ++a) {
            for (qsizetype b = a + 1; b < cards.size(); ++b) {
                const QRect first(cards[a]->mapTo(strip, QPoint()), cards[a]->size());
                const QRect second(cards[b]->mapTo(strip, QPoint()), cards[b]->size());
                if (first.intersects(second))
                    wrong << cards[a]->objectName() + QStringLiteral(" over ") + cards[b]->objectName();
            }
        }
    }
    return wrong.join(QStringLiteral("\n")).toStdString();
}

// The part of a widget its ancestors leave in sight, in the window's coordinates.
QRect shownArea(const QWidget& widget, const QWidget& window)
{
    QRect area(widget.mapTo(&window, QPoint()), widget.size());
    for (const QWidget* up = widget.parentWidget(); up && up != &window; up = up->parentWidget())
        area &= QRect(up->mapTo(&window, QPoint()), up->size());
    return area & window.rect();
}

// A control a person reads or presses: buttons, texts, fields, lists to pick from and sliders.
bool isControl(const QWidget& widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(&widget))
        return !label->text().trimmed().isEmpty() && label->pixmap().isNull();
    return qobject_cast<const QAbstractButton*>(&widget) || qobject_cast<const QLineEdit*>(&widget)
        || qobject_cast<const QComboBox*>(&widget) || qobject_cast<const QAbstractSlider*>(&widget);
}

// Every two controls in sight laid over each other (neither inside the other), and every control
// that an edge above it cuts outside a scrolled area.
std::string crossedControls(const QWidget& window)
{
    struct Shown {
        const QWidget* widget;
        QRect area;
    };
    std::vector<Shown> shown;
    QStringList wrong;
    const auto name = [](const QWidget* widget) {
        const auto* label = qobject_cast<const QLabel*>(widget);
        const auto* button = qobject_cast<const QAbstractButton*>(widget);
        const QString text = label ? label->text() : button ? button->text() : QString();
        return QStringLiteral("%1 %2 \"%3\"").arg(widget->metaObject()->className(), widget->objectName(), text.left(30));
    };
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window) || !isControl(*widget))
            continue;
        const QRect area = shownArea(*widget, window);
        bool scrolled = false;
        for (const QWidget* up = widget->parentWidget(); up && up != &window && !scrolled; up = up->parentWidget())
            scrolled = qobject_cast<const QAbstractScrollArea*>(up) != nullptr;
        // Cut by its parent, or by one further up (a full-screen button inside a holder that its
        // row held too narrow), or out of sight altogether.
        if (!scrolled && !widget->size().isEmpty() && area.size() != widget->size())
            wrong << QStringLiteral("%1 at %2 in the window shows only %3")
                         .arg(name(widget), QDebug::toString(QRect(widget->mapTo(&window, QPoint()), widget->size())),
                             QDebug::toString(area));
        if (!area.isEmpty())
            shown.push_back({widget, area});
    }
    // A page wider than the window, read only through a sideways scroll.
    for (const QScrollBar* bar : window.findChildren<QScrollBar*>()) {
        if (bar->orientation() == Qt::Horizontal && bar->isVisibleTo(&window) && bar->maximum() > 0)
            wrong << QStringLiteral("%1 %2 scrolls sideways by %3")
                         .arg(bar->parentWidget()->parentWidget()->metaObject()->className(),
                             bar->parentWidget()->parentWidget()->objectName())
                         .arg(bar->maximum());
    }
    for (std::size_t a = 0; a < shown.size(); ++a) {
        for (std::size_t b = a + 1; b < shown.size(); ++b) {
            const Shown& first = shown[a];
            const Shown& second = shown[b];
            if (first.widget->isAncestorOf(second.widget) || second.widget->isAncestorOf(first.widget))
                continue;
            if (first.area.intersects(second.area))
                wrong << name(first.widget) + QStringLiteral(" over ") + name(second.widget);
        }
    }
    return wrong.join(QStringLiteral("\n")).toStdString();
}

// Puts `movie` in review and waits until the window's quick page shows it.
bool showsReview(Shell& shell, const ShellView& view, const std::filesystem::path& movie)
{
    shell.menu.captures().setCapture(CapturePhases::Review {movie});
    return testing::until([&] {
        shell.rig.settle();
        QApplication::processEvents();
        const auto* quick = qobject_cast<const QuickPage*>(view.pageWidget());
        return quick && quick->showsReview();
    }, 5s);
}

// The speech model advice's "Open Settings", on the editor and under a Quick review's Transcribe
// that found no model, opens Settings on Transcription whichever pane the window showed last; the
// window's tab stays as it was, so a later plain opening shows that pane again.
TEST(ShellViewTests, OpenSettingsUnderTheSpeechModelAdviceOpensTheTranscriptionPane)
{
    Shell shell;
    UpdateSession updates {UpdateSession::Services {UpdateSettings {}, shell.rig.main, shell.rig.background,
        FileManager::standard(), {}, [] { return std::make_unique<NoFeed>(); }, {}}};
    ShellServices services = shell.services;
    services.updates = &updates;
    ShellView view(services);
    view.resize(1440, 900);
    view.show();
    view.appear();
    const std::string id = view.windowID();
    const auto movie = testing::TestHome::path() / "takes/take-2026-12-27-1200/take-2026-12-27-1200.mp4";
    testing::makeTake(movie, 2, 320, 180);
    ::setenv("OSTREL_PARAKEET_BIN", testing::builtProgram("zephyl-parakeet").c_str(), 1);
    ::setenv("OSTREL_PARAKEET_MODEL", (testing::TestHome::path() / "no-model").c_str(), 1);
    const auto settings = [&] { return qobject_cast<SettingsPage*>(view.pageWidget()); };
    const auto pressEditors = [&] {
        shell.menu.open(ShellSection::editor, id);
        auto* editor = qobject_cast<EditorPage*>(view.pageWidget());
        ASSERT_NE(editor, nullptr);
        emit editor->openSettingsRequested();
    };
    const auto pressReviews = [&] {
        shell.menu.open(ShellSection::quick, id);
        ASSERT_TRUE(showsReview(shell, view, movie));
        auto* quick = qobject_cast<QuickPage*>(view.pageWidget());
        auto* transcribe = quick->findChild<QAbstractButton*>(QStringLiteral("transcribe"));
        auto* open = quick->findChild<QAbstractButton*>(QStringLiteral("transcribeSettings"));
        ASSERT_NE(transcribe, nullptr);
        ASSERT_NE(open, nullptr);
        QTest::mouseClick(transcribe, Qt::LeftButton);
        ASSERT_TRUE(testing::until([&] {
            QApplication::processEvents();
            return open->isVisibleTo(quick);
        }, 10s)) << "the review says the model is missing: "
                   << quick->findChild<QLabel*>(QStringLiteral("transcriptStatus"))->text().toStdString();
        testing::saveScreenshot(view.grab().toImage(),
            QStringLiteral("quick-review-model-missing-%1x%2").arg(view.width()).arg(view.height()));
        QTest::mouseClick(open, Qt::LeftButton);
    };
    const struct {
        const char* page;
        std::function<void()> press;
    } presses[] = {{"the editor", pressEditors}, {"the quick review", pressReviews}};
    for (const QSize size : {QSize(1440, 900), ShellView::minimum}) {
        for (const auto& press : presses) {
            SCOPED_TRACE(press.page);
            view.resize(size);
            shell.menu.open(ShellSection::settings, id);
            ASSERT_NE(settings(), nullptr);
            settings()->model().choose(SettingsPane::about);
            press.press();
            ASSERT_NE(settings(), nullptr);
            EXPECT_EQ(settings()->pane(), SettingsPane::transcription);
            EXPECT_EQ(view.settingsTab(), SettingsTab::about) << "the window's tab stays as it was";

            shell.menu.captures().setCapture(CapturePhases::Idle {});
            shell.menu.open(ShellSection::library, id);
            shell.menu.open(ShellSection::settings, id);
            ASSERT_NE(settings(), nullptr);
            EXPECT_TRUE(testing::until([&] {
                QApplication::processEvents();
                return settings()->pane() == SettingsPane::about;
            }, 2s)) << "only the asked opening lands on Transcription";
        }
    }
    ::unsetenv("OSTREL_PARAKEET_BIN");
    ::unsetenv("OSTREL_PARAKEET_MODEL");
    view.disappear();
    shell.rig.settleOnWorkers();
}

// Every source card of a strip that is not wholly in sight, and every text on one shortened to
// less than a word (a name cut to "M…" says nothing).
std::string squeezedCards(const QWidget& page)
{
    QStringList wrong;
    const QWidget& window = *page.window();
    for (const QWidget* strip : page.findChildren<QWidget*>(QStringLiteral("sourceStrip"))) {
        if (!strip->isVisibleTo(&page))
            continue;
        for (const QAbstractButton* card : strip->findChildren<QAbstractButton*>()) {
            if (!card->isVisibleTo(strip) || card->objectName() == QStringLiteral("recordButton"))
                continue;
            if (shownArea(*card, window).size() != card->size())
                wrong << card->objectName() + QStringLiteral(" partly out of sight");
            for (const QLabel* label : card->findChildren<QLabel*>()) {
                const QString text = label->text();
                if (label->isVisibleTo(card) && text.endsWith(QChar(0x2026)) && text.size() < 8)
                    wrong << QStringLiteral("%1 reads \"%2\"").arg(card->objectName(), text);
            }
        }
    }
    return wrong.join(QStringLiteral("\n")).toStdString();
}

// Every label of the editor's time ruler that the playhead line is drawn across ("0:00" read
// "):00" under the playhead at the start).
std::string crossedRuler(const QWidget& page)
{
    QStringList wrong;
    for (const TimelineLanes* lanes : page.findChildren<TimelineLanes*>()) {
        const std::optional<double> x = lanes->playheadLine()->lineX();
        if (!lanes->isVisibleTo(&page) || !x)
            continue;
        const QRectF line(*x - PlayheadLine::width / 2, 0, PlayheadLine::width, lanes->height());
        const auto labels = lanes->rulerLabels();
        const auto boxes = lanes->rulerLabelBoxes();
        for (std::size_t index = 0; index < labels.size(); ++index) {
            if (boxes[index].intersects(line))
                wrong << QStringLiteral("\"%1\" under the playhead").arg(labels[index].second);
        }
    }
    return wrong.join(QStringLiteral("\n")).toStdString();
}

// What is wrong with a record page's status line and status chip: a status line of more than two
// lines or shortened without an ellipsis, and, where `sentence` is given, either showing anything
// but that sentence whole.
std::string cutRecordStatus(const QWidget& page, const QString& sentence = {})
{
    QStringList wrong;
    for (const QLabel* line : page.findChildren<QLabel*>(QStringLiteral("recordStatus"))) {
        if (!line->isVisibleTo(&page))
            continue;
        const QString shown = line->text().simplified();
        if (!sentence.isEmpty() && shown != sentence)
            wrong << QStringLiteral("the status line reads \"%1\" in %2 pixels").arg(shown).arg(line->width());
        if (shown != line->toolTip().simplified() && !shown.endsWith(QChar(0x2026)))
            wrong << QStringLiteral("the status line reads \"%1\" for \"%2\"").arg(shown, line->toolTip());
        const int high = line->fontMetrics()
                             .boundingRect(QRect(0, 0, std::max(line->width(), 1), 10000), Qt::TextWordWrap, line->text())
                             .height();
        if (high > 2 * line->fontMetrics().lineSpacing() + 1 || high > line->height())
            wrong << QStringLiteral("the status line \"%1\" is %2 pixels high in %3").arg(shown).arg(high).arg(line->height());
    }
    for (const StatusChip* chip : page.findChildren<StatusChip*>()) {
        if (!sentence.isEmpty() && chip->isVisibleTo(&page) && chip->shownText() != sentence.toUpper())
            wrong << QStringLiteral("the chip reads \"%1\" in %2 pixels").arg(chip->shownText()).arg(chip->width());
    }
    return wrong.join(QStringLiteral("\n")).toStdString();
}

// Each section (and each settings pane) at the window's usual size and at its minimum, with the
// recovery banner up: the pictures are kept to be looked at, no label or button is cut or lies past
// the window's edge, and the record control sits whole inside its bar beside cards that do not
// overlap; a short status sentence is whole under the clock and in the chip, a long one takes at
// most two lines there and leaves the cards whole. At the minimum each section is also opened
// after the window was made small on another page; the library is also shown with its take open
// (and made small with it open), with its Trash, and with a refused upload on the take's card; the
// editor also with a take of an hour.
TEST(ShellViewTests, EverySectionShowsItsTextsWholeAtTheUsualSizeAndAtTheMinimum)
{
    Shell shell;
    // A screen the platform lets the studio capture: the record status reads only the note.
    shell.rig.permissions.setStates({AccessState::granted});
    shell.menu.recovery().note("recording", (testing::TestHome::path() / "Ostrel" / "Recordings" / "take.mp4").string());
    UpdateSession updates {UpdateSession::Services {UpdateSettings {}, shell.rig.main, shell.rig.background,
        FileManager::standard(), {}, [] { return std::make_unique<NoFeed>(); }, {}}};
    ShellServices services = shell.services;
    services.updates = &updates;
    // The live page with destinations, two of three on, under long names.
    const auto presets = LegacyPaths {SourceBoard::defaultHome()}.dotOstrel() / "stream-presets.json";
    int port = 0;
    for (const char* name : {"Studio channel on the main platform", "Backup ingest in Frankfurt", "Team preview"}) {
        const std::string url = "rtmp://127.0.0.1:" + std::to_string(++port) + "/live";
        const StreamPresetRecord saved = StreamPresetEdit::save(presets, name, url, StreamPlatform::custom, "");
        (void)StreamPresetEdit::setEnabled(presets, saved.id, std::string_view(name) != "Team preview");
    }
    ShellView view(services);
    view.show();
    view.appear();
    const std::string id = view.windowID();
    // A take open in the editor, exported, and, for the quick page's second picture, in its
    // review with its recorded clicks, one with a stored zoom.
    testing::makeTake(LegacyPaths {SourceBoard::defaultHome()}.dotOstrel() / "take-2026-12-27-1200.mp4", 4, 640, 360);
    shell.menu.open(ShellSection::editor, id);
    QApplication::processEvents();
    auto* editorPage = qobject_cast<EditorPage*>(view.pageWidget());
    ASSERT_NE(editorPage, nullptr);
    EditorPageModel& editor = editorPage->model();
    editor.reload();
    ASSERT_TRUE(testing::until([&] {
        shell.rig.settle();
        QApplication::processEvents();
        return !editor.reloading() && !editor.state().takes.empty();
    }, 10s)) << editor.state().message;
    // Filed into a take folder of its own, under its dated name, by the editor's reload.
    const std::filesystem::path movie = editor.state().takes.front().url;
    auto clicks = TimelineDocument::quick(movie.string(), 4000, TranscriptStatus::unavailable());
    clicks.events = {{"click-1", 1500, 900, 300, 1, 1, "single", std::nullopt, ZoomEdit {1.8, 1200, "ease-in-out"}},
        {"click-2", 3200, 400, 600, 1, 1, "double", std::nullopt, std::nullopt}};
    testing::writeText(TakePaths::sibling(movie, "timeline.json"), clicks.json().dump(2));
    editor.pick(editor.state().takes.front());
    auto* exportButton = editorPage->findChild<QAbstractButton*>(QStringLiteral("editorExport"));
    ASSERT_NE(exportButton, nullptr);
    ASSERT_TRUE(testing::until([&] {
        QApplication::processEvents();
        return exportButton->isEnabled();
    }, 5s));
    exportButton->click();
    ASSERT_TRUE(testing::until([&] {
        shell.rig.settle();
        QApplication::processEvents();
        return !editor.state().exporting && !editor.state().exportDone.empty();
    }, 30s)) << editor.state().exportFailure;
    // A status sentence of two lines, as a full disk leaves it.
    const std::string fullDisk = RecordDeck::writeFailureNote("av_interleaved_write_frame: No space left on device", true);
    const char* const savedNote = "Saved the recording.";
    struct Shot {
        ShellSection section;
        std::optional<SettingsPane> pane;
        bool review = false;
        // The looks page once more with a saved look in use under the longest name, its four
        // buttons and its message; deleted again after its picture, which leaves "Deleted …" in
        // the message line of the empty page at the next size.
        bool lookInUse = false;
        // The studio's status sentence is the full disk's.
        bool fullDisk = false;
        // The studio's status sentence is a short one, shown whole in the chip and under the clock.
        bool saved = false;
        // Shown at the usual size first, then made smaller while the page stays shown.
        bool shrunk = false;
        // The library with its take open from its card.
        bool takeOpen = false;
        // The library's Trash.
        bool trash = false;
        // The window made small while another page showed, then this one opened.
        bool smallElsewhere = false;
        // The editor on a take of an hour and a minute.
        bool hourTake = false;
    };
    std::vector<Shot> shots;
    for (const ShellSection section : ShellSections::allCases) {
        if (section != ShellSection::settings)
            shots.push_back({section, std::nullopt});
    }
    shots.push_back({ShellSection::quick, std::nullopt, true});
    for (const SettingsPane pane : SettingsPanes::allCases)
        shots.push_back({ShellSection::settings, pane});
    shots.push_back({ShellSection::looks, std::nullopt, false, true});
    for (const ShellSection section : {ShellSection::quick, ShellSection::studio, ShellSection::project}) {
        shots.push_back({.section = section, .fullDisk = true});
        shots.push_back({.section = section, .saved = true});
    }
    shots.push_back({.section = ShellSection::goLive, .shrunk = true});
    for (const ShellSection section : ShellSections::allCases)
        shots.push_back({.section = section, .smallElsewhere = true});
    shots.push_back({.section = ShellSection::library, .takeOpen = true});
    shots.push_back({.section = ShellSection::library, .shrunk = true, .takeOpen = true});
    shots.push_back({.section = ShellSection::library, .trash = true});
    shots.push_back({.section = ShellSection::editor, .hourTake = true});
    // The take's upload refused for its sign-in: the card says so in one line, the open take's
    // Share section in full.
    UploadJob refused;
    refused.id = "refused";
    refused.path = movie.string();
    refused.state = "failed";
    refused.lastError = std::string(ShareClient::signInRefused);
    UploadQueue::save({refused}, LegacyPaths {SourceBoard::defaultHome()}.dotOstrel() / "upload-queue.json",
        FileManager::standard());
    shell.rig.notifications->post("ostrel.upload");
    // Four folders, whose chips take two lines in the open take's Folder section.
    for (const char* folder : {"Demos", "Interviews", "Tutorials", "Archive"})
        (void)LibraryDesk::addFolder(LegacyPaths {SourceBoard::defaultHome()}, folder, "", FileManager::standard());
    // The hour-long take: one tiny frame a second.
    const std::filesystem::path hour = LegacyPaths {SourceBoard::defaultHome()}.dotOstrel() / "take-2026-12-26-0900.mp4";
    testing::makeMovie(hour, {"-f", "lavfi", "-i", "color=c=gray:s=64x36:r=1:d=3660", "-c:v", "libx264", "-pix_fmt",
                                 "yuv420p", "-g", "600"});
    const auto libraryButton = [&](const char* name, const QString& text) -> QAbstractButton* {
        for (QAbstractButton* button : view.pageWidget()->findChildren<QAbstractButton*>(QString::fromUtf8(name))) {
            if (button->isVisible() && (text.isEmpty() || button->text() == text))
                return button;
        }
        return nullptr;
    };
    for (const QSize size : {QSize(1440, 900), ShellView::minimum}) {
        for (const Shot& shot : shots) {
            if ((shot.shrunk || shot.smallElsewhere) && size == QSize(1440, 900))
                continue;
            QString name = QString::fromUtf8(ShellSections::rawValue(shot.section).data()).replace(' ', '-');
            if (shot.pane)
                name += '-' + QString::fromUtf8(SettingsPanes::id(*shot.pane).data());
            if (shot.lookInUse)
                name += QStringLiteral("-in-use");
            if (shot.review)
                name += QStringLiteral("-review");
            if (shot.fullDisk)
                name += QStringLiteral("-full-disk");
            if (shot.saved)
                name += QStringLiteral("-saved");
            if (shot.takeOpen)
                name += QStringLiteral("-take-open");
            if (shot.trash)
                name += QStringLiteral("-trash");
            if (shot.hourTake)
                name += QStringLiteral("-hour-take");
            if (shot.shrunk)
                name += QStringLiteral("-shrunk");
            if (shot.smallElsewhere)
                name += QStringLiteral("-made-small-elsewhere");
            name = QStringLiteral("section-%1-%2x%3").arg(name).arg(size.width()).arg(size.height());
            SCOPED_TRACE(name.toStdString());
            shell.menu.captures().setCapture(CapturePhases::Idle {});
            if (shot.fullDisk)
                shell.menu.captures().refuse(fullDisk);
            if (shot.saved)
                shell.menu.captures().refuse(savedNote);
            if (shot.shrunk)
                (void)testing::render(view, QSize(1440, 900));
            if (shot.smallElsewhere) {
                shell.menu.open(shot.section == ShellSection::library ? ShellSection::quick : ShellSection::library, id);
                (void)testing::render(view, QSize(1440, 900));
                shell.rig.settle();
                (void)testing::render(view, size);
                shell.rig.settle();
                QApplication::processEvents();
            }
            shell.menu.open(shot.section, id);
            EXPECT_TRUE(testing::until([&] {
                shell.rig.settle();
                QApplication::processEvents();
                return view.pageWidget() && shownTexts(*view.pageWidget()).size() > 5;
            }, 5s));
            if (shot.takeOpen) {
                QAbstractButton* thumbnail = nullptr;
                ASSERT_TRUE(testing::until([&] {
                    shell.rig.settle();
                    QApplication::processEvents();
                    for (const TakeCard* card : view.pageWidget()->findChildren<TakeCard*>()) {
                        if (card->isVisible() && std::filesystem::path(card->take().path) == movie)
                            thumbnail = card->thumbnail();
                    }
                    return thumbnail != nullptr;
                }, 10s)) << "the take's card";
                QTest::mouseClick(thumbnail, Qt::LeftButton);
                ASSERT_TRUE(testing::until([&] {
                    QApplication::processEvents();
                    const auto* library = qobject_cast<LibraryPage*>(view.pageWidget());
                    return library && library->shownArea() == library->playerPane();
                }, 5s)) << "the take opened";
                const QWidget* folders = view.pageWidget()->findChild<QWidget*>(QStringLiteral("playerFolders"));
                ASSERT_NE(folders, nullptr);
                QStringList outside;
                ASSERT_TRUE(testing::until([&] {
                    shell.rig.settle();
                    QApplication::processEvents();
                    outside.clear();
                    const QList<QAbstractButton*> chips = folders->findChildren<QAbstractButton*>();
                    for (const QAbstractButton* chip : chips) {
                        if (!folders->rect().contains(chip->geometry()))
                            outside << chip->text();
                    }
                    return chips.size() == 4 && outside.isEmpty();
                }, 5s)) << "folder chips outside their section: " << outside.join(", ").toStdString();
            }
            if (shot.trash) {
                QAbstractButton* trash = nullptr;
                ASSERT_TRUE(testing::until([&] {
                    shell.rig.settle();
                    QApplication::processEvents();
                    trash = libraryButton("trashRow", QStringLiteral("Trash"));
                    return trash != nullptr;
                }, 10s));
                QTest::mouseClick(trash, Qt::LeftButton);
                ASSERT_TRUE(testing::until([&] {
                    QApplication::processEvents();
                    const auto* library = qobject_cast<LibraryPage*>(view.pageWidget());
                    return library && library->shownArea() == library->trashView();
                }, 5s)) << "the Trash shown";
            }
            if (shot.hourTake) {
                editor.reload();
                ASSERT_TRUE(testing::until([&] {
                    shell.rig.settle();
                    QApplication::processEvents();
                    return !editor.reloading() && editor.state().takes.size() == 2;
                }, 10s)) << editor.state().message;
                for (const auto& take : editor.state().takes) {
                    if (std::filesystem::path(take.url).filename() == hour.filename())
                        editor.pick(take);
                }
                ASSERT_TRUE(testing::until([&] {
                    shell.rig.settle();
                    QApplication::processEvents();
                    const auto* clock = view.pageWidget()->findChild<QLabel*>(QStringLiteral("playheadClock"));
                    return clock && clock->text().contains(QStringLiteral("1:01:00.0"));
                }, 10s)) << "the editor reads the hour";
                // At its end, where the clock reads its widest.
                auto* timeline = view.pageWidget()->findChild<EditorTimeline*>();
                ASSERT_NE(timeline, nullptr);
                timeline->seek(3'660'000);
            }
            if (shot.review) {
                ASSERT_TRUE(showsReview(shell, view, movie));
            }
            if (shot.pane) {
                auto* settings = qobject_cast<SettingsPage*>(view.pageWidget());
                ASSERT_NE(settings, nullptr);
                settings->model().choose(*shot.pane);
            }
            if (shot.lookInUse) {
                shell.menu.presets().addPreset();
                auto* looks = qobject_cast<LooksPage*>(view.pageWidget());
                ASSERT_NE(looks, nullptr);
                ASSERT_TRUE(testing::until([&] {
                    QApplication::processEvents();
                    return !looks->list().activeID.empty();
                }, 2s)) << shell.menu.presets().presetMessage();
                shell.menu.presets().renamePreset("Interview with two cameras and a screen", looks->list().activeID);
                ASSERT_TRUE(testing::until([&] {
                    QApplication::processEvents();
                    return looks->messageText() == QStringLiteral("Renamed Interview with two cameras and a screen");
                }, 2s)) << shell.menu.presets().presetMessage();
            }
            // A session's figures on the live page.
            if (auto* live = qobject_cast<GoLivePage*>(view.pageWidget()))
                live->stats()->setEncoder(29.97, 12);
            if (shot.shrunk) {
                QApplication::processEvents();
                testing::saveScreenshot(view.grab().toImage(), name + QStringLiteral("-before"));
            }
            (void)testing::render(view, size);
            // A page lays out again on later turns (wrapped lines, panes built late).
            std::string cut;
            const bool whole = testing::until([&] {
                shell.rig.settle();
                QApplication::processEvents();
                cut = cutLabels(view);
                return cut.empty();
            }, 2s);
            testing::saveScreenshot(view.grab().toImage(), name);
            EXPECT_TRUE(whole) << cut;
            EXPECT_EQ(cutControls(view), "");
            EXPECT_EQ(crowdedBars(*view.pageWidget()), "");
            // Pages switched away from or rebuilt cards are gone, not counted beside their successors.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(crossedControls(view), "");
            EXPECT_EQ(squeezedCards(*view.pageWidget()), "");
            EXPECT_EQ(crossedRuler(*view.pageWidget()), "");
            EXPECT_EQ(cutRecordStatus(*view.pageWidget(), shot.saved ? QString::fromUtf8(savedNote) : QString()), "");
            if (shot.hourTake) {
                // The clock's widest reading, as drawn, within its own box.
                const auto* clock = view.pageWidget()->findChild<QLabel*>(QStringLiteral("playheadClock"));
                ASSERT_NE(clock, nullptr);
                QTextDocument drawn;
                drawn.setDefaultFont(clock->font());
                drawn.setDocumentMargin(0);
                drawn.setHtml(clock->text());
                EXPECT_TRUE(clock->text().contains(QStringLiteral("1:01:00.0</span><span"))) << clock->text().toStdString();
                EXPECT_LE(drawn.idealWidth(), clock->contentsRect().width()) << clock->text().toStdString();
                const auto* volume = view.pageWidget()->findChild<QWidget*>(QStringLiteral("takeVolumeControls"));
                ASSERT_NE(volume, nullptr);
                EXPECT_FALSE(QRect(clock->mapTo(&view, QPoint()), clock->size())
                                 .intersects(QRect(volume->mapTo(&view, QPoint()), volume->size())))
                    << "the volume lies over the clock";
            }
            if (shot.fullDisk || shot.saved)
                shell.menu.captures().refuse("");
            if (shot.lookInUse)
                shell.menu.presets().deletePreset();
            // Back to the library's grid of all takes, and the editor on the short take.
            if (shot.takeOpen) {
                QAbstractButton* back = libraryButton("backToLibrary", {});
                ASSERT_NE(back, nullptr);
                QTest::mouseClick(back, Qt::LeftButton);
            }
            if (shot.trash) {
                QAbstractButton* all = libraryButton("", QStringLiteral("All takes"));
                ASSERT_NE(all, nullptr);
                QTest::mouseClick(all, Qt::LeftButton);
            }
            if (shot.hourTake) {
                for (const auto& take : editor.state().takes) {
                    if (std::filesystem::path(take.url) == movie)
                        editor.pick(take);
                }
            }
            // The screen card's picker, over the record page.
            if (shot.section == ShellSection::studio && size == QSize(1440, 900)) {
                auto* card = view.pageWidget()->findChild<QAbstractButton*>(QStringLiteral("screenCard"));
                ASSERT_NE(card, nullptr);
                QTest::mouseClick(card, Qt::LeftButton);
                QWidget* picker = nullptr;
                ASSERT_TRUE(testing::until([&] {
                    QApplication::processEvents();
                    picker = QApplication::activePopupWidget();
                    return picker != nullptr;
                }, 2s));
                EXPECT_TRUE(testing::until([&] {
                    shell.rig.settle();
                    QApplication::processEvents();
                    cut = cutLabels(*picker);
                    return cut.empty();
                }, 2s)) << cut;
                testing::saveScreenshot(picker->grab().toImage(), QStringLiteral("screen-picker"));
                // Headings, rows and fields each have a place of their own.
                const auto* sources = picker->findChild<QWidget*>(QStringLiteral("screenSources"));
                ASSERT_NE(sources, nullptr);
                QStringList overlaps;
                const QList<QWidget*> parts = sources->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
                for (qsizetype a = 0; a < parts.size(); ++a) {
                    for (qsizetype b = a + 1; b < parts.size(); ++b) {
                        if (parts[a]->isVisibleTo(sources) && parts[b]->isVisibleTo(sources)
                            && parts[a]->geometry().intersects(parts[b]->geometry()))
                            overlaps << parts[a]->metaObject()->className() + QStringLiteral(" over ")
                                    + parts[b]->metaObject()->className();
                    }
                }
                EXPECT_EQ(overlaps.join(", ").toStdString(), "");
                picker->close();
                QApplication::processEvents();
            }
        }
    }
    view.disappear();
    shell.rig.settleOnWorkers();
}

// The speech helper and model the transcriptions use from now on: testing::gatedSpeechHelper().
// The caller unsets OSTREL_PARAKEET_BIN and OSTREL_PARAKEET_MODEL.
std::filesystem::path heldSpeechHelper(const std::filesystem::path& bin)
{
    const auto [helper, model] = testing::gatedSpeechHelper(bin);
    ::setenv("OSTREL_PARAKEET_BIN", helper.c_str(), 1);
    ::setenv("OSTREL_PARAKEET_MODEL", model.c_str(), 1);
    return helper;
}

struct HeldPrograms {
    std::filesystem::path ffmpeg;
    std::filesystem::path helper;
};

// The studio's ffmpeg (FFMPEG_PATH, the real ffprobe beside it) and the speech helper of
// heldSpeechHelper(), each held until the test lets it go. The caller unsets FFMPEG_PATH too.
HeldPrograms heldPrograms()
{
    const std::filesystem::path bin = testing::TestHome::path() / "bin";
    const std::filesystem::path ffmpeg = testing::gatedProgram(bin / "ffmpeg", "exec /usr/bin/ffmpeg \"$@\"\n");
    std::filesystem::create_symlink("/usr/bin/ffprobe", bin / "ffprobe");
    ::setenv("FFMPEG_PATH", ffmpeg.c_str(), 1);
    return {ffmpeg, heldSpeechHelper(bin)};
}

// An export, a share and a transcription pressed on the Quick review, then the Library at once:
// each runs to its end meanwhile (the export whole, the share uploaded, the words stored with the
// take), and the review says how it ended when the window shows it again. The stand-in ffmpeg and
// speech helper wait until the review's page is gone before they do their work.
TEST(ShellViewTests, WorkStartedOnTheQuickReviewRunsToItsEndWhileTheLibraryShowsAndTheReviewSaysSo)
{
    const auto [ffmpeg, helper] = heldPrograms();
    testing::ShareStandIn service(/*tls=*/false);

    Shell shell;
    ShellView view(shell.services);
    view.resize(1440, 900);
    view.show();
    view.appear();
    const std::string id = view.windowID();
    const auto review = [&] { return qobject_cast<QuickPage*>(view.pageWidget())->review(); };
    const auto exported = [](const std::filesystem::path& movie) {
        return movie.parent_path() / (movie.stem().string() + "-export.mp4");
    };
    const auto exportedWhole = [&](const std::filesystem::path& movie) {
        const auto probed = testing::probe(exported(movie));
        return probed && std::abs(probed->duration - 3.0) < 0.2;
    };
    const struct {
        const char* job;
        const char* take;
        std::filesystem::path program;
        std::function<void(QuickReviewPane&)> press;
        std::function<bool(const std::filesystem::path& movie)> ended;
        std::function<void(QuickReviewPane&, const std::filesystem::path& movie)> says;
    } jobs[] = {
        {"export", "take-2026-12-29-0900", ffmpeg, [](QuickReviewPane& pane) { pane.exportButton()->click(); },
            exportedWhole,
            [&](QuickReviewPane& pane, const std::filesystem::path& movie) {
                EXPECT_EQ(pane.exportStatusText().toStdString(), "Exported to " + exported(movie).string());
            }},
        {"share", "take-2026-12-29-0910", ffmpeg,
            [&](QuickReviewPane& pane) {
                // The browser sign-in finished elsewhere: its token and base reach the review.
                shell.rig.notifications->post("ostrel.sign-in", {{"note", "Signed in."}, {"token", "desk-1"},
                                                                    {"base", service.base()}});
                EXPECT_TRUE(testing::until([&] {
                    shell.rig.settle();
                    QApplication::processEvents();
                    return pane.model().baseURL() == service.base();
                }, 5s));
                pane.shareButton()->click();
            },
            [&](const std::filesystem::path& movie) {
                return exportedWhole(movie) && !service.requestsTo("PUT", "/put/").empty();
            },
            [&](QuickReviewPane& pane, const std::filesystem::path& movie) {
                EXPECT_FALSE(pane.model().watchLink().empty()) << pane.model().fileNote();
                EXPECT_TRUE(pane.model().fileNote().starts_with("Exported to " + exported(movie).string()))
                    << pane.model().fileNote();
            }},
        {"transcription", "take-2026-12-29-0920", helper,
            [](QuickReviewPane& pane) { pane.transcriptColumn()->transcribeButton()->click(); },
            [](const std::filesystem::path& movie) {
                return !SpeechDesk::saved(movie, FileManager::standard()).cues.empty();
            },
            [](QuickReviewPane& pane, const std::filesystem::path&) {
                ASSERT_EQ(pane.model().transcript().cues.size(), 1U);
                EXPECT_EQ(pane.model().transcript().cues[0].text, "Hello");
                EXPECT_FALSE(pane.model().transcribing());
            }},
    };
    for (const auto& job : jobs) {
        SCOPED_TRACE(job.job);
        const auto movie = LegacyPaths {testing::TestHome::path()}.dotOstrel() / "takes" / job.take / (std::string(job.take) + ".mp4");
        testing::makeTake(movie, 3, 320, 180);
        std::filesystem::remove(job.program.string() + ".started");
        std::filesystem::remove(job.program.string() + ".open");
        shell.menu.open(ShellSection::quick, id);
        ASSERT_TRUE(showsReview(shell, view, movie));
        job.press(*review());
        ASSERT_TRUE(testing::until([&] {
            QApplication::processEvents();
            return std::filesystem::exists(job.program.string() + ".started");
        }, 20s)) << review()->model().fileNote();

        const QPointer<QWidget> left = view.pageWidget();
        shell.menu.open(ShellSection::library, id);
        ASSERT_TRUE(testing::until([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return left.isNull();
        }, 5s)) << "the review's page is gone";
        testing::writeText(job.program.string() + ".open", "");
        EXPECT_TRUE(testing::until([&] {
            QApplication::processEvents();
            return job.ended(movie);
        }, 60s)) << "the " << job.job << " ran to its end";

        shell.menu.open(ShellSection::quick, id);
        ASSERT_TRUE(showsReview(shell, view, movie));
        EXPECT_TRUE(testing::until([&] {
            QApplication::processEvents();
            return !review()->model().exporting() && !review()->model().transcribing();
        }, 10s));
        job.says(*review(), movie);
        testing::saveScreenshot(view.grab().toImage(), QStringLiteral("quick-review-after-library-%1").arg(job.job));
    }
    ::unsetenv("FFMPEG_PATH");
    ::unsetenv("OSTREL_PARAKEET_BIN");
    ::unsetenv("OSTREL_PARAKEET_MODEL");
    shell.menu.captures().setCapture(CapturePhases::Idle {});
    view.disappear();
    shell.rig.settleOnWorkers();
}

// A 3-second take `stem` in the data home's takes folder.
std::filesystem::path editorTake(const std::string& stem)
{
    const auto movie = LegacyPaths {testing::TestHome::path()}.dotOstrel() / "takes" / stem / (stem + ".mp4");
    testing::makeTake(movie, 3, 320, 180);
    return movie;
}

std::filesystem::path exportOf(const std::filesystem::path& movie)
{
    return movie.parent_path() / (movie.stem().string() + "-export.mp4");
}

// The editor's export and transcription of the take `movie`, on the held programs, with their
// ends: the export whole beside the take (read back with ffprobe), the words stored with it.
struct EditorJob {
    const char* job;
    std::filesystem::path program;
    std::function<void(EditorPageModel&)> press;
    std::function<bool()> ended;
};

std::vector<EditorJob> editorJobs(const HeldPrograms& held, const std::filesystem::path& movie)
{
    return {
        {"export", held.ffmpeg, [](EditorPageModel& editor) { editor.exportCut(); },
            [exported = exportOf(movie)] {
                const auto probed = testing::probe(exported);
                return probed && std::abs(probed->duration - 3.0) < 0.2;
            }},
        {"transcription", held.helper, [](EditorPageModel& editor) { editor.transcribeTake(); },
            [movie] { return !SpeechDesk::saved(movie, FileManager::standard()).cues.empty(); }},
    };
}

// The window's editor on `movie`, with `job` pressed there and its held program started.
void pressInTheEditor(StudioMenu& menu, ShellView& view, const std::filesystem::path& movie, const EditorJob& job)
{
    menu.open(ShellSection::editor, view.windowID());
    EditorPageModel& editor = qobject_cast<EditorPage*>(view.pageWidget())->model();
    editor.pick(TakeFile {movie});
    job.press(editor);
    ASSERT_TRUE(testing::until([&] {
        QApplication::processEvents();
        return std::filesystem::exists(job.program.string() + ".started");
    }, 20s)) << editor.state().message;
}

// A window's view at the studio window's size, shown and attached.
void showAttached(ShellView& view)
{
    view.resize(1440, 900);
    view.show();
    view.appear();
}

// The editor's export and transcription go on the same way while the Library shows: the export
// is written whole, the words are stored, and the Edit page says how each ended.
TEST(ShellViewTests, WorkStartedInTheEditorRunsToItsEndWhileTheLibraryShowsAndTheEditorSaysSo)
{
    const HeldPrograms held = heldPrograms();
    Shell shell;
    ShellView view(shell.services);
    showAttached(view);
    const std::string id = view.windowID();
    const auto movie = editorTake("take-2026-12-29-1100");
    const std::function<std::string()> said[] = {
        [&] { return "Exported " + exportOf(movie).filename().string() + "."; },
        [&] { return PlatformWords::said(SpeechDesk::outcome(SpeechDesk::saved(movie, FileManager::standard()))); },
    };
    const std::vector<EditorJob> jobs = editorJobs(held, movie);
    for (std::size_t round = 0; round < jobs.size(); ++round) {
        const EditorJob& job = jobs[round];
        SCOPED_TRACE(job.job);
        ASSERT_NO_FATAL_FAILURE(pressInTheEditor(shell.menu, view, movie, job));
        EditorPageModel& editor = qobject_cast<EditorPage*>(view.pageWidget())->model();

        const QPointer<QWidget> left = view.pageWidget();
        shell.menu.open(ShellSection::library, id);
        ASSERT_TRUE(testing::until([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return left.isNull();
        }, 5s)) << "the Edit page is gone";
        testing::writeText(job.program.string() + ".open", "");
        EXPECT_TRUE(testing::until([&] {
            QApplication::processEvents();
            return job.ended() && !editor.state().exporting && !editor.state().transcribing;
        }, 60s)) << "the " << job.job << " ran to its end";

        shell.menu.open(ShellSection::editor, id);
        EXPECT_EQ(editor.state().message, said[round]());
    }
    ::unsetenv("FFMPEG_PATH");
    ::unsetenv("OSTREL_PARAKEET_BIN");
    ::unsetenv("OSTREL_PARAKEET_MODEL");
    view.disappear();
    shell.rig.settleOnWorkers();
}

// Two windows; the editor's export and transcription pressed in the first, which closes while its
// ffmpeg or speech helper is held: each runs to its end (the export whole, the words stored) and
// the second window says how it ended where it is looked at: its editor, on the take once the
// export has ended, as its own export's outcome; its Library, shown while the words come, by the
// take's name.
TEST(ShellViewTests, TheEditorsWorkOutlivesItsClosedWindowAndTheOtherWindowSaysHowItEnded)
{
    const HeldPrograms held = heldPrograms();
    Shell shell;
    ShellView second(shell.services);
    showAttached(second);
    const std::string secondID = second.windowID();
    const auto movie = editorTake("take-2026-12-29-1130");
    // Where the second window is looked at (before the job ends, and once it has) and what it
    // says there, for each of the jobs.
    const struct {
        std::function<void()> before;
        std::function<void()> after;
        std::function<std::string()> said;
        std::string sentence;
    } looks[] = {
        {[] {},
            [&] {
                shell.menu.open(ShellSection::editor, secondID);
                second.findChild<EditorPageModel*>()->pick(TakeFile {movie});
            },
            [&] {
                const EditorPageState& editor = second.findChild<EditorPageModel*>()->state();
                return editor.exportDone == editor.message ? editor.exportDone : editor.message + " / " + editor.exportDone;
            },
            "Exported " + exportOf(movie).filename().string() + "."},
        {[&] { shell.menu.open(ShellSection::library, secondID); }, [] {},
            [&] { return second.findChild<LibraryPageModel*>()->message(); },
            "take-2026-12-29-1130: Transcribed 1 word."},
    };
    const std::vector<EditorJob> jobs = editorJobs(held, movie);
    for (std::size_t round = 0; round < jobs.size(); ++round) {
        const EditorJob& job = jobs[round];
        const auto& look = looks[round];
        SCOPED_TRACE(job.job);
        look.before();
        auto first = std::make_unique<ShellView>(shell.services);
        showAttached(*first);
        ASSERT_NO_FATAL_FAILURE(pressInTheEditor(shell.menu, *first, movie, job));

        // Closed as its window's close closes it.
        first->disappear();
        first.reset();
        shell.rig.settleOnWorkers();
        testing::writeText(job.program.string() + ".open", "");
        EXPECT_TRUE(testing::until([&] {
            QApplication::processEvents();
            return job.ended();
        }, 60s)) << "the " << job.job << " ran to its end";
        look.after();
        EXPECT_TRUE(testing::until([&] {
            QApplication::processEvents();
            return look.said() == look.sentence;
        }, 10s)) << "the second window says how the " << job.job << " ended: " << look.said();
        // Laid out as it shows before it is kept.
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        testing::saveScreenshot(second.grab().toImage(), QStringLiteral("editor-work-of-a-closed-window-%1").arg(job.job));
    }
    ::unsetenv("FFMPEG_PATH");
    ::unsetenv("OSTREL_PARAKEET_BIN");
    ::unsetenv("OSTREL_PARAKEET_MODEL");
    second.disappear();
    shell.rig.settleOnWorkers();
}

// Two takes exported in the editor, the second left open; both filed into a folder from the
// Library: the editor still has the open take, now at its new place, playable and with its
// export's note, and the other take's held note comes back when it is opened again.
TEST(ShellViewTests, TakesFiledFromTheLibraryStayTheEditorsOwnWithTheirNotes)
{
    Shell shell;
    ShellView view(shell.services);
    view.resize(1440, 900);
    view.show();
    view.appear();
    const std::string id = view.windowID();
    std::vector<std::filesystem::path> movies;
    for (const char* take : {"take-2026-12-29-1000", "take-2026-12-29-1010"}) {
        movies.push_back(LegacyPaths {testing::TestHome::path()}.dotOstrel() / "takes" / take / (std::string(take) + ".mp4"));
        testing::makeTake(movies.back(), 2, 320, 180);
    }
    shell.menu.open(ShellSection::editor, id);
    EditorPageModel& editor = qobject_cast<EditorPage*>(view.pageWidget())->model();
    const auto settled = [&](const std::function<bool()>& condition) {
        return testing::until([&] {
            shell.rig.settle();
            QApplication::processEvents();
            return condition();
        }, 30s);
    };
    for (const std::filesystem::path& movie : movies) {
        editor.pick(TakeFile {movie});
        editor.exportCut();
        ASSERT_TRUE(settled([&] { return !editor.state().exporting && !editor.state().exportDone.empty(); }))
            << editor.state().message;
    }
    const std::string firstNote = "Exported " + movies[0].stem().string() + "-export.mp4.";
    const std::string openNote = "Exported " + movies[1].stem().string() + "-export.mp4.";
    ASSERT_EQ(editor.state().exportDone, openNote);

    shell.menu.open(ShellSection::library, id);
    auto* library = view.findChild<LibraryPageModel*>();
    ASSERT_NE(library, nullptr);
    ASSERT_TRUE(settled([&] { return library->loaded(); }));
    library->setFolderName("Demos");
    library->addFolder();
    ASSERT_FALSE(library->library().folders.empty()) << library->message();
    for (const std::filesystem::path& movie : movies)
        library->togglePick(movie.string());
    library->moveSelected(library->library().folders.front().id);
    ASSERT_EQ(library->message(), "Filed in Demos. The movie moved on disk.");
    ASSERT_TRUE(settled([&] { return !library->writing(); }));
    std::vector<std::filesystem::path> filed;
    for (const std::string& path : library->pickedTakes())
        filed.emplace_back(path);
    ASSERT_EQ(filed.size(), 2U);
    for (const std::filesystem::path& movie : movies)
        ASSERT_FALSE(std::filesystem::exists(movie)) << "the take moved on disk";
    const auto filedAs = [&](const std::filesystem::path& movie) {
        const auto found = std::find_if(filed.begin(), filed.end(),
            [&](const std::filesystem::path& path) { return path.filename() == movie.filename(); });
        return found == filed.end() ? std::filesystem::path() : *found;
    };

    shell.menu.open(ShellSection::editor, id);
    ASSERT_TRUE(settled([&] { return !editor.reloading() && !editor.state().takes.empty(); }));
    ASSERT_TRUE(editor.state().selected) << editor.state().message;
    EXPECT_EQ(*editor.state().selected, filedAs(movies[1])) << "the open take follows its file";
    EXPECT_GT(editor.state().peek.durationMs, 1500U) << "and plays";
    EXPECT_EQ(editor.state().exportDone, openNote);
    EXPECT_NE(editor.state().message, "that take is not on disk");
    testing::saveScreenshot(view.grab().toImage(), QStringLiteral("editor-after-filing"));

    editor.pick(TakeFile {filedAs(movies[0])});
    EXPECT_EQ(editor.state().exportDone, firstNote) << "the held note followed its take";
    EXPECT_EQ(editor.state().message, firstNote);
    view.disappear();
    shell.rig.settleOnWorkers();
}

// A transcription started in the editor or on the Quick review whose take is filed into a folder
// from the Library while the speech helper runs: the words land in the moved take's timeline
// document and nothing is written where the take was. A take deleted meanwhile says that its
// words were not kept.
TEST(ShellViewTests, ATranscriptionKeepsItsWordsWithATakeFiledOrGoneWhileItRuns)
{
    const std::filesystem::path helper = heldSpeechHelper(testing::TestHome::path() / "bin");
    Shell shell;
    ShellView view(shell.services);
    view.resize(1440, 900);
    view.show();
    view.appear();
    const std::string id = view.windowID();
    const auto settled = [&](const std::function<bool()>& condition, std::chrono::milliseconds deadline = 30s) {
        return testing::until([&] {
            shell.rig.settle();
            QApplication::processEvents();
            return condition();
        }, deadline);
    };
    EditorPageModel* editor = nullptr;
    QuickReviewModel* review = nullptr;
    const struct {
        const char* start;
        std::function<void(const std::filesystem::path& movie)> press;
        std::function<bool()> transcribing;
        std::function<std::string()> note;
    } starts[] = {
        {"editor",
            [&](const std::filesystem::path& movie) {
                shell.menu.open(ShellSection::editor, id);
                editor = &qobject_cast<EditorPage*>(view.pageWidget())->model();
                editor->pick(TakeFile {movie});
                editor->transcribeTake();
            },
            [&] { return editor->state().transcribing; }, [&] { return editor->state().message; }},
        {"quick review",
            [&](const std::filesystem::path& movie) {
                shell.menu.open(ShellSection::quick, id);
                ASSERT_TRUE(showsReview(shell, view, movie));
                QuickReviewPane& pane = *qobject_cast<QuickPage*>(view.pageWidget())->review();
                review = &pane.model();
                pane.transcriptColumn()->transcribeButton()->click();
            },
            [&] { return review->transcribing(); }, [&] { return review->fileNote(); }},
    };
    int minute = 0;
    for (const auto& start : starts) {
        for (const bool filed : {true, false}) {
            SCOPED_TRACE(std::string(start.start) + (filed ? ", filed" : ", gone"));
            const std::string take = "take-2026-12-29-13" + std::to_string(10 + minute++);
            const auto movie = LegacyPaths {testing::TestHome::path()}.dotOstrel() / "takes" / take / (take + ".mp4");
            const auto leftBehind = movie.parent_path() / (take + ".timeline.json");
            testing::makeTake(movie, 2, 320, 180);
            std::filesystem::remove(helper.string() + ".started");
            std::filesystem::remove(helper.string() + ".open");
            start.press(movie);
            ASSERT_TRUE(settled([&] { return std::filesystem::exists(helper.string() + ".started"); }, 20s));

            std::filesystem::path now;
            if (filed) {
                shell.menu.open(ShellSection::library, id);
                auto* library = view.findChild<LibraryPageModel*>();
                ASSERT_NE(library, nullptr);
                ASSERT_TRUE(settled([&] { return library->loaded(); }));
                if (library->library().folders.empty()) {
                    library->setFolderName("Demos");
                    library->addFolder();
                    ASSERT_FALSE(library->library().folders.empty()) << library->message();
                }
                library->togglePick(movie.string());
                library->moveSelected(library->library().folders.front().id);
                ASSERT_EQ(library->message(), "Filed in Demos. The movie moved on disk.");
                ASSERT_TRUE(settled([&] { return !library->writing(); }));
                ASSERT_EQ(library->pickedTakes().size(), 1U);
                now = library->pickedTakes().front();
                library->togglePick(now.string());
                ASSERT_NE(now, movie);
                ASSERT_TRUE(std::filesystem::exists(now));
            } else {
                std::filesystem::remove_all(movie.parent_path());
            }
            testing::writeText(helper.string() + ".open", "");
            ASSERT_TRUE(settled([&] { return !start.transcribing(); }, 60s)) << "the transcription ended";

            EXPECT_FALSE(std::filesystem::exists(leftBehind)) << "nothing is written where the take was";
            if (filed) {
                const TranscriptStatus kept = SpeechDesk::saved(now, FileManager::standard());
                ASSERT_EQ(kept.cues.size(), 1U) << start.note();
                EXPECT_EQ(kept.cues[0].text, "Hello");
                EXPECT_TRUE(std::filesystem::exists(now.parent_path() / (take + ".timeline.json")));
            } else {
                EXPECT_NE(start.note().find("that take is not on disk"), std::string::npos) << start.note();
            }
        }
    }
    ::unsetenv("OSTREL_PARAKEET_BIN");
    ::unsetenv("OSTREL_PARAKEET_MODEL");
    shell.menu.captures().setCapture(CapturePhases::Idle {});
    view.disappear();
    shell.rig.settleOnWorkers();
}

} // namespace
} // namespace ostrel
