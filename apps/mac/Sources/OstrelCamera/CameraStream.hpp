// One stream of the virtual camera: the source that any application may read as a webcam, or
// the sink into which only the studio writes its program picture. It publishes its two formats
// (420v and BGRA at 1920 by 1080, 30 frames a second), answers and accepts stream properties,
// counts its users and, for the sink, admits one client at a time, and only one signed as the
// studio.
//
// Construction throws CameraFrameError "The camera stream format could not be created.";
// setStreamProperties throws CameraFrameError with the refusal. Called on the host's queue only.
#pragma once

#include "Platform/VirtualCamera/CameraHost.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace ostrel {

class CameraDevice;

struct CameraStreamFormat {
    VideoFormatDescription description;
    MediaTime maxFrameDuration;
    MediaTime minFrameDuration;
    bool operator==(const CameraStreamFormat&) const = default;
};

class CameraStream final : public CameraStreamSource {
public:
    // The code-signing identity of the only client the sink admits: the studio's bundle identifier.
    static constexpr std::string_view applicationSigningID = "com.ostrel.desktop";
    static constexpr std::string_view sinkName = "Ostrel Program Input";

    CameraStream(StreamDirection direction, CameraDevice& owner);

    [[nodiscard]] std::string_view localizedName() const;
    [[nodiscard]] std::string_view streamID() const;
    [[nodiscard]] const std::vector<CameraStreamFormat>& formats() const { return m_formats; }
    [[nodiscard]] std::int64_t activeFormatIndex() const { return m_activeFormatIndex; }
    [[nodiscard]] std::int64_t users() const { return m_users; }
    [[nodiscard]] const std::optional<CameraClient>& client() const { return m_client; }

    [[nodiscard]] StreamProperties streamProperties() const override;
    // An out-of-range index refuses "Choose a supported camera format." and changes nothing; a frame
    // duration other than 1/30 s refuses "Ostrel Camera runs at 30 frames per second." after an
    // index in the same request was stored.
    void setStreamProperties(const StreamPropertyRequest& request) override;
    // Every client may read the source. The sink admits a client signed as the studio, unless
    // another client is already admitted.
    [[nodiscard]] bool authorizedToStartStream(const CameraClient& client) override;
    void startStream() override;
    // The sink's last stop clears it (client, latest frame, outstanding request); extra stops are
    // harmless and clear it again.
    void stopStream() override;

    void forgetClient() { m_client.reset(); }

private:
    StreamDirection m_direction;
    CameraDevice& m_owner;
    std::vector<CameraStreamFormat> m_formats;
    std::int64_t m_activeFormatIndex = 0;
    std::int64_t m_users = 0;
    std::optional<CameraClient> m_client;
};

} // namespace ostrel
