/*
 * Clears away the bubble's windows as the widget is shown and hidden. A show runs the task unless
 * the same decision was already acted on, and a hide, or else the destructor, ends the showing
 * through disappear; m_shown keeps that to once per showing. The preview and the sources must not
 * be null, while the two controllers are held weakly and may be destroyed first.
 */
#include "LiveBubbleHost.hpp"

#include "Capture/CaptureOverlay.hpp"
#include "Capture/DisplayPreview.hpp"
#include "Capture/SourceBoard.hpp"
#include "Composite/Compositor.hpp"
#include "Controllers/BubbleController.hpp"
#include "Controllers/CaptureController.hpp"
#include "Studio/LiveBubble.hpp"
#include "Support/UUID.hpp"

#include <QShowEvent>

#include <variant>

namespace ostrel {

LiveBubbleHost::LiveBubbleHost(std::shared_ptr<DisplayPreview> preview, std::shared_ptr<SourceBoard> sources,
    const CaptureController& captures, BubbleController& bubble, QWidget* parent)
    : QWidget(parent)
    , m_preview(std::move(preview))
    , m_sources(std::move(sources))
    , m_captures(&captures)
    , m_bubble(&bubble)
    , m_overlayOwner(std::string(CaptureOverlay::liveBubble) + "." + makeUUID())
{
    setObjectName("liveBubbleHost");
    setFixedSize(0, 0);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

LiveBubbleHost::~LiveBubbleHost()
{
    // A host destroyed while shown cleans up here, because this class's hideEvent can no longer be
    // reached once QWidget's own destructor runs.
    if (m_shown)
        disappear();
}

bool LiveBubbleHost::showsWindow() const
{
    const Compositor& compositor = m_preview->compositor();
    const bool recording = compositor.isRecording()
        || (m_captures && std::holds_alternative<CapturePhases::Recording>(m_captures->capture()));
    return LiveBubble::showsWindow(m_sources->liveBubble(), compositor.isCameraEnabled(), compositor.isBubbleHidden(),
        compositor.layout(), recording, compositor.isPublishing(), m_sources->hideBubbleWhileRecording());
}

void LiveBubbleHost::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_shown = true;
    // The task runs when the host is shown and again only when the decision changes.
    const bool decision = showsWindow();
    // An empty m_decided equals neither true nor false, so the first show after a hide runs the
    // task even if the answer is unchanged. With one constant answer, show, show, hide, show gives
    // two runs.
    if (m_decided == decision)
        return;
    m_decided = decision;
    run();
}

void LiveBubbleHost::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!m_shown)
        return;
    m_shown = false;
    m_decided.reset();
    disappear();
}

void LiveBubbleHost::run()
{
    ++m_runs;
    m_hold.toolbarOpen = false;
    m_panel.close();
    m_toolbar.close();
    if (m_bubble)
        m_bubble->noteBubbleCapture({}, m_overlayOwner);
}

void LiveBubbleHost::disappear()
{
    // Clears the same things as run but leaves the run count and m_hold as they are.
    m_panel.close();
    m_toolbar.close();
    if (m_bubble)
        m_bubble->noteBubbleCapture({}, m_overlayOwner);
}

} // namespace ostrel
