// The one error record of the self-update: every refusal of a check, a verification or an install
// carries exactly one sentence, shown to the user unchanged as the install error or stored as the
// check's error.
#pragma once

#include "Support/UserError.hpp"

namespace ostrel {

class UpdateError : public UserError {
public:
    using UserError::UserError;
};

} // namespace ostrel
