// The failure of the camera kit, the OstrelCamera service and the studio's virtual-camera output:
// one sentence for a person ("The camera picture queue is full."), and nothing else.
#pragma once

#include "Support/UserError.hpp"

#include <optional>
#include <string>

namespace ostrel {

class CameraFrameError : public UserError {
public:
    using UserError::UserError;
    [[nodiscard]] std::optional<std::string> errorDescription() const { return std::string(what()); }
};

} // namespace ostrel
