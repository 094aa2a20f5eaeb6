// A failure of the virtual-camera layer itself (its sockets, its shared memory), worded for a
// person: "Another Ostrel Camera is already running.".
#pragma once

#include "Support/UserError.hpp"

namespace ostrel {

class VirtualCameraError : public UserError {
public:
    using UserError::UserError;
};

} // namespace ostrel
