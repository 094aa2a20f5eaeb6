// The studio's side of the OstrelCamera service: a CameraStreamClient on the service's sink
// socket ($XDG_RUNTIME_DIR/ostrel-camera/input.sock) that the virtual camera feed writes its
// program frames into. It has space while it is connected and fewer than 6 frames wait for the
// service's acknowledgement, so a service that stops reading makes the feed drop frames rather
// than queue them.
//
// start() throws CameraFrameError: "Ostrel Camera is not running. Turn it on in Settings, then try
// again." when no service answers, and the service's refusal word for word. One thread at a time
// (the feed's worker).
#pragma once

#include "VirtualCamera/VirtualCameraOutput.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace ostrel {

class CameraStreamClient;

class CameraSinkOutput final : public VirtualCameraOutput {
public:
    static constexpr std::string_view notRunning = "Ostrel Camera is not running. Turn it on in Settings, then try again.";
    static constexpr std::int64_t unacknowledgedLimit = 6;

    // The runtime folder is $XDG_RUNTIME_DIR unless given.
    explicit CameraSinkOutput(std::filesystem::path runtimeFolder = {});
    ~CameraSinkOutput() override;

    void start() override;
    void stop() override;
    bool hasSpace() override;
    bool isConnected() override;
    bool enqueue(const MediaSample& sample) override;

private:
    // Takes the acknowledgements that arrived; a closed connection drops the client.
    void drainAcknowledgements();

    std::filesystem::path m_runtimeFolder;
    std::unique_ptr<CameraStreamClient> m_client;
    std::uint64_t m_sequence = 0;
    std::int64_t m_unacknowledged = 0;
};

} // namespace ostrel
