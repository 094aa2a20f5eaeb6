/*
 * Carries one command line through to an exit status and a message. main() makes the recognizer
 * and hands it to run(), which reads the flags and settles the model folder before it loads,
 * transcribes, groups, encodes and writes. Failures in those later steps arrive as exceptions and
 * leave as an Outcome, which main() prints.
 */
#include "ParakeetPlan/ZephylParakeet.hpp"

#include "ParakeetPlan/ParakeetModelLocator.hpp"
#include "Support/AtomicFile.hpp"
#include "Support/FileManager.hpp"
#include "Support/Text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

#include <unistd.h>

namespace fs = std::filesystem;

namespace ostrel {

static constexpr std::string_view wordMark = "\u2581";

std::optional<std::string> ZephylParakeet::value(const std::vector<std::string>& arguments, std::string_view flag)
{
    const auto found = std::find(arguments.begin(), arguments.end(), flag);
    if (found == arguments.end() || std::next(found) == arguments.end())
        return std::nullopt;
    return *std::next(found);
}

static std::string withoutMarks(std::string_view text)
{
    std::string kept;
    for (std::size_t at = 0; at < text.size();) {
        // The mark is three bytes in UTF-8, so it is skipped whole, while other text is copied
        // byte by byte and multi-byte characters stay intact.
        if (text.substr(at).starts_with(wordMark)) {
            at += wordMark.size();
            continue;
        }
        kept.push_back(text[at++]);
    }
    return kept;
}

std::vector<Segment> ZephylParakeet::segments(const RecognizerResult& result)
{
    const std::string transcript = trimmed(result.text);
    std::vector<Segment> whole;
    // A duration that is zero, negative or NaN fails the comparison and becomes 0.001.
    if (!transcript.empty())
        whole.push_back({0, result.duration > 0.001 ? result.duration : 0.001, transcript});
    if (!result.tokenTimings || result.tokenTimings->empty())
        return whole;

    std::vector<Segment> words;
    std::string word;
    double start = 0;
    double lastEnd = 0;
    // Uses start and lastEnd as the finished word left them, so it must run before the loop takes
    // the next token's times.
    const auto closeWord = [&] {
        std::string text = trimmed(word);
        if (!text.empty())
            words.push_back({start, std::max(start, lastEnd), std::move(text)});
        word.clear();
    };
    for (const RecognizerToken& token : *result.tokenTimings) {
        // With “▁Hel” 0.1–0.3, “lo” 0.3–0.5 and “▁you” 0.6–0.8, the third token closes “Hello” at
        // 0.1–0.5, and the call after the loop closes “you”.
        if (token.text.starts_with(wordMark) || token.text.starts_with(' '))
            closeWord();
        // A token holding only the mark leaves the word empty, so the start then comes from the
        // token after it.
        if (word.empty())
            start = token.start;
        word += withoutMarks(token.text);
        lastEnd = token.end;
    }
    closeWord();
    return words.empty() ? whole : words;
}

// Unlike the studio's own stores, the helper never creates the output folder: a folder that is
// not there is the caller's mistake and must fail the run.
static void writeOutput(const fs::path& output, std::string_view bytes)
{
    FileManager& fileManager = FileManager::standard();
    const fs::path folder = output.parent_path().empty() ? fs::path(".") : output.parent_path();
    try {
        // Thrown inside the try so that a missing folder is reported in the same form as a
        // filesystem_error from the write.
        if (!fileManager.isDirectory(folder))
            throw fs::filesystem_error("write", output, std::make_error_code(std::errc::no_such_file_or_directory));
        AtomicFile::write(output, bytes, fileManager);
    } catch (const fs::filesystem_error& error) {
        throw WhisperFileError(fmt::format("cannot write {}: {}", output.string(), error.code().message()));
    }
}

static ZephylParakeet::Outcome failed(std::string_view description)
{
    return {1, fmt::format("Parakeet failed: {}\n", description)};
}

ZephylParakeet::Outcome ZephylParakeet::run(const std::vector<std::string>& arguments, Recognizer& recognizer)
{
    const auto model = value(arguments, "--model");
    const auto input = value(arguments, "--input");
    const auto output = value(arguments, "--output");
    if (!model || !input || !output)
        return {1, std::string(usageMessage)};

    const ParakeetBundlePlan plan = ParakeetModelLocator::plan(*model);
    switch (plan.kind) {
    case ParakeetBundlePlan::Case::missing:
        return {2, std::string(missingModelMessage)};
    case ParakeetBundlePlan::Case::refusedRemoteURL:
        return {2, std::string(remoteModelMessage)};
    case ParakeetBundlePlan::Case::ready:
        break;
    }

    try {
        recognizer.loadModels(plan.folder);
        const RecognizerResult result = recognizer.transcribe(fs::absolute(fs::path(*input)));
        // Encoding finishes before the output is touched, so a non-finite time fails the run
        // without replacing an existing file.
        const std::string bytes = WhisperFile {segments(result)}.encoded();
        writeOutput(fs::absolute(fs::path(*output)), bytes);
        return {0, {}};
    } catch (const UserError& error) {
        return failed(error.what());
    } catch (const fs::filesystem_error& error) {
        // This handler has to precede the one for std::exception, its base; the code's message
        // leaves out the paths that what() can include.
        return failed(error.code().message());
    } catch (const std::exception& error) {
        return failed(error.what());
    }
}

int ZephylParakeet::main(int argc, char** argv)
{
    Outcome outcome;
    try {
        const std::vector<std::string> arguments(argv, argv + argc);
        const auto recognizer = Recognizer::standard();
        outcome = run(arguments, *recognizer);
    } catch (const std::exception& error) {
        // Covers what happens outside run()'s own handlers, such as a failure to make the
        // recognizer.
        outcome = failed(error.what());
    }
    if (!outcome.errorOutput.empty()) {
        const ssize_t written = ::write(STDERR_FILENO, outcome.errorOutput.data(), outcome.errorOutput.size());
        (void)written;
    }
    return outcome.status;
}

} // namespace ostrel
