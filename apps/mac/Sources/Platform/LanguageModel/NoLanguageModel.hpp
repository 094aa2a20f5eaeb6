// The Linux backend of LanguageModel: the desktop offers no system language model, so none is
// ever available and respond() refuses.
#pragma once

#include "Platform/LanguageModel/LanguageModel.hpp"

namespace ostrel {

class NoLanguageModel final : public LanguageModel {
public:
    [[nodiscard]] bool isAvailable() const override { return false; }
    [[nodiscard]] bool supportsLocale(std::string_view) const override { return false; }
    // Throws LanguageModelError "This system offers no on-device language model."
    [[nodiscard]] std::string respond(const LanguageModelRequest& request) override;
};

} // namespace ostrel
