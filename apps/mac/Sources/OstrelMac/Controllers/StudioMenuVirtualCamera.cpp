// Which window's program picture the virtual camera shows: at most one window delivers, always the
// focused one, and only while the virtual camera switch says frames are wanted. Every move makes a
// new feed on a new output; a feed is never reused.
#include "Controllers/StudioMenu.hpp"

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

void StudioMenu::observeVirtualCamera()
{
    VirtualCameraSettings* settings = m_services.virtualCamera;
    if (!settings)
        return;
    QPointer<StudioMenu> self(this);
    settings->setOnChange([self] {
        if (!self)
            return;
        self->updateVirtualCameraDelivery();
        // The settings page's camera section redraws from the controller's changes.
        self->bump();
    });
    if (!m_observesTermination) {
        m_observesTermination = true;
        if (QCoreApplication* application = QCoreApplication::instance())
            connect(application, &QCoreApplication::aboutToQuit, this, &StudioMenu::stopVirtualCameraDelivery);
        settings->refresh();
    }
    updateVirtualCameraDelivery();
}

void StudioMenu::updateVirtualCameraDelivery()
{
    const VirtualCameraSettings* settings = m_services.virtualCamera;
    const std::optional<std::string> target
        = settings && settings->deliversFrames() ? m_focus.focused : std::optional<std::string> {};
    if (target == m_virtualCameraWindow)
        return;
    stopVirtualCameraDelivery();
    const auto studio = target ? window(*target) : std::nullopt;
    if (!studio)
        return;
    std::shared_ptr<VirtualCameraOutput> output
        = m_services.makeVirtualCameraOutput ? m_services.makeVirtualCameraOutput() : std::make_shared<CameraSinkOutput>();
    m_virtualCameraFeed = std::make_shared<VirtualCameraFeed>(std::move(output), deliverySize);
    m_virtualCameraWindow = target;
    studio->preview->engageCaptureDelivery();
    studio->preview->compositor().startVirtualCamera(m_virtualCameraFeed);
    bump();
}

void StudioMenu::stopVirtualCameraDelivery()
{
    if (!m_virtualCameraWindow)
        return;
    const std::string delivering = *std::exchange(m_virtualCameraWindow, std::nullopt);
    if (const auto studio = window(delivering)) {
        // Detached first, so that the release finds no virtual camera left on the compositor.
        studio->preview->compositor().stopVirtualCamera();
        studio->preview->releaseCaptureDelivery();
    } else if (m_virtualCameraFeed) {
        m_virtualCameraFeed->stop();
    }
    m_virtualCameraFeed.reset();
    bump();
}

} // namespace ostrel
