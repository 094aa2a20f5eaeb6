// The on-device speech recognizer the helper drives: it loads a local model folder, then turns one
// media file into text with token timings. Nothing here reaches the network.
//
// Operations throw RecognizerError, whose what() is the description that follows
// "Parakeet failed: ". One recognizer serves one run on one thread.
#pragma once

#include "Support/UserError.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class RecognizerError : public UserError {
public:
    using UserError::UserError;
};

struct RecognizerToken {
    std::string text;
    double start = 0; // seconds from the start of the media
    double end = 0;
    bool operator==(const RecognizerToken&) const = default;
};

struct RecognizerResult {
    std::string text;
    double duration = 0; // seconds of audio heard
    std::optional<std::vector<RecognizerToken>> tokenTimings;
    bool operator==(const RecognizerResult&) const = default;
};

class Recognizer {
public:
    virtual ~Recognizer();

    // Loads the Parakeet TDT 0.6B v3 model of `folder` (a folder the model plan found complete).
    virtual void loadModels(const std::filesystem::path& folder) = 0;

    // Transcribes the whole sound of `media` with the loaded model and a fresh decoder state; the
    // language is the recognizer's own guess. A missing or unreadable file fails here.
    [[nodiscard]] virtual RecognizerResult transcribe(const std::filesystem::path& media) = 0;

    // The recognizer of this machine: the transducer library run in a process of its own.
    [[nodiscard]] static std::unique_ptr<Recognizer> standard();
};

} // namespace ostrel
