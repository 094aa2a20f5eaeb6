/*
 * Carries one take's export from plan to page note, leaving the planning, probing and running to
 * TakeExport. The caller passes the plan from prepare to run, then run's sentence to completed,
 * since nothing is stored here between calls.
 */
#include "Editor/ReviewExport.hpp"

#include "Editor/ExportProbe.hpp"
#include "Support/Text.hpp"

namespace ostrel {

std::string ReviewExport::notice(std::string_view path)
{
    return "Exported to " + std::string(path);
}

bool ReviewExport::canExport(std::string_view path)
{
    return !isBlank(path);
}

TakeExport::Plan ReviewExport::plan(const std::filesystem::path& video, const std::string& ffmpeg, std::uint64_t durationMs,
    int width, int height, double fps, const std::string& rate, const FileManager& fileManager)
{
    return TakeExport::plan(video, ffmpeg, durationMs, width, height, fps, rate, fileManager);
}

TakeExport::Plan ReviewExport::prepare(const std::filesystem::path& video, const std::string& ffmpeg, std::uint64_t durationMs,
    const FileManager& fileManager)
{
    // Zero sizes and an empty rate mean "not probed yet"; 30 is provisional, as a plan depending
    // on the real rate sets needsSourceRate.
    auto first = plan(video, ffmpeg, durationMs, 0, 0, 30, "", fileManager);
    // Any other refusal also returns here, without the cost of a probe.
    if (first.refusal != TakeExport::missingSize && !first.needsSourceRate)
        return first;
    const auto probe = TakeExport::probe(video, ffmpeg);
    if (!probe.message.empty()) {
        // Built fresh so that no cuts from the unprobed plan accompany the refusal.
        TakeExport::Plan refused;
        refused.program = first.program;
        refused.input = first.input;
        refused.output = first.output;
        refused.refusal = probe.message;
        return refused;
    }
    return plan(video, ffmpeg, durationMs, probe.width, probe.height, probe.fps, probe.rate, fileManager);
}

std::string ReviewExport::run(const TakeExport::Plan& plan, FileManager& fileManager, const TakeExport::Launcher& launch)
{
    auto failure = TakeExport::run(plan, fileManager, launch);
    // An empty string from TakeExport::run means success.
    return failure.empty() ? notice(plan.output) : failure;
}

std::optional<ReviewExport::ExportFinish> ReviewExport::completed(int token, int currentToken, const std::string& note,
    const std::optional<std::string>& reviewingPath, const std::string& exportedPath, const std::string& keptNote)
{
    if (token != currentToken)
        return std::nullopt;
    const auto reviewing = reviewingPath ? trimmed(*reviewingPath) : std::string();
    // Compared as trimmed text; a missing or blank reviewed path never matches, even when
    // exportedPath is blank too.
    const bool same = !reviewing.empty() && reviewing == trimmed(exportedPath);
    return ExportFinish{false, same ? note : keptNote};
}

} // namespace ostrel
