/*
 * Pairs a script with a copy of the session's anchor, or yields none without one.
 */
#include "Studio/PrompterSession.hpp"

namespace ostrel {

std::optional<PrompterSave> PrompterSession::scriptToSave(const PrompterScript& script) const
{
    if (!anchor)
        return std::nullopt;
    return PrompterSave {*anchor, script};
}

} // namespace ostrel
