// The sound server of scripts/test-services, stopped as a crash stops it and started again with the
// command line the services start it with, for the tests that follow the studio through a sound
// server that goes away and comes back. The services' other tests need it afterwards: a
// SoundServer::Restore starts it again at the end of the test's scope whatever happened.
#pragma once

namespace ostrel::testing::SoundServer {

// Whether the server answers a client now.
[[nodiscard]] bool answers();
// Kills the server; true once it is gone.
[[nodiscard]] bool stop();
// Starts it again; true once it answers.
[[nodiscard]] bool start();

// Starts the server again when it goes out of scope, unless it answers.
class Restore {
public:
    Restore() = default;
    ~Restore();
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;
};

} // namespace ostrel::testing::SoundServer
