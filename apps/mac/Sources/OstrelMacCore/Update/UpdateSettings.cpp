/*
 * Gathers the build's channel, the app this process runs from and the default folders into one
 * record. Trust and the size limits keep their declared defaults, such as 512 << 20 = 536,870,912
 * bytes for the archive.
 */
#include "Update/UpdateSettings.hpp"

#include "Capture/SourceBoard.hpp"
#include "Update/UpdateChannel.hpp"
#include "Update/UpdateInstaller.hpp"
#include "Update/UpdateRelaunch.hpp"

namespace ostrel {

UpdateSettings UpdateSettings::standard()
{
    UpdateSettings settings;
    settings.installedVersion = UpdateChannel::installedVersion();
    // Set before the feeds, which are chosen by it.
    settings.cutover = UpdateChannel::cutover;
    settings.feeds = UpdateChannel::feeds(settings.cutover);
    settings.platform = UpdateChannel::platformKey();
    settings.publicKey = UpdateChannel::updaterPublicKey();
    settings.destination = UpdateInstaller::applicationURL();
    settings.paths = LegacyPaths {SourceBoard::defaultHome()};
    settings.runtimeFolder = UpdateRelaunch::runtimeFolder();
    return settings;
}

} // namespace ostrel
