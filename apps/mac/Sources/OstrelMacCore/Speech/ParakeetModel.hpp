// Where the speech model lives: whether a folder is a usable Parakeet TDT 0.6B v3 model (the ONNX
// form the speech helper loads), where the studio looks for one and in which order, and the
// folder it remembers in the data folder's "parakeet-model.json". The required files and the two
// folder names are the speech helper's own (ParakeetModelLocator).
//
// Every operation reads the disk anew and keeps nothing in memory. Nothing throws except
// accept(), which throws ParakeetError. Any thread; locate() and status() walk folders, so their
// callers run them off the main thread.
#pragma once

#include "ParakeetPlan/ParakeetModelLocator.hpp"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class FileManager;

namespace ParakeetModel {

// The reason every transcription and the settings page give when no model is found.
inline constexpr std::string_view missingMessage = "Transcription model not detected";

// The folder name under which the on-device recognizer keeps its own model cache, and the
// lower-case leading word of that name that lets a broad cache folder be entered.
inline constexpr std::string_view recognizerCacheName = "sherpa-onnx";
inline constexpr std::string_view recognizerKeyword = "sherpa";

inline constexpr const auto& requiredFiles = ParakeetModelLocator::requiredRelativePaths;

struct Status {
    bool ready = false;
    std::string path;    // the model folder; empty when not ready
    std::string message; // empty when ready

    [[nodiscard]] static Status missing() { return {false, {}, std::string(missingMessage)}; }

    bool operator==(const Status&) const = default;
};

using Environment = std::map<std::string, std::string>;

// The install folder: ".ostrel/models/parakeet-tdt-0.6b-v3" under `home` (the folder holding the
// data folder).
[[nodiscard]] std::filesystem::path modelsFolder(const std::filesystem::path& home);
// ".ostrel/parakeet-model.json" under `home`.
[[nodiscard]] std::filesystem::path rememberedFile(const std::filesystem::path& home);

// The model folder at `folder` or in its "parakeet-tdt-0.6b-v3" or "parakeet-tdt-0.6b-v3-onnx"
// subfolder, the first whose required files all exist (following links), are not folders and are
// not empty; the path is returned as composed. Contents are never read.
[[nodiscard]] std::optional<std::filesystem::path> validated(const std::filesystem::path& folder,
    const FileManager& fileManager);

// The remembered folder when "parakeet-model.json" is an object whose "path" string still names
// a model; none otherwise (the file is then left as it is).
[[nodiscard]] std::optional<std::filesystem::path> savedFolder(const std::filesystem::path& home,
    const FileManager& fileManager);
// Writes {"path": folder} compact and atomically, creating the data folder; failures are ignored.
void remember(const std::filesystem::path& folder, const std::filesystem::path& home, FileManager& fileManager);

// The application's own model folders: "Parakeet" beside the executable, then
// "../Resources/Parakeet" from there (as composed); none without an executable.
[[nodiscard]] std::vector<std::filesystem::path> bundleCandidates(const std::optional<std::filesystem::path>& executable);

// The sixteen search roots in order (the install folder, the hub caches the environment names,
// the user's caches); a variable that is absent, or blank once its suffix is added and the text
// trimmed, adds nothing. Roots need not exist and are not de-duplicated.
[[nodiscard]] std::vector<std::filesystem::path> searchRoots(const std::filesystem::path& home, const Environment& environment);

// A model folder at or below `root`, down to `depth` levels, children in ascending name order;
// hidden names and "blobs" are skipped, and with `filterChildren` the first level is entered only
// when its lower-case name holds "parakeet", the recognizer keyword, "huggingface" or "mlx".
[[nodiscard]] std::optional<std::filesystem::path> search(const std::filesystem::path& root, int depth,
    bool filterChildren, const FileManager& fileManager);

// The model to use: the remembered folder, else the first bundle candidate or search result that
// validates, which is then remembered.
[[nodiscard]] std::optional<std::filesystem::path> locate(const std::filesystem::path& home,
    const std::vector<std::filesystem::path>& bundle, const Environment& environment, FileManager& fileManager);

// locate() as a Status: ready with the folder's path, else Status::missing().
[[nodiscard]] Status status(const std::filesystem::path& home, const std::vector<std::filesystem::path>& bundle,
    const Environment& environment, FileManager& fileManager);
[[nodiscard]] Status statusForApp(const std::filesystem::path& home, const std::optional<std::filesystem::path>& executable,
    const Environment& environment, FileManager& fileManager);

// The folder a person chose (the model itself or a folder holding one of the two model folders):
// remembered and reported ready. Throws ParakeetError "That folder is not a Parakeet model" when
// it does not validate; nothing is written then.
Status accept(const std::filesystem::path& folder, const std::filesystem::path& home, FileManager& fileManager);

} // namespace ParakeetModel
} // namespace ostrel
