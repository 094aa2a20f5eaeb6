// A take movie found on disk. Identified and compared by its location alone.
#pragma once

#include <filesystem>
#include <string>

namespace ostrel {

struct TakeFile {
    std::filesystem::path url;

    [[nodiscard]] std::string id() const { return url.string(); }
    // The take's label in the machine's time zone, else the movie's file name.
    [[nodiscard]] std::string name() const;

    bool operator==(const TakeFile&) const = default;
};

} // namespace ostrel
