// The prompter script of a project: its text and how the prompter window shows it. Stored as the
// object "prompter" of a project row in the studio catalog; this file holds the record, the
// standard script and the lenient reader of that object.
//
// Pure; nothing throws. Any thread.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace ostrel {

struct PrompterScript {
    std::string text;
    std::uint64_t speed = 140; // words per minute
    std::uint64_t fontSize = 48;
    bool mirror = false;
    bool paused = false;
    std::string align = "center";
    std::string font; // empty: the system font
    std::string color = "#ffffff";
    std::uint64_t margin = 24;

    // The script shown when a project has none.
    static const PrompterScript standard;

    bool operator==(const PrompterScript&) const = default;
};

namespace LibraryDesk {
// The script of a prompter object; none when the value is not an object. Values are not clamped
// or normalised: unreadable fields take the standard values, a stored 0 stays 0.
[[nodiscard]] std::optional<PrompterScript> prompter(const nlohmann::json* value);
} // namespace LibraryDesk

} // namespace ostrel
