#include "Takes/TakeFile.hpp"

#include "Takes/TakeNames.hpp"

namespace ostrel {

std::string TakeFile::name() const
{
    if (auto label = TakeNames::label(url.string(), TimeZone::current()))
        return *label;
    return url.filename().string();
}

} // namespace ostrel
