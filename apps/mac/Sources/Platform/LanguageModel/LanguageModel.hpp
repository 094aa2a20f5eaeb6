// The system's on-device language model, as the chat assistant's rewording needs it: whether a
// model is offered and ready, whether it handles the user's locale, and one response in a session
// of its own (instructions, prompt, and the record the response must fill, described by a JSON
// schema that may be put into the prompt).
//
// Linux offers no system language model: the backend (NoLanguageModel) reports that none is
// available, so callers fall back at once. Tests use FakeLanguageModel. respond() blocks while the
// model works; call it off the main thread. Any thread.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace ostrel {

// The model refused or failed to answer, or its answer did not fit the record.
class LanguageModelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct LanguageModelRequest {
    std::string instructions;
    std::string prompt;
    std::string schema;             // JSON schema of the record to generate
    bool includeSchemaInPrompt = true;
};

class LanguageModel {
public:
    virtual ~LanguageModel();

    // True only when a model is offered and ready now.
    [[nodiscard]] virtual bool isAvailable() const = 0;
    // Whether the model handles that locale (an ICU id such as "en_US").
    [[nodiscard]] virtual bool supportsLocale(std::string_view locale) const = 0;
    // The generated record as JSON object text, from a session opened for this call alone.
    // Throws LanguageModelError.
    [[nodiscard]] virtual std::string respond(const LanguageModelRequest& request) = 0;

    // The system's default model.
    static LanguageModel& standard();
};

} // namespace ostrel
