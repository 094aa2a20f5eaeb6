// The camera host on Linux. It serves the virtual camera from this process's main thread (the
// service's one serial queue): a poll loop over the two client sockets of CameraWire, the
// frame timers (timerfd) and a wake-up for posted work (eventfd).
//
// Admission: a client's signing identity is established from the kernel's peer credentials. A
// process of this same user whose executable (/proc/<pid>/exe) is the installed studio program
// gets `applicationSigningID`; every other client has none, so the sink refuses it.
//
// Where the v4l2loopback kernel module provides a video device whose card label is the camera's
// name, the source frames are also written to it and it counts as one permanent reader; without
// one the service still runs and relays to the readers of the source socket.
//
// Out of descriptors, the host closes each arriving client at once with a descriptor it keeps in
// reserve for that, so a full listener never keeps the loop busy; once even that one is gone it
// stops listening until a connection closes.
//
// addDevice throws VirtualCameraError when the sockets cannot be set up or another service
// already serves this runtime folder.
#pragma once

#include "Platform/VirtualCamera/CameraHost.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace ostrel {

struct LinuxCameraHostSettings {
    std::filesystem::path runtimeFolder;
    // The installed studio program; only its processes may write into the sink.
    std::filesystem::path applicationExecutable;
    std::string applicationSigningID;
    // The one picture size the sink takes (width, height). A frame of another size is refused by
    // its header, before a byte of its shared memory is read; none takes every size.
    std::optional<std::pair<std::int32_t, std::int32_t>> sinkPictureSize;
};

class LinuxCameraHost final : public CameraHost {
public:
    explicit LinuxCameraHost(LinuxCameraHostSettings settings);
    ~LinuxCameraHost() override;

    void post(std::function<void()> work) override;
    std::unique_ptr<CameraTimer> startTimer(std::chrono::nanoseconds interval, std::function<void()> tick) override;
    void addDevice(CameraProviderSource& provider, CameraStreamSource& source, CameraStreamSource& sink) override;
    void send(const MediaSample& sample, std::uint64_t hostTimeInNanoseconds) override;
    void consumeSampleBuffer(const CameraClient& client, std::function<void(SinkSample)> completion) override;
    void notifyScheduledOutputChanged(std::uint64_t sequenceNumber, std::uint64_t hostTimeInNanoseconds) override;

    // The loopback video device being fed, once addDevice found one.
    [[nodiscard]] std::optional<std::filesystem::path> loopbackDevice() const;
    [[nodiscard]] std::filesystem::path socketPath(StreamDirection direction) const;

    // Serves clients on the calling thread until the process ends.
    void run();

    struct State;

private:
    std::unique_ptr<State> m_state;
};

} // namespace ostrel
