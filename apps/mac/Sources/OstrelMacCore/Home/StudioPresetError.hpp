// The error of the studio presets and their catalog writes; what() is the sentence shown.
#pragma once

#include "Support/UserError.hpp"

namespace ostrel {

class StudioPresetError : public UserError {
public:
    using UserError::UserError;
};

} // namespace ostrel
