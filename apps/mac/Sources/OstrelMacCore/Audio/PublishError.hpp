// The error of going live, whose what() is the sentence shown: a stream address or key that is
// refused, a live feed that broke, or a microphone check before going live that heard nothing.
// It sits on the lowest floor that throws it (the microphone check is audio work), so the audio
// area need not reach up into Live/.
#pragma once

#include "Support/UserError.hpp"

namespace ostrel {

class PublishError : public UserError {
public:
    using UserError::UserError;
};

} // namespace ostrel
