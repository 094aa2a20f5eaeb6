/*
 * Sends key presses to real Qt widgets and checks where each one ends: performed as a command,
 * posted as an "ostrel.shortcut" notice, or left to the widget it was sent to. The harness gives
 * ShortcutKeys one callback that returns the app state and another that records performed ids.
 * Section and bindings are read again for each press, so a test changes them between presses.
 * Notices arrive through the executor, which press() drains before it returns.
 */
#include "ShortcutKeys.hpp"

#include "Support/FakeMainExecutor.hpp"
#include "Support/NotificationCenter.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The widgets a key goes to: a plain focusable page and a text field, recording what reaches them.
class KeyTarget final : public QWidget {
public:
    KeyTarget() { setFocusPolicy(Qt::StrongFocus); }
    std::vector<int> received;

protected:
    // The base class is not called on purpose: it would ignore the event and let it travel on to
    // the parent widget. Here a press that gets through is recorded once and stops.
    void keyPressEvent(QKeyEvent* event) override { received.push_back(event->key()); }
};

// Member order matters. The center needs the executor, and `keys` comes last so that it is
// destroyed first, while the state and lists its callbacks use through `this` still exist.
struct Harness {
    Harness()
    {
        center->addObserver("ostrel.shortcut", [this](const Notification& note) { posted.push_back(note.userInfo["id"]); });
        // A main window, with the menu bar that owns the menu's chords.
        window.menuBar()->addMenu("Record");
        // The layout makes page and field children of `content`, and the window owns its central
        // widget, so the window deletes both and the raw pointers below need no delete.
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->addWidget(page);
        column->addWidget(field);
        window.setCentralWidget(content);
        window.show();
        // The state is returned as a copy at the time of the call, so a change to h.state takes
        // effect from the next press.
        keys.install([this] { return state; }, [this](const std::string& id) { performed.push_back(id); });
    }

    void press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool repeat = false)
    {
        target->setFocus();
        QApplication::processEvents();
        // Letters carry their lower-case text even with Shift held, and other keys carry none, so
        // a match cannot lean on the text's case.
        const QString text = key >= Qt::Key_A && key <= Qt::Key_Z ? QString(QChar(key)).toLower() : QString();
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text, repeat);
        // sendEvent() delivers at once and does not take ownership, which is why the event may
        // live on the stack.
        QApplication::sendEvent(target, &event);
        executor.drain();
    }

    FakeMainExecutor executor;
    std::shared_ptr<NotificationCenter> center = NotificationCenter::make(executor);
    std::vector<std::string> posted;
    std::vector<std::string> performed;
    AppMenuState state;
    QMainWindow window;
    KeyTarget* page = new KeyTarget;
    QLineEdit* field = new QLineEdit;
    ShortcutKeys keys{center};
};

TEST(ShortcutKeysTests, PerformsStudioCommandsAndPostsTakeCommands)
{
    Harness h;
    h.state.section = "editor";
    h.press(h.page, Qt::Key_Space);
    h.press(h.page, Qt::Key_Z, Qt::ControlModifier);
    h.press(h.page, Qt::Key_J);
    // A held key counts again: this auto-repeat accounts for the second "shuttle-reverse" below.
    h.press(h.page, Qt::Key_J, Qt::NoModifier, /*repeat=*/true);
    h.press(h.page, Qt::Key_Period);
    EXPECT_THAT(h.posted, ElementsAre("player-play", "undo-zoom", "shuttle-reverse", "shuttle-reverse", "frame-forward"));
    EXPECT_THAT(h.page->received, IsEmpty()) << "matched presses are swallowed";

    // The section decides the route: in the studio C and F are performed through the callback,
    // while the editor's keys above were posted.
    h.state.section = "studio";
    h.press(h.page, Qt::Key_C);
    h.press(h.page, Qt::Key_F);
    EXPECT_THAT(h.performed, ElementsAre("camera-home", "fit"));
}

TEST(ShortcutKeysTests, TypingAndMenuChordsPassThrough)
{
    Harness h;
    h.state.section = "editor";
    // Space plays the take from the page, but in a text field it is typing and must stay with the
    // field.
    h.press(h.field, Qt::Key_Space);
    EXPECT_THAT(h.posted, IsEmpty());
    h.press(h.page, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_THAT(h.performed, IsEmpty()) << "the menu bar owns the default record chord";
    EXPECT_THAT(h.page->received, ElementsAre(Qt::Key_R));

    h.state.bindings = {{"record", "R"}};
    h.press(h.page, Qt::Key_R, Qt::MetaModifier | Qt::ShiftModifier);
    // A bare R bound by the user fires even in the text field, unlike Space above.
    h.press(h.field, Qt::Key_R);
    EXPECT_THAT(h.performed, ElementsAre("stop", "record"))
        << "Super is Control, which CommandOrControl accepts; with record rebound the menu no longer owns stop";
}

TEST(ShortcutKeysTests, AWindowWithoutAMenuBarRunsTheMenusChords)
{
    // The prompter is such a window: no menu item would ever see the press there.
    Harness h;
    // Declared after the harness, so this window and the roll it owns are gone before the shortcut
    // handler is.
    QWidget prompter;
    auto* roll = new KeyTarget;
    (new QVBoxLayout(&prompter))->addWidget(roll);
    prompter.show();
    prompter.activateWindow();
    h.press(roll, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    // The same chord is left alone in the main window, as the test above shows; here it has to be
    // performed.
    h.press(roll, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_THAT(h.performed, ElementsAre("pause-prompter", "record"));
    EXPECT_THAT(roll->received, IsEmpty());
}

TEST(ShortcutKeysTests, KeyNamesKeepShiftAndNameTheArrows)
{
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    // Qt's ControlModifier is read as `command`, so `control` stays false below although the
    // modifier is named Control.
    QKeyEvent shifted(QEvent::KeyPress, Qt::Key_K, Qt::ShiftModifier | Qt::ControlModifier);
    QKeyEvent bracket(QEvent::KeyPress, Qt::Key_BracketLeft, Qt::NoModifier);
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    EXPECT_EQ(ShortcutKeys::keyName(left), "ArrowLeft");
    EXPECT_EQ(ShortcutKeys::keyName(shifted), "K");
    EXPECT_EQ(ShortcutKeys::keyName(bracket), "[");
    // A key without a name gives an empty string.
    EXPECT_EQ(ShortcutKeys::keyName(f5), "");
    // With no target widget there is nothing to type into, so `typing` is false.
    const ChordPress chord = ShortcutKeys::press(shifted, nullptr);
    EXPECT_TRUE(chord.command);
    EXPECT_TRUE(chord.shift);
    EXPECT_FALSE(chord.control);
    EXPECT_FALSE(chord.typing);
}

} // namespace
} // namespace ostrel
