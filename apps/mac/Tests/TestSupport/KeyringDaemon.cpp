#include "KeyringDaemon.hpp"

#include "Platform/Keychain/Keychain.hpp"
#include "Platform/Keychain/KeychainError.hpp"
#include "Support/ChildProcess.hpp"

#include "TestHome.hpp"
#include "Wait.hpp"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace ostrel::testing {

// The process that holds the Secret Service's name on the session bus; 0 when none does.
static pid_t secretServiceOwner()
{
    ProcessOptions options;
    options.program = "/usr/bin/dbus-send";
    options.arguments = {"--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus.GetConnectionUnixProcessID", "string:org.freedesktop.secrets"};
    const ProcessResult result = runProcess(std::move(options), std::chrono::seconds(30));
    // The reply's last line: "   uint32 1234".
    const auto at = result.output.find("uint32 ");
    if (result.exit.status != 0 || at == std::string::npos)
        return 0;
    return pid_t(std::strtol(result.output.c_str() + at + 7, nullptr, 10));
}

KeyringDaemon::KeyringDaemon()
{
    // A folder of its own rather than the test's home, which a suite's set-up runs before: a
    // daemon started with --replace takes over whichever daemon uses the same control folder,
    // whatever bus that one serves.
    std::string pattern = (std::filesystem::temp_directory_path() / "ostrel-keyring-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create the keyring's folder");
    m_folder = pattern;
    const auto data = m_folder / "data";
    writeText(data / "keyrings" / "login.keyring",
        "[keyring]\ndisplay-name=login\nctime=0\nmtime=0\nlock-on-idle=false\nlock-after=false\n");
    writeText(data / "keyrings" / "default", "login");
    ProcessOptions options;
    options.program = "/usr/bin/gnome-keyring-daemon";
    // --replace: a daemon the bus may have started on demand, without our keyring, gives way.
    options.arguments = {"--foreground", "--replace", "--components=secrets",
        "--control-directory=" + (m_folder / "control").string()};
    options.environment = {{"XDG_DATA_HOME", data.string()}};
    m_process = ChildProcess::launch(options);
    // Asked before this daemon holds the Secret Service's name, the bus would start a daemon of
    // its own or hand the question to one an earlier test left ending; the client then keeps a
    // session with that daemon, which is gone once this one takes over. So nothing asks until the
    // bus names this process as the owner, however long a busy machine takes to get there.
    (void)until([this] { return secretServiceOwner() == m_process->pid(); }, std::chrono::seconds(60));
}

KeyringDaemon::~KeyringDaemon()
{
    m_process->terminate();
    (void)m_process->waitFor(std::chrono::seconds(30));
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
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
