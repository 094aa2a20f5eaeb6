// The studio window at its smallest on the tests' X server, with the screen's room below it: every
// drop-down menu of a button opens inside the window, over its button where it would hang below the
// window's edge (the bulk bar's Move to… at the bottom of the library, the editor's More).
#include "StudioApplication.hpp"

#include "Capture/SourceBoard.hpp"
#include "Controllers/StudioMenu.hpp"
#include "Home/LegacyPaths.hpp"
#include "Library/LibraryFolders.hpp"
#include "Pages/Editor/EditorPage.hpp"
#include "Pages/Editor/EditorPageModel.hpp"
#include "Pages/Library/LibraryPage.hpp"
#include "Pages/Library/LibraryPlayerPane.hpp"
#include "Pages/Library/TakeCard.hpp"
#include "QtTestApplication.hpp"
#include "ShellView.hpp"
#include "ShellWindow.hpp"
#include "Support/FileManager.hpp"
#include "TakeFixtures.hpp"
#include "Wait.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QDebug>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

bool settles(const std::function<bool()>& condition)
{
    return testing::until([&] {
        QApplication::processEvents();
        return condition();
    }, 10s);
}

// The shown button named `name` on the window's page, once there is one.
QAbstractButton* shownButton(const ShellWindow& window, const char* name)
{
    QAbstractButton* found = nullptr;
    (void)settles([&] {
        for (QAbstractButton* button : window.view().pageWidget()->findChildren<QAbstractButton*>(QString::fromUtf8(name))) {
            if (button->isVisible() && button->isEnabled())
                found = button;
        }
        return found != nullptr;
    });
    return found;
}

// Presses `button` and reads where the menu it opens stands on the screen (a menu that runs its own
// loop as well as one that returns at once), keeps a picture of the window and the menu together,
// then closes the menu.
std::optional<QRect> openedMenu(QAbstractButton& button, const QString& shot)
{
    std::optional<QRect> area;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        QWidget* popup = QApplication::activePopupWidget();
        if (area || !popup || !popup->isVisible())
            return;
        area = popup->frameGeometry();
        const QRect both = QRect(button.window()->mapToGlobal(QPoint()), button.window()->size()) | *area;
        (void)testing::saveScreenshot(
            QGuiApplication::primaryScreen()->grabWindow(0, both.x(), both.y(), both.width(), both.height()).toImage(),
            shot);
        popup->close();
    });
    watch.start();
    QTest::mouseClick(&button, Qt::LeftButton);
    (void)settles([&] { return area.has_value(); });
    return area;
}

TEST(MenusInsideTheSmallestWindowIntegration, EveryButtonsMenuOpensInsideTheWindow)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const LegacyPaths paths {SourceBoard::defaultHome()};
    testing::makeTake(paths.dotOstrel() / "take-2026-12-27-1200.mp4", 4, 640, 360);
    for (const char* folder : {"Demos", "Interviews", "Tutorials", "Archive"})
        (void)LibraryDesk::addFolder(paths, folder, "", FileManager::standard());
    StudioApplication studio;
    ShellWindow& window = studio.openWindow();
    const std::string id = window.view().windowID();
    window.resize(1, 1);
    ASSERT_TRUE(settles([&] { return window.size() == window.minimumSize(); }));
    const auto inside = [&](const QRect& menu) {
        const QRect shown(window.mapToGlobal(QPoint()), window.size());
        const QRect screen = window.screen()->availableGeometry();
        EXPECT_GT(screen.bottom(), shown.bottom() + menu.height()) << "the screen has room below the window";
        return shown.contains(menu) ? std::string()
                                    : QDebug::toString(menu).toStdString() + " in the window " + QDebug::toString(shown).toStdString();
    };

    // The library: the bulk bar's Move to… with the four folders, then the open take's speed menu.
    studio.menu().open(ShellSection::library, id);
    TakeCard* card = nullptr;
    ASSERT_TRUE(settles([&] {
        card = window.view().pageWidget()->findChild<TakeCard*>();
        return card && card->isVisible();
    })) << "the take's card";
    QTest::mouseClick(card->pickToggle(), Qt::LeftButton);
    QAbstractButton* move = shownButton(window, "bulkMove");
    ASSERT_NE(move, nullptr) << "the bulk bar offers Move to…";
    const std::optional<QRect> folders = openedMenu(*move, QStringLiteral("menu-move-to-smallest-window"));
    ASSERT_TRUE(folders);
    EXPECT_EQ(inside(*folders), "") << "Move to…";
    QTest::mouseClick(card->pickToggle(), Qt::LeftButton);
    QTest::mouseClick(card->thumbnail(), Qt::LeftButton);
    QAbstractButton* speed = shownButton(window, "takeSpeedMenu");
    ASSERT_NE(speed, nullptr);
    const std::optional<QRect> rates = openedMenu(*speed, QStringLiteral("menu-library-speed-smallest-window"));
    ASSERT_TRUE(rates);
    EXPECT_EQ(inside(*rates), "") << "the speed menu";

    // The editor on that take: the take menu at the top, More at the bottom of the tools.
    studio.menu().open(ShellSection::editor, id);
    auto* editor = qobject_cast<EditorPage*>(window.view().pageWidget());
    ASSERT_NE(editor, nullptr);
    editor->model().reload();
    ASSERT_TRUE(settles([&] { return !editor->model().reloading() && !editor->model().state().takes.empty(); }));
    editor->model().pick(editor->model().state().takes.front());
    for (const char* name : {"editorTakeMenu", "toolMore"}) {
        SCOPED_TRACE(name);
        QAbstractButton* button = shownButton(window, name);
        ASSERT_NE(button, nullptr);
        const std::optional<QRect> menu = openedMenu(*button, QStringLiteral("menu-%1-smallest-window").arg(name));
        ASSERT_TRUE(menu);
        EXPECT_EQ(inside(*menu), "");
    }
    StudioApplication::settleBackgroundWork();
}

} // namespace
} // namespace ostrel
