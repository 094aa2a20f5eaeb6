// Names the share side shares with the rest of the studio: its files in the data folder, its
// notifications, its work queue and the folder of web copies.
#pragma once

#include <string_view>

namespace ostrel::ShareConstants {

inline constexpr std::string_view sessionFileName = "share-session.json";
inline constexpr std::string_view queueFileName = "upload-queue.json";

// Posted when the saved share login changed (signed out because it expired); no user info.
inline constexpr std::string_view accountNotification = "ostrel.account";
// Posted by the shell's upload handlers and the pages when an upload changed or made a link.
inline constexpr std::string_view uploadNotification = "ostrel.upload";

inline constexpr std::string_view uploadQueueLabel = "com.ostrel.upload";
inline constexpr std::string_view webCopyFolderName = "ostrel-web-copy";

} // namespace ostrel::ShareConstants
