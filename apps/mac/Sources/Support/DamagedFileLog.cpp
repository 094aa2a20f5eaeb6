#include "Support/DamagedFileLog.hpp"

#include "Support/FileStamp.hpp"
#include "Support/Log.hpp"
#include "Support/Text.hpp"

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace ostrel {

namespace {

struct Told {
    std::mutex mutex;
    std::map<std::filesystem::path, std::optional<FileStamp>> files;
};

// Never destroyed: readers on other threads may still read a damaged file while the process exits.
Told& told()
{
    static auto* shared = new Told;
    return *shared;
}

} // namespace

void DamagedFileLog::note(const std::filesystem::path& file, std::string_view sentence)
{
    const std::optional<FileStamp> stamp = FileStamp::of(file);
    {
        Told& shared = told();
        const std::lock_guard lock(shared.mutex);
        const auto found = shared.files.find(file);
        if (found != shared.files.end() && found->second == stamp)
            return;
        shared.files[file] = stamp;
    }
    Log::write(withoutClosingStops(sentence) + ".");
}

} // namespace ostrel
