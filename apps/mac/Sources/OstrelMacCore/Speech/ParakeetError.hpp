// The error of the speech model's location and download: what() is the sentence the settings
// page shows. Thrown by ParakeetModel::accept and by the download steps.
#pragma once

#include "Support/UserError.hpp"

#include <string_view>

namespace ostrel {

class ParakeetError : public UserError {
public:
    using UserError::UserError;

    static constexpr std::string_view cancelledMessage = "Download cancelled";
    static constexpr std::string_view checksumMessage = "The download did not match its checksum";

    [[nodiscard]] static ParakeetError cancelled() { return ParakeetError(std::string(cancelledMessage)); }
    [[nodiscard]] static ParakeetError checksum() { return ParakeetError(std::string(checksumMessage)); }
};

} // namespace ostrel
