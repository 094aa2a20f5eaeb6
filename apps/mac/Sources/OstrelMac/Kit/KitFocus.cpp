#include "Kit/KitFocus.hpp"

#include "Kit/KitPainting.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <typeinfo>
#include <vector>

namespace ostrel {

namespace {

constexpr double ringMargin = KitFocus::ringGap + KitFocus::ringWidth;

// The ring itself, over the control's surroundings; it takes no clicks.
class FocusRingOverlay final : public QWidget {
public:
    explicit FocusRingOverlay(QWidget* host)
        : QWidget(host)
    {
        setObjectName("kitFocusRing");
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

    double radius = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        KitPainting::roundedCard(painter, QRectF(rect()), radius + ringMargin, Qt::transparent,
            ZephylTheme::withOpacity(ZephylTheme::signal(), 0.8), KitFocus::ringWidth);
    }
};

// Qt moves the focus with the Tab reason on its own when the focused widget hides (a page
// replaced after a click) or is disabled (a Save that has nothing left to save): the widget that
// gets it then was not reached by the keyboard. Seen application-wide, because the widget that
// loses the focus need not have a ring of its own.
class FocusHandOver final : public QObject {
public:
    static FocusHandOver& watch()
    {
        static QPointer<FocusHandOver> instance;
        if (!instance) {
            instance = new FocusHandOver(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(instance);
        }
        return *instance;
    }

    // Whether the focus arriving now left a widget that was hiding or being disabled.
    [[nodiscard]] bool arrivingFromAHiddenWidget() const { return m_fromHidden; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The window gets the focus events too; only the widgets' count.
        const auto* widget = qobject_cast<const QWidget*>(watched);
        if (!widget)
            return false;
        if (event->type() == QEvent::FocusOut) {
            m_leftHidden = !widget->isVisible() || !widget->isEnabled();
        } else if (event->type() == QEvent::FocusIn) {
            m_fromHidden = m_leftHidden;
            m_leftHidden = false;
        }
        return false;
    }

private:
    using QObject::QObject;

    bool m_leftHidden = false;
    bool m_fromHidden = false;
};

bool isViewport(const QWidget& widget)
{
    const auto* area = qobject_cast<const QAbstractScrollArea*>(widget.parentWidget());
    return area && area->viewport() == &widget;
}

// Watches one control: the focus it gets, the clicks it takes, and while its ring shows, every
// move of it and of its containers up to the ring's host.
class FocusTracker final : public QObject {
public:
    FocusTracker(QWidget& control, std::function<FocusShape()> shape)
        : QObject(&control)
        , m_control(&control)
        , m_shape(std::move(shape))
    {
        setObjectName("kitFocusTracker");
        FocusHandOver::watch();
        control.installEventFilter(this);
    }

    ~FocusTracker() override { hideRing(); }

    [[nodiscard]] bool showing() const { return m_ring && m_ring->isVisible(); }

    void keyboardFocusNext() { m_keyboardNext = true; }

    void place()
    {
        if (!m_ring || !m_control)
            return;
        const FocusShape shape = m_shape();
        QWidget* host = m_ring->parentWidget();
        const QPointF origin = host == m_control ? QPointF() : QPointF(m_control->mapTo(host, QPoint()));
        const QRectF outer = shape.rect.translated(origin).adjusted(-ringMargin, -ringMargin, ringMargin, ringMargin);
        m_ring->radius = shape.radius;
        m_ring->setGeometry(outer.toAlignedRect());
        m_ring->raise();
        m_ring->update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_control)
            controlEvent(*event);
        else if (m_ring)
            containerEvent(*event);
        return false;
    }

private:
    void controlEvent(QEvent& event)
    {
        switch (event.type()) {
        case QEvent::FocusIn: {
            const Qt::FocusReason reason = static_cast<QFocusEvent&>(event).reason();
            // A window that comes back keeps the look its focus had; any other focus is new.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                m_keyboard = m_keyboardNext
                    || ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
                        && !FocusHandOver::watch().arrivingFromAHiddenWidget());
            m_keyboardNext = false;
            if (m_keyboard)
                showRing();
            return;
        }
        case QEvent::FocusOut: {
            const Qt::FocusReason reason = static_cast<QFocusEvent&>(event).reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                m_keyboard = false;
            hideRing();
            return;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            m_keyboard = false;
            hideRing();
            return;
        case QEvent::Hide:
        case QEvent::EnabledChange:
        case QEvent::ParentChange:
            hideRing();
            if (m_keyboard && m_control->hasFocus() && m_control->isVisible() && m_control->isEnabled())
                showRing();
            return;
        case QEvent::Move:
        case QEvent::Resize:
            place();
            return;
        default:
            return;
        }
    }

    void containerEvent(QEvent& event)
    {
        switch (event.type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::LayoutRequest:
        case QEvent::Show:
            place();
            return;
        default:
            return;
        }
    }

    // The nearest scroll-area viewport or window around the control; the control itself when it
    // is a window.
    [[nodiscard]] QWidget* host() const
    {
        QWidget* candidate = m_control->parentWidget();
        if (!candidate)
            return m_control;
        while (!candidate->isWindow() && !isViewport(*candidate) && candidate->parentWidget())
            candidate = candidate->parentWidget();
        return candidate;
    }

    void showRing()
    {
        hideRing();
        QWidget* ringHost = host();
        m_ring = new FocusRingOverlay(ringHost);
        for (QWidget* container = m_control->parentWidget(); container && container != ringHost;
             container = container->parentWidget()) {
            container->installEventFilter(this);
            m_containers.emplace_back(container);
        }
        place();
        m_ring->show();
    }

    void hideRing()
    {
        for (const QPointer<QWidget>& container : m_containers) {
            if (container)
                container->removeEventFilter(this);
        }
        m_containers.clear();
        delete m_ring;
    }

    QPointer<QWidget> m_control;
    std::function<FocusShape()> m_shape;
    QPointer<FocusRingOverlay> m_ring;
    std::vector<QPointer<QWidget>> m_containers;
    bool m_keyboard = false;
    bool m_keyboardNext = false;
};

FocusTracker* trackerOf(const QWidget& control)
{
    return control.findChild<FocusTracker*>(QStringLiteral("kitFocusTracker"), Qt::FindDirectChildrenOnly);
}

} // namespace

void KitFocus::ring(QWidget& control, std::function<FocusShape()> shape)
{
    delete trackerOf(control);
    new FocusTracker(control, std::move(shape));
}

bool KitFocus::showsRing(const QWidget& control)
{
    const FocusTracker* tracker = trackerOf(control);
    return tracker && tracker->showing();
}

void KitFocus::reshape(QWidget& control)
{
    if (FocusTracker* tracker = trackerOf(control))
        tracker->place();
}

void KitFocus::moveTo(QWidget& target)
{
    FocusTracker* tracker = trackerOf(target);
    if (tracker && !target.hasFocus())
        tracker->keyboardFocusNext();
    target.setFocus(Qt::OtherFocusReason);
}

void KitFocus::walk(QWidget& from, int step)
{
    QList<QWidget*> entries;
    for (QObject* child : from.parentWidget()->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && typeid(*widget) == typeid(from) && widget->isVisible() && widget->isEnabled())
            entries << widget;
    }
    const auto next = entries.indexOf(&from) + step;
    if (next >= 0 && next < entries.size())
        moveTo(*entries[next]);
}

} // namespace ostrel
