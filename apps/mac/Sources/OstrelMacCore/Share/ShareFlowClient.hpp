// The share client of the review's "Share link", bound to the share desk: the data home the
// session and the upload queue live in, the transport the requests travel on and the upload
// service's wake-up. A desktop token goes only to an https base, or to plain http on this
// machine's loopback host (ShareDesk::signInReady); everything else is refused before a request.
// The operations block for their requests, as ReviewShare::run expects; any thread.
#pragma once

#include "Share/ShareFlow.hpp"
#include "Home/LegacyPaths.hpp"

#include <functional>
#include <memory>

namespace ostrel {

class FileManager;
class ShareTransport;

namespace ReviewShareClient {

// `resume` none: UploadService::shared(). The transport and file manager must outlive the client.
[[nodiscard]] ReviewShare::ShareClient bound(const LegacyPaths& paths, std::shared_ptr<ShareTransport> transport,
    FileManager& fileManager, std::function<void(const LegacyPaths&)> resume = {});

} // namespace ReviewShareClient
} // namespace ostrel
