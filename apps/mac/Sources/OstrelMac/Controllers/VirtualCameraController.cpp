// Every move makes a new feed on a new output; a feed is never reused.
#include "Controllers/VirtualCameraController.hpp"

#include "Capture/DisplayPreview.hpp"
#include "Composite/Compositor.hpp"
#include "Studio/OutputFrame.hpp"
#include "VirtualCamera/CameraSinkOutput.hpp"
#include "VirtualCamera/VirtualCameraFeed.hpp"
#include "VirtualCamera/VirtualCameraSettings.hpp"

#include <QCoreApplication>
#include <QPointer>

#include <utility>

namespace ostrel {

namespace {
constexpr OutputFrame deliverySize {1920, 1080};
}

VirtualCameraController::VirtualCameraController(Windows windows, VirtualCameraSettings* settings,
    std::function<std::shared_ptr<VirtualCameraOutput>()> makeOutput, QObject* parent)
    : StudioConcern(parent)
    , m_windows(std::move(windows))
    , m_settings(settings)
    , m_makeOutput(std::move(makeOutput))
{
}

void VirtualCameraController::observe()
{
    if (!m_settings)
        return;
    QPointer<VirtualCameraController> self(this);
    m_settings->setOnChange([self] {
        if (!self)
            return;
        self->update();
        // The settings page's camera section redraws from the controller's changes.
        self->bump();
    });
    if (!m_observesTermination) {
        m_observesTermination = true;
        if (QCoreApplication* application = QCoreApplication::instance())
            connect(application, &QCoreApplication::aboutToQuit, this, &VirtualCameraController::stop);
        m_settings->refresh();
    }
    update();
}

void VirtualCameraController::update()
{
    const std::optional<std::string> target
        = m_settings && m_settings->deliversFrames() ? m_windows.focused() : std::optional<std::string> {};
    if (target == m_window)
        return;
    stop();
    const std::shared_ptr<DisplayPreview> preview = target ? m_windows.preview(*target) : nullptr;
    if (!preview)
        return;
    std::shared_ptr<VirtualCameraOutput> output = m_makeOutput ? m_makeOutput() : std::make_shared<CameraSinkOutput>();
    m_feed = std::make_shared<VirtualCameraFeed>(std::move(output), deliverySize);
    m_window = target;
    preview->engageCaptureDelivery();
    preview->compositor().startVirtualCamera(m_feed);
    bump();
}

void VirtualCameraController::stop()
{
    if (!m_window)
        return;
    const std::string delivering = *std::exchange(m_window, std::nullopt);
    if (const std::shared_ptr<DisplayPreview> preview = m_windows.preview(delivering)) {
        // Detached first, so that the release finds no virtual camera left on the compositor.
        preview->compositor().stopVirtualCamera();
        preview->releaseCaptureDelivery();
    } else if (m_feed) {
        m_feed->stop();
    }
    m_feed.reset();
    bump();
}

} // namespace ostrel
