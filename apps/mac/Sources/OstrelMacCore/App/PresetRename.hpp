// The looks page's inline rename of a studio preset: open or not, the typed name and the preset
// it aims at, so that a rename begun on one preset is never applied to another after the active
// preset changed. Plain value; main thread; nothing throws.
#pragma once

#include <optional>
#include <string>

namespace ostrel {

struct PresetRename {
    bool open = false;
    std::string draft;
    std::string targetID;

    // An empty id leaves the field closed but keeps the name as the draft.
    void begin(const std::string& id, const std::string& name);
    // Closes and clears a rename aimed at another preset; otherwise nothing.
    void noteActive(const std::string& id);
    // The preset to rename: only while open, aimed at the active preset, with a non-empty id.
    [[nodiscard]] std::optional<std::string> commitID(const std::string& activeID) const;

    bool operator==(const PresetRename&) const = default;
};

} // namespace ostrel
