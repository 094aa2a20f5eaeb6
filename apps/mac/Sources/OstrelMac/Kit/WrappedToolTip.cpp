#include "Kit/WrappedToolTip.hpp"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

namespace ostrel {

namespace {

// Longer runs without a space get a zero-width space every this many characters, where the tip
// may break them.
constexpr int longestUnbrokenRun = 40;

} // namespace

void WrappedToolTip::install(QWidget& widget)
{
    if (widget.findChild<WrappedToolTip*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    widget.installEventFilter(new WrappedToolTip(&widget));
}

QString WrappedToolTip::shown(const QString& tip)
{
    QString broken;
    broken.reserve(tip.size() + tip.size() / longestUnbrokenRun);
    int run = 0;
    for (const QChar character : tip) {
        run = character.isSpace() ? 0 : run + 1;
        if (run > longestUnbrokenRun) {
            broken += QChar(0x200B);
            run = 1;
        }
        broken += character;
    }
    // A leading tag makes Qt read the tip as rich text, which it wraps.
    return QStringLiteral("<p>") + broken.toHtmlEscaped() + QStringLiteral("</p>");
}

bool WrappedToolTip::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() != QEvent::ToolTip || !widget || widget->toolTip().isEmpty())
        return false;
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), shown(widget->toolTip()), widget);
    return true;
}

} // namespace ostrel
