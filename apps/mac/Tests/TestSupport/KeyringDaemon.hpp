// A keyring daemon of the test's own, on the session bus the test services started. Its default
// collection is a plain-text keyring in a temporary folder of its own, which the daemon opens
// unlocked, so storing a secret needs no password prompt. The destructor stops it and removes the
// folder.
#pragma once

#include <filesystem>
#include <memory>

namespace ostrel {
class ChildProcess;
class Keychain;
} // namespace ostrel

namespace ostrel::testing {

class KeyringDaemon {
public:
    KeyringDaemon();
    ~KeyringDaemon();
    KeyringDaemon(const KeyringDaemon&) = delete;
    KeyringDaemon& operator=(const KeyringDaemon&) = delete;

private:
    std::filesystem::path m_folder;
    std::unique_ptr<ChildProcess> m_process;
};

// The daemon takes a moment to claim its bus name and to open its keyring file; until then calls
// fail. Waits until a probe item saves and goes; after the deadline, throws the keychain's own
// reason.
void waitUntilWritable(Keychain& keychain);

} // namespace ostrel::testing
