// A prompter script as opened: its anchor and the script the window starts from.
#pragma once

#include "Library/PrompterAnchor.hpp"
#include "Library/PrompterScript.hpp"

namespace ostrel {

struct PrompterOpen {
    PrompterAnchor anchor;
    PrompterScript script;
    bool operator==(const PrompterOpen&) const = default;
};

} // namespace ostrel
