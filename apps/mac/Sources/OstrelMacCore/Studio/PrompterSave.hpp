// What the prompter window hands over to be saved: the script and the anchor it belongs to.
#pragma once

#include "Library/PrompterScript.hpp"
#include "Studio/PrompterAnchor.hpp"

namespace ostrel {

struct PrompterSave {
    PrompterAnchor anchor;
    PrompterScript script;
    bool operator==(const PrompterSave&) const = default;
};

} // namespace ostrel
