/*
 * Stores, replaces and removes a secret through a keyring daemon on the session bus, then checks
 * the errors raised when the bus cannot be reached. A missing secret reads as nullopt, whereas an
 * unreachable service throws KeychainError.
 */
#include "Platform/Keychain/SecretServiceKeychain.hpp"

#include "Platform/Keychain/KeychainError.hpp"

#include "KeyringDaemon.hpp"
#include "TestHome.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace ostrel {
namespace {

using testing::KeyringDaemon;
using testing::TestHome;
using testing::waitUntilWritable;

TEST(SecretServiceKeychain, StoresReplacesAndRemovesAGenericPassword)
{
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "needs the session bus of scripts/test-services";
    const KeyringDaemon daemon;
    SecretServiceKeychain keychain;
    // The name of the test's home folder goes into the account, which keeps the entry apart from
    // others in the keyring.
    const std::string account = "ostrel-test-" + TestHome::path().filename().string();

    waitUntilWritable(keychain);
    EXPECT_EQ(keychain.read(account), std::nullopt);
    keychain.write(account, "first secret");
    EXPECT_EQ(keychain.read(account), "first secret");
    keychain.write(account, "second secret");
    EXPECT_EQ(keychain.read(account), "second secret");
    keychain.remove(account);
    EXPECT_EQ(keychain.read(account), std::nullopt);
    // Removing an account that is already gone must not throw; an exception here would fail the
    // test.
    keychain.remove(account);
}

TEST(SecretServiceKeychain, UnreachableServiceThrowsInTheKeychainsWords)
{
    // Each test runs in its own process, so libsecret has not connected yet.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (TestHome::path() / "no-bus").string()).c_str(), 1);
    SecretServiceKeychain keychain;
    // The match covers the opening words, which differ between reading and saving, and leaves the
    // rest of the message open.
    EXPECT_THAT([&] { (void)keychain.read("cloud"); },
        ::testing::Throws<KeychainError>(::testing::Property(&KeychainError::message,
            ::testing::StartsWith("The keychain could not read the secret: "))));
    EXPECT_THAT([&] { keychain.write("cloud", "x"); },
        ::testing::Throws<KeychainError>(::testing::Property(&KeychainError::message,
            ::testing::StartsWith("The keychain could not save the secret: "))));
}

} // namespace
} // namespace ostrel
