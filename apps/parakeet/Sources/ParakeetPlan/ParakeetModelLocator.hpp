// The rule that turns the text naming a speech model folder into a ParakeetBundlePlan. The model
// is the Parakeet TDT 0.6B v3 transducer in its ONNX form (encoder, decoder and joiner networks
// and the token list). Only the presence of its files is tested, never their contents; the model
// never comes from the network, so a text that looks like a remote address is refused.
//
// Nothing here throws: unreadable folders, missing permissions and broken links count as absent
// files. Pure apart from reading the file system; any thread may call it.
#pragma once

#include "ParakeetPlan/ParakeetBundlePlan.hpp"

#include <array>
#include <filesystem>
#include <optional>
#include <string_view>

namespace ostrel::ParakeetModelLocator {

// The model folder, tried as a subfolder of the folder given.
inline constexpr std::string_view folderName = "parakeet-tdt-0.6b-v3";
// The second subfolder tried, named for the ONNX form of the model.
inline constexpr std::string_view onnxFolderName = "parakeet-tdt-0.6b-v3-onnx";

// The paths, relative to a candidate folder, that make it a complete model, in the order tested.
inline constexpr std::array<std::string_view, 4> requiredRelativePaths = {
    "encoder.int8.onnx",
    "decoder.int8.onnx",
    "joiner.int8.onnx",
    "tokens.txt",
};

// What counts as a required path being there: anything at all (the helper's own rule), or only
// something that is not a folder (the studio's, before it starts the helper on a folder).
enum class Presence { anyItem, notFolder };

// The plan for the text of a `--model` argument. The text is trimmed; an empty text is missing;
// any "://" refuses it unless it begins with "file://" (in any case). A "file://" text is read as
// a file address: "file:///path" and "file://localhost/path" name /path (percent escapes decoded),
// any other host is a remote share and is refused. Every other text is a path; a relative one
// resolves against the current working directory.
[[nodiscard]] ParakeetBundlePlan plan(std::string_view text, Presence presence = Presence::anyItem);

// The plan for a folder: none is missing. The folder itself, then its "parakeet-tdt-0.6b-v3" and
// "parakeet-tdt-0.6b-v3-onnx" subfolders are tried; the first holding every required path (a file
// or a folder both count, unless `presence` says otherwise) is ready.
[[nodiscard]] ParakeetBundlePlan planFolder(const std::optional<std::filesystem::path>& folder,
    Presence presence = Presence::anyItem);

} // namespace ostrel::ParakeetModelLocator
