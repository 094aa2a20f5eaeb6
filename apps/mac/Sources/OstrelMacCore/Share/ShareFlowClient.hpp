// The share client of a share flow, bound to the share desk: the data home the session and the
// upload queue live in, the transport the requests travel on and the upload service's wake-up. A
// desktop token goes only to an https base, or to plain http on this machine's loopback host
// (ShareDesk::signInReady); everything else is refused before a request. The operations block
// for their requests, as ShareFlow::run expects; any thread.
#pragma once

#include "Home/LegacyPaths.hpp"
#include "Share/ShareFlow.hpp"

#include <functional>

namespace ostrel {

class FileManager;
class ShareTransport;

namespace ShareFlowClient {

// `resume` none: UploadService::shared(). The transport and file manager must outlive the client.
[[nodiscard]] ShareFlow::ShareClient bound(const LegacyPaths& paths, ShareTransport& transport, FileManager& fileManager,
    std::function<void(const LegacyPaths&)> resume = {});

} // namespace ShareFlowClient
} // namespace ostrel
