// A prompter script as opened: its anchor and the script the window starts from.
#pragma once

#include "Library/PrompterScript.hpp"
#include "Studio/PrompterAnchor.hpp"

namespace ostrel {

struct PrompterOpen {
    PrompterAnchor anchor;
    PrompterScript script;
    bool operator==(const PrompterOpen&) const = default;
};

} // namespace ostrel
