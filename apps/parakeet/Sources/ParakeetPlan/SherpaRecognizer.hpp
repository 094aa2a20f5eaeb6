// The recognizer of this machine: the Parakeet TDT 0.6B v3 transducer run by the sherpa-onnx C
// library (with its ONNX Runtime), loaded at run time from the first of the given library files
// that exists, else by its name through the system's library search. The media's sound is decoded
// with FFmpeg to 16 kHz mono. The library is never downloaded; without it every load fails.
//
// Throws RecognizerError. The library may log on the error output and may end the process on a
// damaged model, so the helper runs this class inside an IsolatedRecognizer. One thread.
#pragma once

#include "ParakeetPlan/Recognizer.hpp"

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace ostrel {

class SherpaRecognizer final : public Recognizer {
public:
    // The library's structures are laid out (in the source) for this one release, which the load
    // checks before it hands the library a configuration.
    static constexpr std::string_view libraryVersion = "1.13.8";
    static constexpr std::string_view libraryName = "libsherpa-onnx-c-api.so";

    explicit SherpaRecognizer(std::vector<std::filesystem::path> libraryCandidates);
    ~SherpaRecognizer() override;

    void loadModels(const std::filesystem::path& folder) override;
    [[nodiscard]] RecognizerResult transcribe(const std::filesystem::path& media) override;

    // Where the helper looks for the library: beside its executable, then the folder the build
    // installed it to.
    [[nodiscard]] static std::vector<std::filesystem::path> standardLibraryCandidates();

    // The opened library and the entry points the helper calls.
    struct Library;

private:
    std::vector<std::filesystem::path> m_candidates;
    std::unique_ptr<Library> m_library;
    const void* m_recognizer = nullptr;
};

} // namespace ostrel
