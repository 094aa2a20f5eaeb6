// Which build this is and where it looks for updates, fixed when the studio is built: the version,
// the cutover flag, the bundle identifiers of the two channels, the ordered feed lists and the
// updater's public key. Nothing here is read from a file or a setting; the build configuration
// supplies the feeds and the key (none is built into the sources), and a build without them checks
// no feed and installs nothing. Any thread may call these; they never throw.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ostrel::UpdateChannel {

// OSTREL_VERSION of the build, "0.2.32" unless the build says otherwise; also what
// `OstrelMac --version` prints.
[[nodiscard]] std::string installedVersion();

inline constexpr bool cutover = true;
inline constexpr std::string_view nativeBundleIdentifier = "com.ostrel.mac";
inline constexpr std::string_view desktopBundleIdentifier = "com.ostrel.desktop";

// "com.ostrel.desktop" when cutover is on, "com.ostrel.mac" when it is off.
[[nodiscard]] std::string bundleIdentifier(bool cutover);
[[nodiscard]] std::string bundleIdentifier();

// The https:// addresses of each channel, in the order they are tried (OSTREL_UPDATE_NATIVE_FEEDS
// and OSTREL_UPDATE_PUBLIC_FEEDS of the build); empty when the build names none.
[[nodiscard]] std::vector<std::string> nativeFeeds();
[[nodiscard]] std::vector<std::string> publicFeeds();
// publicFeeds when cutover is on, nativeFeeds when it is off.
[[nodiscard]] std::vector<std::string> feeds(bool cutover);
[[nodiscard]] std::vector<std::string> feeds();

// OSTREL_UPDATER_PUBLIC_KEY of the build: the base64 encoding of the minisign public key's two
// lines. Empty when the build names none, and then every update signature is rejected.
[[nodiscard]] std::string updaterPublicKey();

// The feed's platform entry this build reads: "linux-x86_64" or "linux-aarch64".
[[nodiscard]] std::string platformKey();

} // namespace ostrel::UpdateChannel
