// The decision about a speech model folder: where the whole local model is, that there is none,
// or that the caller named a remote address, which is refused rather than fetched.
#pragma once

#include <filesystem>

namespace ostrel {

struct ParakeetBundlePlan {
    enum class Case { ready, missing, refusedRemoteURL };

    Case kind = Case::missing;
    std::filesystem::path folder; // the folder holding the whole model; empty unless ready

    [[nodiscard]] static ParakeetBundlePlan ready(std::filesystem::path folder) { return {Case::ready, std::move(folder)}; }
    [[nodiscard]] static ParakeetBundlePlan missing() { return {Case::missing, {}}; }
    [[nodiscard]] static ParakeetBundlePlan refusedRemoteURL() { return {Case::refusedRemoteURL, {}}; }

    bool operator==(const ParakeetBundlePlan&) const = default;
};

} // namespace ostrel
