// How the settings page drives the shared download state: refreshing the model's status, running
// a download, and taking a folder the person chose. The work runs as background tasks (a
// download blocks its thread for as long as it takes) and every result reaches the state on the
// main thread through the MainExecutor. Called on the main thread; nothing throws.
#pragma once

#include "Speech/ParakeetHub.hpp"
#include "Speech/ParakeetModel.hpp"

#include <filesystem>
#include <memory>
#include <optional>

namespace ostrel {

class BackgroundTasks;
class FileManager;
class MainExecutor;
class ParakeetDownloads;

struct ParakeetDownloadContext {
    std::filesystem::path home;                     // the folder holding the data folder
    std::optional<std::filesystem::path> executable; // the application's, for its bundled model folders
    ParakeetModel::Environment environment;
    FileManager& fileManager;
    BackgroundTasks& background;
    MainExecutor& main;
};

namespace ParakeetDownloadRun {

// Computes the model's status in the background and notes it; skipped while a download runs.
void refresh(const std::shared_ptr<ParakeetDownloads>& downloads, const ParakeetDownloadContext& context);

// Starts a download from `hub` unless one runs (false then, and nothing changes). Progress lines
// follow it; the end is succeed(), or fail() with the error's sentence followed by a fresh status.
bool start(const std::shared_ptr<ParakeetDownloads>& downloads, const ParakeetDownloadContext& context, const ParakeetHub& hub);

// Takes the folder the person chose: its status, or the error's sentence as the note.
void choose(const std::shared_ptr<ParakeetDownloads>& downloads, const std::filesystem::path& folder,
    const ParakeetDownloadContext& context);

} // namespace ParakeetDownloadRun
} // namespace ostrel
