// The prompter script store: the normal forms of alignment, font and colour, the prompter row,
// and the operations that open a project's script, set it field by field, save it whole and flip
// its pause state. Scripts live in the project rows of the studio catalog under "prompter".
//
// Throws LibraryError ("the prompter speed must be at least 1 word per minute", the alignment,
// font and colour sentences, "that project is not in the list") and the transaction's own
// failures; openPrompter never fails. Caller's thread.
#pragma once

#include "Library/PrompterAnchor.hpp"
#include "Library/PrompterOpen.hpp"
#include "Library/PrompterScript.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

class FileManager;
struct LegacyPaths;
struct LibraryView;

namespace LibraryRules {

// "left", "center" (also from "centre" and "middle") or "right", trimmed and case-blind.
[[nodiscard]] std::string prompterAlign(std::string_view align);
// "" for the system font ("" or "system"), "sans", "serif", "mono", or a name of at most 64 bytes
// of ASCII letters, digits, spaces, commas and hyphens kept as typed.
[[nodiscard]] std::string prompterFont(std::string_view font);
// "#" and six lower-case hex digits, from six or three digits with or without "#".
[[nodiscard]] std::string prompterColor(std::string_view color);

// The ten-key row: the script's nine fields plus "excluded_from_capture": true.
[[nodiscard]] nlohmann::json prompterJSON(const PrompterScript& script);

// Flips the current project's pause state (a project without a script starts paused); returns
// the new state.
bool togglePrompter(nlohmann::json& catalog);

} // namespace LibraryRules

namespace LibraryDesk {

[[nodiscard]] PrompterOpen openPrompter(const LegacyPaths& paths, const FileManager& fileManager);

// An absent optional keeps the stored value; given sizes are limited (font 12...160, margin at
// most 240) and a stored font size below 12 is raised to 12.
LibraryView setPrompter(const LegacyPaths& paths, std::string_view projectID, std::string_view text, std::uint64_t speed,
    const std::optional<std::string>& align, const std::optional<std::string>& font,
    const std::optional<std::string>& color, std::optional<std::uint64_t> fontSize, std::optional<std::uint64_t> margin,
    std::optional<bool> mirror, std::optional<bool> paused, FileManager& fileManager);

// Normalises and stores the whole script in the anchor's catalog and project, under the catalog
// lock of that folder; returns the script as stored.
PrompterScript savePrompter(const PrompterScript& script, const PrompterAnchor& anchor, FileManager& fileManager);

LibraryView togglePrompter(const LegacyPaths& paths, FileManager& fileManager);

} // namespace LibraryDesk
} // namespace ostrel
