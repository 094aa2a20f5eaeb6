// The error of every library operation: one user-facing sentence. Catalog rules word it in lower
// case without a final stop ("a folder needs a name"); file-system failures are not wrapped in it
// and reach the caller as std::filesystem::filesystem_error.
#pragma once

#include "Support/UserError.hpp"

namespace ostrel {

class LibraryError : public UserError {
public:
    using UserError::UserError;
};

} // namespace ostrel
