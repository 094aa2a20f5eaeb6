// A scripted recognizer for tests: gives the result it was handed, or fails the chosen step with
// the chosen description, and records what it was asked.
#pragma once

#include "ParakeetPlan/Recognizer.hpp"

#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class FakeRecognizer final : public Recognizer {
public:
    RecognizerResult result;
    std::optional<std::string> loadFailure;
    std::optional<std::string> transcribeFailure;

    // "load <folder>" and "transcribe <media>", in the order asked.
    std::vector<std::string> calls;

    void loadModels(const std::filesystem::path& folder) override;
    [[nodiscard]] RecognizerResult transcribe(const std::filesystem::path& media) override;
};

} // namespace ostrel
