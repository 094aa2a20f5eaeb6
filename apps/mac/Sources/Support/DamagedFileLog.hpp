// A damaged file the studio reads again and again (settings.json at every look at a setting, a
// take's timeline each time the take opens) is told to the log the first time it is read as it
// stands, so a person looking back after a failure finds it named, without a line at every read.
// Changed (mended, or damaged anew) it is told again. Any thread; never throws.
#pragma once

#include <filesystem>
#include <string_view>

namespace ostrel::DamagedFileLog {

// Writes "<sentence>." to the log unless `file`, as it stands now (its FileStamp), was told
// already; a sentence that ends in a full stop keeps the one it has.
void note(const std::filesystem::path& file, std::string_view sentence);

} // namespace ostrel::DamagedFileLog
