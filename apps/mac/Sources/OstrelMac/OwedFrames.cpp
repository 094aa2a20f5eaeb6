#include "OwedFrames.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>

namespace ostrel::OwedFrames {

namespace {

constexpr std::chrono::milliseconds answerDeadline {500};

// Holds a window's picture as it stands: the widget's repaints (its update requests) and the
// window's exposes, which repaint it too, go nowhere. The window's own update request is taken as
// the sign that its owed frame has come: Qt delivers it only once no frame callback is pending.
// The first one may have been on its way before the last frame was asked for (on a busy machine
// it came with that frame still unanswered), so the window is asked once more, with nothing
// painted in between: the second comes only once the compositor has answered.
class HeldPicture final : public QObject {
public:
    using QObject::QObject;

    [[nodiscard]] bool answered(const QWindow* window) const
    {
        const auto found = m_answers.find(window);
        return found != m_answers.end() && found->second >= answersNeeded;
    }
    // Called as each window's frame is answered.
    void onAnswer(std::function<void()> then) { m_then = std::move(then); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::UpdateRequest:
            if (auto* window = qobject_cast<QWindow*>(watched)) {
                if (++m_answers[window] < answersNeeded)
                    window->requestUpdate();
                else if (m_then)
                    m_then();
            }
            return true;
        case QEvent::Expose:
            return true;
        default:
            return false;
        }
    }

private:
    static constexpr int answersNeeded = 2;
    std::map<const QWindow*, int> m_answers;
    std::function<void()> m_then;
};

// The shown native windows of `widget`: its own and those of its children that have one.
std::vector<QPointer<QWindow>> shownWindows(QWidget& widget)
{
    std::vector<QPointer<QWindow>> windows;
    QWindow* own = widget.windowHandle();
    if (!own || !own->isVisible())
        return windows;
    windows.emplace_back(own);
    for (QWindow* window : QGuiApplication::allWindows())
        if (window != own && window->isVisible() && own->isAncestorOf(window))
            windows.emplace_back(window);
    return windows;
}

} // namespace

void settle(const std::vector<QWidget*>& windows)
{
    if (QGuiApplication::platformName() != "wayland")
        return;
    // Parented to the application, so the hold lasts as long as the windows do.
    auto* held = new HeldPicture(QCoreApplication::instance());
    std::vector<QPointer<QWindow>> owed;
    for (QWidget* widget : windows) {
        if (!widget)
            continue;
        widget->installEventFilter(held);
        for (QPointer<QWindow>& window : shownWindows(*widget)) {
            window->installEventFilter(held);
            window->requestUpdate();
            owed.push_back(std::move(window));
        }
    }
    const auto settled = [&owed, held] {
        return std::all_of(owed.begin(), owed.end(),
            [held](const QPointer<QWindow>& window) { return !window || held->answered(window); });
    };
    if (settled())
        return;
    QEventLoop waiting;
    QTimer::singleShot(answerDeadline, &waiting, &QEventLoop::quit);
    held->onAnswer([&waiting, &settled] {
        if (settled())
            waiting.quit();
    });
    waiting.exec();
    held->onAnswer({});
}

} // namespace ostrel::OwedFrames
