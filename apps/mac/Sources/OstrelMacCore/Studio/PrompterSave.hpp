// What the prompter window hands over to be saved: the script and the anchor it belongs to.
#pragma once

#include "Library/PrompterAnchor.hpp"
#include "Library/PrompterScript.hpp"

namespace ostrel {

struct PrompterSave {
    PrompterAnchor anchor;
    PrompterScript script;
    bool operator==(const PrompterSave&) const = default;
};

} // namespace ostrel
