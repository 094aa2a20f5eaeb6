// Signing in with a streaming platform to fetch its ingest. This build has no sign-in: the
// connector only tells whether a client identifier is configured and sends the user back to
// pasting the stream key. connect() and ingest() throw PlatformAuthError. Any thread.
#pragma once

#include "Live/StreamPlatform.hpp"
#include "Support/UserError.hpp"

#include <functional>
#include <optional>
#include <string>

namespace ostrel {

struct PlatformAccount {
    StreamPlatform platform = StreamPlatform::custom;
    std::string displayHandle;
    std::string tokenReference;
    bool operator==(const PlatformAccount&) const = default;
};

struct PlatformIngest {
    std::string url;
    std::string key;
};

class PlatformAuthError : public UserError {
public:
    explicit PlatformAuthError(StreamPlatform platform);
    StreamPlatform platform;
};

class PlatformAccountConnector {
public:
    virtual ~PlatformAccountConnector() = default;
    [[nodiscard]] virtual bool isConfigured(StreamPlatform platform) const = 0;
    virtual PlatformAccount connect(StreamPlatform platform) = 0;
    virtual PlatformIngest ingest(const PlatformAccount& account) = 0;
};

class UnconfiguredPlatformConnector final : public PlatformAccountConnector {
public:
    // Reads a build setting such as "OSTREL_TWITCH_CLIENT_ID"; by default the environment.
    using Setting = std::function<std::optional<std::string>(const std::string& key)>;
    explicit UnconfiguredPlatformConnector(Setting setting = {});

    bool isConfigured(StreamPlatform platform) const override;
    PlatformAccount connect(StreamPlatform platform) override;
    PlatformIngest ingest(const PlatformAccount& account) override;

private:
    Setting m_setting;
};

} // namespace ostrel
