/*
 * Keeps the preview height within its limits, whether it comes from a drag, a key press or the
 * stored file. Drags, reads and writes all pass through one clamp, so a damaged or hand-edited
 * file cannot bring in a height out of range. Reading falls back to the default at every doubtful
 * step, while writing lets errors reach the caller.
 */
#include "Editor/EditorPreview.hpp"

#include "Support/AtomicFile.hpp"
#include "Support/FileManager.hpp"
#include "Support/JSONFile.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace ostrel {

int EditorStage::clampPreview(double height)
{
    if (!std::isfinite(height))
        return previewDefault;
    const double rounded = std::round(height);
    // The limits are compared while the value is still a double, since casting one too large for
    // an int is undefined.
    if (rounded <= previewMin)
        return previewMin;
    if (rounded >= previewMax)
        return previewMax;
    return static_cast<int>(rounded);
}

int EditorStage::storedPreview(double height)
{
    // Without this test a stored 0 would clamp to 140 instead of giving the default.
    if (!std::isfinite(height) || height <= 0)
        return previewDefault;
    return clampPreview(height);
}

int EditorStage::draggedPreview(int start, double deltaY)
{
    return clampPreview(static_cast<double>(start) + (std::isfinite(deltaY) ? deltaY : 0));
}

int EditorStage::nudgedPreview(int height, bool down, bool shift)
{
    const int step = shift ? 48 : 16;
    // A step past a limit stops at it: 890 with shift and down makes 938, which becomes 900.
    return std::clamp(down ? height + step : height - step, previewMin, previewMax);
}

int EditorStage::readPreview(const std::filesystem::path& url, const FileManager& fileManager)
{
    const auto file = JSONFile::loadObject(url, fileManager);
    if (!file.isValue())
        return previewDefault;
    const auto* px = member(file.value, "px");
    // A "px" that is text or null is refused here, because get<double>() would throw on it.
    if (!px || !px->is_number())
        return previewDefault;
    return storedPreview(px->get<double>());
}

void EditorStage::writePreview(int height, const std::filesystem::path& url, FileManager& fileManager)
{
    const nlohmann::json object = {{"px", clampPreview(height)}};
    AtomicFile::write(url, object.dump(), fileManager);
}

} // namespace ostrel
