/*
 * Ties the interface to its desktop backend, built at the first standard() call.
 */
#include "Platform/Workspace/Workspace.hpp"

#include "Platform/Workspace/DesktopWorkspace.hpp"

namespace ostrel {

Workspace::~Workspace() = default;

Workspace& Workspace::standard()
{
    static DesktopWorkspace workspace;
    return workspace;
}

} // namespace ostrel
