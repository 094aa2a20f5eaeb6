// The error of the take's side files and of the take editor. The side-file readers throw it with
// the one message "damaged"; the editor throws it with its own sentences.
#pragma once

#include "Support/UserError.hpp"

namespace ostrel {

class EditorError : public UserError {
public:
    using UserError::UserError;
    [[nodiscard]] static EditorError damaged() { return EditorError("damaged"); }
};

} // namespace ostrel
