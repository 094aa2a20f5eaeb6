// A language model for tests: availability and supported locales as set, answers given in order
// (the last one repeats), failures on request, and every request recorded.
#pragma once

#include "Platform/LanguageModel/LanguageModel.hpp"

#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace ostrel {

class FakeLanguageModel final : public LanguageModel {
public:
    [[nodiscard]] bool isAvailable() const override;
    [[nodiscard]] bool supportsLocale(std::string_view locale) const override;
    // The next scripted answer; throws LanguageModelError with the scripted failure, or when
    // nothing is scripted.
    [[nodiscard]] std::string respond(const LanguageModelRequest& request) override;

    void setAvailable(bool available);
    // An empty set supports every locale.
    void setLocales(std::set<std::string> locales);
    void answer(std::string json);
    void fail(std::string message);
    [[nodiscard]] std::vector<LanguageModelRequest> requests() const;

private:
    struct Scripted {
        std::string text;
        bool fails = false;
    };
    mutable std::mutex m_mutex;
    bool m_available = true;
    std::set<std::string> m_locales;
    std::vector<Scripted> m_script;
    std::vector<LanguageModelRequest> m_requests;
};

} // namespace ostrel
