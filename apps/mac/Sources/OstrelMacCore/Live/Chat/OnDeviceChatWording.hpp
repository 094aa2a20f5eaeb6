// The default wording step of the chat assistant: the system's on-device language model turns a
// stored answer into a short reply to one viewer's question. Where no model can be used (none is
// offered, it is not ready, or it does not handle the user's locale) the step gives none at once,
// and the assistant uses the stored answer verbatim. Blocks while the model works: call it off
// the main thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

class LanguageModel;

namespace OnDeviceChatWording {

inline constexpr std::string_view instructions
    = "Rewrite this answer to reply to this viewer's question. Keep every fact. Add no facts. Under 200 characters.";

// The question and the answer as they stand (neither trimmed nor escaped), each under its heading.
[[nodiscard]] std::string prompt(std::string_view question, std::string_view answer);

// The model's reply text, untrimmed; none when the model cannot be used. Throws the model's
// LanguageModelError, also when its answer is not a record with a text "text".
[[nodiscard]] std::optional<std::string> rewrite(const std::string& question, const std::string& answer, LanguageModel& model);
// The same with the system's default model.
[[nodiscard]] std::optional<std::string> rewrite(const std::string& question, const std::string& answer);

} // namespace OnDeviceChatWording
} // namespace ostrel
