// The names of the studio's files on disk, in one place: the data folder inside the home folder
// and what it holds, the recording folder's own files, a session folder's manifests, and the
// suffixes of the side files beside a take movie ("<stem>.<suffix>", see TakePaths). The names are
// the format other copies of the studio read, so they never change. Constants only.
#pragma once

#include <string_view>

namespace ostrel::HomeFiles {

// The data folder, inside the home folder (LegacyPaths::dotOstrel()).
inline constexpr std::string_view dataFolder = ".ostrel";

// In the data folder.
inline constexpr std::string_view settings = "settings.json";
inline constexpr std::string_view settingsLock = "settings.lock";
// Held by the one studio that works on this data folder, whatever runtime folder it was given.
inline constexpr std::string_view studioLock = "studio.lock";
inline constexpr std::string_view studioState = "studio.json";
inline constexpr std::string_view streamPresets = "stream-presets.json";
inline constexpr std::string_view liveEndpoint = "live-endpoint.json";
inline constexpr std::string_view recordMode = "record-mode.txt";
inline constexpr std::string_view editorMode = "editor-mode.txt";
inline constexpr std::string_view sourcePins = "source-pins.json";
inline constexpr std::string_view deviceChoice = "device-choice.json";
inline constexpr std::string_view displayNames = "display-names.json";
inline constexpr std::string_view windowNames = "window-names.json";
inline constexpr std::string_view cameraBubbles = "camera-bubbles.json";
inline constexpr std::string_view cameraShapeSettings = "camera-shape-settings.json";
inline constexpr std::string_view bubbleLayoutPositions = "bubble-layout-positions.json";
inline constexpr std::string_view frameFit = "frame-fit.json";
inline constexpr std::string_view outputSize = "output-size.json";
inline constexpr std::string_view codec = "codec.json";
inline constexpr std::string_view recordPace = "record-pace.json";
inline constexpr std::string_view previewSnapshot = "preview-snapshot.json";
inline constexpr std::string_view liveHealth = "live-health.json";
inline constexpr std::string_view liveChat = "live-chat.json";
inline constexpr std::string_view chatAnswers = "chat-answers.json";
inline constexpr std::string_view editorPreview = "editor-preview.json";
inline constexpr std::string_view projectSources = "project-sources.json";
// The studio's log, in a folder of its own beside its older files ("ostrel.log.1", ".2").
inline constexpr std::string_view logFolder = "logs";
inline constexpr std::string_view log = "ostrel.log";

// In the recording folder (the library root that settings.json names).
inline constexpr std::string_view catalog = "studio-catalog.json";
inline constexpr std::string_view catalogLock = "catalog.lock";
inline constexpr std::string_view recoveryOpen = "recovery-open.json";
inline constexpr std::string_view takeLayout = "take-layout.json";
inline constexpr std::string_view studioLive = "studio-live.json";

// In a project session folder.
inline constexpr std::string_view sessionManifest = "session.json";
inline constexpr std::string_view projectManifest = "project.json";
inline constexpr std::string_view sessionMovie = "session.mp4";

// Suffixes of a take's side files.
inline constexpr std::string_view timeline = "timeline.json";
inline constexpr std::string_view editor = "editor.json";
inline constexpr std::string_view motion = "motion.json";
inline constexpr std::string_view editUndo = "edit-undo.json";
inline constexpr std::string_view editRedo = "edit-redo.json";
inline constexpr std::string_view bubbles = "bubbles.json";
inline constexpr std::string_view wave = "wave.json";
inline constexpr std::string_view words = "words.json";

} // namespace ostrel::HomeFiles
