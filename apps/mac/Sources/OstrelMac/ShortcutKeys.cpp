/*
 * Sits as an event filter on the application and turns key presses into studio commands before
 * widgets see them. Each press is reduced to a chord, then judged against a snapshot of the studio
 * taken at that moment, so changed bindings or a changed section count from the next press on. The
 * chord rules are asked first, then shuttle, then frame step, and the first that answers consumes
 * the press. Until both callbacks are set, every press passes through.
 */
#include "ShortcutKeys.hpp"

#include "Support/NotificationCenter.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <nlohmann/json.hpp>

namespace ostrel {

ShortcutKeys::ShortcutKeys(std::shared_ptr<NotificationCenter> center, QObject* parent)
    : QObject(parent)
    , m_center(std::move(center))
{
}

ShortcutKeys::~ShortcutKeys()
{
    // The application object may already be gone at exit, and then there is no filter to remove.
    if (m_installed && qApp)
        qApp->removeEventFilter(this);
}

void ShortcutKeys::install(Snapshot snapshot, Perform perform)
{
    // Stored ahead of the installed check, so a later call still swaps the callbacks without
    // adding a second filter.
    m_snapshot = std::move(snapshot);
    m_perform = std::move(perform);
    if (m_installed)
        return;
    qApp->installEventFilter(this);
    m_installed = true;
}

std::string ShortcutKeys::keyName(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Space: return "Space";
    case Qt::Key_Left: return "ArrowLeft";
    case Qt::Key_Right: return "ArrowRight";
    case Qt::Key_Down: return "ArrowDown";
    case Qt::Key_Up: return "ArrowUp";
    default: break;
    }
    const int key = event.key();
    // Qt reports the same code for a letter with or without Shift, so case comes from the
    // modifier: Ctrl+Z gives "z", Ctrl+Shift+Z gives "Z".
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        const QChar letter(key);
        return QString(event.modifiers() & Qt::ShiftModifier ? letter.toUpper() : letter.toLower()).toStdString();
    }
    // Qt numbers keys such as Escape and Tab from 0x01000000 up; they have no character and fall
    // through to the empty name.
    if (key > 0 && key < 0x01000000 && QChar::isPrint(static_cast<char32_t>(key)))
        return QString(QChar(static_cast<char16_t>(key))).toStdString();
    return {};
}

ChordPress ShortcutKeys::press(const QKeyEvent& event, const QWidget* focus)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    ChordPress result;
    result.key = keyName(event);
    result.command = modifiers & Qt::ControlModifier;
    result.control = modifiers & Qt::MetaModifier;
    result.shift = modifiers & Qt::ShiftModifier;
    result.option = modifiers & Qt::AltModifier;
    result.repeating = event.isAutoRepeat();
    // Subclasses and read-only text views count too; a null focus casts to null and counts as not
    // typing.
    result.typing = qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QTextEdit*>(focus)
        || qobject_cast<const QPlainTextEdit*>(focus);
    return result;
}

bool ShortcutKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    try {
        return handle(static_cast<const QKeyEvent&>(*event));
    } catch (const std::exception&) {
        // A failing command must not take the key press down with it; the press goes on.
        return false;
    }
}

bool ShortcutKeys::handle(const QKeyEvent& event)
{
    if (!m_snapshot || !m_perform)
        return false;
    const QWidget* focus = QApplication::focusWidget();
    const ChordPress chord = press(event, focus);
    const AppMenuState state = m_snapshot();
    // Each main window carries its own menu bar; a key pressed in a window without one (the
    // prompter) would otherwise reach no menu item at all.
    const QWidget* window = focus ? focus->window() : QApplication::activeWindow();
    const bool menuBar = window && window->findChild<const QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    const auto post = [this](const std::string& id) {
        m_center->post(std::string(notificationName), nlohmann::json{{"id", id}});
    };
    // A held key auto-repeats, so a chord's command runs once per physical press; repeats still
    // reach the shuttle and frame step rules below.
    if (!chord.repeating) {
        if (const auto id
            = ShortcutDesk::match(chord, state.bindings, state.section, state.reviewing, state.recording, menuBar)) {
            if (ShortcutDesk::editsTake(*id))
                post(*id);
            else
                m_perform(*id);
            return true;
        }
    }
    if (const auto id = ShortcutDesk::shuttle(chord, state.bindings, state.section, state.reviewing, state.recording)) {
        post(*id);
        return true;
    }
    if (const auto id = ShortcutDesk::frameStep(chord, state.bindings, state.section, state.reviewing, state.recording)) {
        post(*id);
        return true;
    }
    return false;
}

} // namespace ostrel
