/*
 * Formats the inspector's short lines and works out whether the disk has room to record. For the
 * space check, recordingFreeBytes reads what is free where recordings go, minuteOfRecording
 * estimates the cost of a minute, and lowSpaceWarning compares two such byte counts.
 */
#include "App/InspectorTexts.hpp"

#include "Home/LegacyPaths.hpp"
#include "Studio/RecordPaceMath.hpp"
#include "Support/FileManager.hpp"
#include "Support/FreeSpace.hpp"

#include <fmt/format.h>

namespace ostrel {

std::string InspectorTexts::outputLine(OutputPick pick, RecordRate rate, RecordCodec codec)
{
    return fmt::format("{} \u00B7 {} fps \u00B7 {}", OutputPicks::title(pick), RecordRates::rawValue(rate),
        RecordCodecs::title(codec));
}

std::string InspectorTexts::freeSpace(std::uintmax_t bytes)
{
    // The unrounded value picks the unit and the decimals: 1,234,000,000,000 bytes is 1234 GB,
    // which passes the first limit and prints as 1.2 TB.
    const double gigabytes = static_cast<double>(bytes) / 1'000'000'000.0;
    if (gigabytes >= 1000)
        return fmt::format("~ {:.1f} TB free", gigabytes / 1000);
    if (gigabytes >= 10)
        return fmt::format("~ {:.0f} GB free", gigabytes);
    return fmt::format("~ {:.1f} GB free", gigabytes);
}

std::optional<std::uintmax_t> InspectorTexts::recordingFreeBytes(const std::filesystem::path& home)
{
    const LegacyPaths paths {home};
    return FreeSpace::available(paths.recordingFolder(paths.settingsText(FileManager::standard())));
}

std::uintmax_t InspectorTexts::minuteOfRecording(OutputPick pick, RecordRate rate, bool highQuality)
{
    const std::int64_t longEdge = OutputPicks::longEdge(pick);
    const std::int64_t framesPerSecond = rate == RecordRate::fps60 ? 60 : 30;
    // Multiplying before dividing matters in integers: 1920 * 9 / 16 is 1080, whereas 9 / 16 alone
    // would be 0.
    const std::int64_t bits = RecordPaceMath::recordBitrateBps(longEdge, longEdge * 9 / 16, framesPerSecond, highQuality)
        + 128'000;
    // Bits per second become bytes per minute: 8,128,000 * 60 / 8 is 60,960,000.
    return static_cast<std::uintmax_t>(bits) * 60 / 8;
}

std::string InspectorTexts::lowSpaceWarning(std::optional<std::uintmax_t> freeBytes, std::uintmax_t minute)
{
    // An unknown amount of free space gives no warning, and neither does room for exactly one
    // minute.
    if (!freeBytes || *freeBytes >= minute)
        return {};
    return "Less than a minute of recording fits in the space left on this disk.";
}

std::string InspectorTexts::lookTitle(std::string_view name)
{
    return name.empty() ? std::string("Look: none saved") : fmt::format("Look: {}", name);
}

} // namespace ostrel
