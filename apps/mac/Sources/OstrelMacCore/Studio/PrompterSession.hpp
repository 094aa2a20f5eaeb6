// The prompter window's link to the catalog and project its script was opened from. A new session
// has none, and then nothing is saved. Main thread.
#pragma once

#include "Library/PrompterAnchor.hpp"
#include "Studio/PrompterSave.hpp"

#include <optional>

namespace ostrel {

struct PrompterSession {
    std::optional<PrompterAnchor> anchor;

    [[nodiscard]] bool loaded() const { return anchor.has_value(); }
    void noteLoaded(const PrompterAnchor& opened) { anchor = opened; }
    // The script bound to where it came from; none before a script was opened.
    [[nodiscard]] std::optional<PrompterSave> scriptToSave(const PrompterScript& script) const;

    bool operator==(const PrompterSession&) const = default;
};

} // namespace ostrel
