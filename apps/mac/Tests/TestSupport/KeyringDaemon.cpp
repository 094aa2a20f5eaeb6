#include "KeyringDaemon.hpp"

#include "Platform/Keychain/Keychain.hpp"
#include "Platform/Keychain/KeychainError.hpp"
#include "Support/ChildProcess.hpp"

#include "TestHome.hpp"
#include "Wait.hpp"

namespace ostrel::testing {

KeyringDaemon::KeyringDaemon()
{
    const auto data = TestHome::path() / "keyring-data";
    writeText(data / "keyrings" / "login.keyring",
        "[keyring]\ndisplay-name=login\nctime=0\nmtime=0\nlock-on-idle=false\nlock-after=false\n");
    writeText(data / "keyrings" / "default", "login");
    ProcessOptions options;
    options.program = "/usr/bin/gnome-keyring-daemon";
    // --replace: a daemon the bus may have started on demand, without our keyring, gives way.
    options.arguments = {"--foreground", "--replace", "--components=secrets",
        "--control-directory=" + (TestHome::path() / "keyring-control").string()};
    options.environment = {{"XDG_DATA_HOME", data.string()}};
    m_process = ChildProcess::launch(options);
    // It prints its control variable once it serves the bus; asking earlier would make the bus
    // start a daemon of its own.
    (void)until([this] { return m_process->standardOutput().find("GNOME_KEYRING_CONTROL") != std::string::npos; },
        std::chrono::seconds(10));
}

KeyringDaemon::~KeyringDaemon()
{
    m_process->terminate();
    (void)m_process->waitFor(std::chrono::seconds(5));
}

void waitUntilWritable(Keychain& keychain)
{
    const auto probe = [&keychain] {
        keychain.write("ostrel-test-probe", "probe");
        keychain.remove("ostrel-test-probe");
    };
    const bool writable = until(
        [&] {
            try {
                probe();
                return true;
            } catch (const KeychainError&) {
                return false;
            }
        },
        std::chrono::seconds(10));
    if (!writable)
        probe();
}

} // namespace ostrel::testing
