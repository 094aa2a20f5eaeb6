// A take movie found on disk. Identified and compared by its location alone.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ostrel {

struct TakeFile {
    std::filesystem::path url;

    [[nodiscard]] std::string id() const { return url.string(); }
    // The take's label in the machine's time zone, else the movie's file name.
    [[nodiscard]] std::string name() const;

    // An extension of "mp4", "mov" or "m4v" in any case; a name that is only an extension
    // (".mp4") is a hidden file without one.
    [[nodiscard]] static bool isMovieName(std::string_view name);
    // The editor writes a take's export beside it as "<stem>-export.mp4": a copy of the take, not
    // another take.
    [[nodiscard]] static bool isExportName(std::string_view name);

    bool operator==(const TakeFile&) const = default;
};

} // namespace ostrel
