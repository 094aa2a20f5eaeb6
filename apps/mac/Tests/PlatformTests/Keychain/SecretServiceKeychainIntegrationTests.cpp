#include "Platform/Keychain/SecretServiceKeychain.hpp"

#include "Platform/Keychain/KeychainError.hpp"
#include "Support/ChildProcess.hpp"

#include "TestHome.hpp"
#include "Wait.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace ostrel {
namespace {

using testing::TestHome;

// A keyring daemon of this test's own, on the session bus the test services started. Its default
// collection is a plain-text keyring under the test's home, which the daemon opens unlocked, so no
// password prompt is needed.
class KeyringDaemon {
public:
    KeyringDaemon()
    {
        const auto data = TestHome::path() / "keyring-data";
        testing::writeText(data / "keyrings" / "login.keyring",
            "[keyring]\ndisplay-name=login\nctime=0\nmtime=0\nlock-on-idle=false\nlock-after=false\n");
        testing::writeText(data / "keyrings" / "default", "login");
        ProcessOptions options;
        options.program = "/usr/bin/gnome-keyring-daemon";
        // --replace: a daemon the bus may have started on demand, without our keyring, gives way.
        options.arguments = {"--foreground", "--replace", "--components=secrets",
            "--control-directory=" + (TestHome::path() / "keyring-control").string()};
        options.environment = {{"XDG_DATA_HOME", data.string()}};
        m_process = ChildProcess::launch(options);
        // It prints its control variable once it serves the bus; asking earlier would make the
        // bus start a daemon of its own.
        (void)testing::until(
            [this] { return m_process->standardOutput().find("GNOME_KEYRING_CONTROL") != std::string::npos; },
            std::chrono::seconds(10));
    }
    ~KeyringDaemon()
    {
        m_process->terminate();
        (void)m_process->waitFor(std::chrono::seconds(5));
    }

private:
    std::unique_ptr<ChildProcess> m_process;
};

// The daemon takes a moment to claim its bus name and to open its keyring file; until then calls
// fail. A saved probe item shows that the default collection is there.
void waitUntilWritable(Keychain& keychain)
{
    const auto probe = [&keychain] {
        keychain.write("ostrel-test-probe", "probe");
        keychain.remove("ostrel-test-probe");
    };
    const bool writable = testing::until(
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
        probe(); // throws the keychain's own reason
}

TEST(SecretServiceKeychain, StoresReplacesAndRemovesAGenericPassword)
{
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "needs the session bus of scripts/test-services";
    const KeyringDaemon daemon;
    SecretServiceKeychain keychain;
    const std::string account = "ostrel-test-" + TestHome::path().filename().string();

    waitUntilWritable(keychain);
    EXPECT_EQ(keychain.read(account), std::nullopt);
    keychain.write(account, "first secret");
    EXPECT_EQ(keychain.read(account), "first secret");
    keychain.write(account, "second secret");
    EXPECT_EQ(keychain.read(account), "second secret");
    keychain.remove(account);
    EXPECT_EQ(keychain.read(account), std::nullopt);
    keychain.remove(account);
}

TEST(SecretServiceKeychain, UnreachableServiceThrowsInTheKeychainsWords)
{
    // Each test runs in its own process, so libsecret has not connected yet.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (TestHome::path() / "no-bus").string()).c_str(), 1);
    SecretServiceKeychain keychain;
    EXPECT_THAT([&] { (void)keychain.read("cloud"); },
        ::testing::Throws<KeychainError>(::testing::Property(&KeychainError::message,
            ::testing::StartsWith("The keychain could not read the secret: "))));
    EXPECT_THAT([&] { keychain.write("cloud", "x"); },
        ::testing::Throws<KeychainError>(::testing::Property(&KeychainError::message,
            ::testing::StartsWith("The keychain could not save the secret: "))));
}

} // namespace
} // namespace ostrel
