/*
 * Keeps the stored switch and the installer's state in step. setEnabled() stores the choice and
 * may request an activation; whatever the installer then reports comes back through
 * installerChanged(), which replaces a stale service, turns a refused switch off, or just tells
 * the owner.
 */
#include "VirtualCamera/VirtualCameraSettings.hpp"

#include "Platform/UserDefaults/UserDefaults.hpp"

#include <nlohmann/json.hpp>

namespace ostrel {

VirtualCameraSettings::VirtualCameraSettings(UserDefaults& defaults, std::shared_ptr<VirtualCameraInstaller> installer)
    : m_installer(std::move(installer)), m_defaults(defaults), m_self(std::make_shared<VirtualCameraSettings*>(this))
{
    const auto stored = m_defaults.value(enabledKey);
    // A missing or non-boolean stored value counts as off.
    m_enabled = stored && stored->is_boolean() && stored->get<bool>();
    // The installer is shared and may outlive this object; once m_self is gone the lock fails and
    // the callback does nothing.
    std::weak_ptr<VirtualCameraSettings*> weak = m_self;
    m_installer->setOnChange([weak] {
        if (const auto self = weak.lock())
            (*self)->installerChanged();
    });
}

void VirtualCameraSettings::changed()
{
    if (m_onChange)
        m_onChange();
}

static bool isRefusal(VirtualCameraInstallState::Kind kind)
{
    using Kind = VirtualCameraInstallState::Kind;
    return kind == Kind::notBundled || kind == Kind::needsAppInApplications || kind == Kind::failed;
}

void VirtualCameraSettings::installerChanged()
{
    const bool stale = m_enabled && m_installer->state().serviceRuns() && m_installer->needsUpdate();
    if (stale) {
        // The installer's own change calls this rule again, and that call tells the owner.
        if (!m_installer->activationOutstanding())
            m_installer->request(VirtualCameraRequest::activate);
        return;
    }
    // The refusal is stored too, so the next launch starts with the switch off.
    if (m_enabled && isRefusal(m_installer->state().kind())) {
        m_enabled = false;
        m_defaults.setValue(enabledKey, false);
    }
    changed();
}

void VirtualCameraSettings::setEnabled(bool on)
{
    m_enabled = on;
    m_defaults.setValue(enabledKey, on);
    // The owner hears of the switch before the request, whose outcome may turn it off again.
    changed();
    if (!on)
        return;
    const VirtualCameraInstaller& installer = *m_installer;
    if (installer.state().serviceRuns() && !installer.needsUpdate())
        return;
    if (installer.state().busy() || installer.activationOutstanding())
        return;
    m_installer->request(VirtualCameraRequest::activate);
}

bool VirtualCameraSettings::deliversFrames() const
{
    return m_enabled && m_installer->state().serviceRuns() && !m_installer->needsUpdate();
}

void VirtualCameraSettings::refresh()
{
    m_installer->refresh();
}

void VirtualCameraSettings::retry()
{
    m_installer->install();
}

void VirtualCameraSettings::remove()
{
    // Off first: with the switch still on, a change reported during removal could make
    // installerChanged() activate a stale service again.
    setEnabled(false);
    m_installer->remove();
}

} // namespace ostrel
