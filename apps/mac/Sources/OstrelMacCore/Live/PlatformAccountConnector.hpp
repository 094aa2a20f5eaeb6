// Signing in with a streaming platform to fetch its ingest. This build has no sign-in: the
// connector sends the user back to pasting the stream key. connect() and ingest() throw
// PlatformAuthError. Any thread.
#pragma once

#include "Live/StreamPlatform.hpp"
#include "Support/UserError.hpp"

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
    virtual PlatformAccount connect(StreamPlatform platform) = 0;
    virtual PlatformIngest ingest(const PlatformAccount& account) = 0;
};

class UnconfiguredPlatformConnector final : public PlatformAccountConnector {
public:
    PlatformAccount connect(StreamPlatform platform) override;
    PlatformIngest ingest(const PlatformAccount& account) override;
};

} // namespace ostrel
