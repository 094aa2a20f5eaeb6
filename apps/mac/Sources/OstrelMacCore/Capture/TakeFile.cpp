/*
 * Names a take by the label its path yields, or else by its file name.
 */
#include "Capture/TakeFile.hpp"

#include "Capture/TakeNames.hpp"

namespace ostrel {

std::string TakeFile::name() const
{
    if (auto label = TakeNames::label(url.string(), TimeZone::current()))
        return *label;
    return url.filename().string();
}

} // namespace ostrel
