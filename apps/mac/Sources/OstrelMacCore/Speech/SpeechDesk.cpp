/*
 * Turns a transcriber's JSON into cues and judges a finished attempt by the state, reason and cues
 * of its TranscriptStatus. problem() sorts a status, outcome() words that verdict, and
 * replacesSavedTranscript() is the test that shownAfterAttempt() applies to both the attempt and
 * the stored status. Reading and writing the stored transcript goes through TakeEditor. Of the
 * functions here, only editCaption() takes the take's gate itself, because it reads, changes and
 * writes back in several steps.
 */
#include "Speech/SpeechDesk.hpp"

#include "Editor/TakeTranscript.hpp"
#include "Speech/ParakeetHub.hpp"
#include "Speech/ParakeetModel.hpp"
#include "Support/EditorError.hpp"
#include "Support/Text.hpp"
#include "Takes/TakeEditor.hpp"
#include "Takes/TakeGates.hpp"

#include <nlohmann/json.hpp>


#include <cmath>
#include <cstdint>
#include <algorithm>
#include <limits>

namespace ostrel {

// The missing-model reason followed by the hint, written out whole.
static constexpr std::string_view modelSentence =
    "Transcription model not detected. Download the Parakeet model in Settings › Transcription, or put its four files "
    "in ~/models/parakeet-tdt-0.6b-v3. It stays on this computer.";
// The size check leaves exactly two characters between the reason and the hint, so a change to
// either text stops the build until the whole sentence is changed with it.
static_assert(modelSentence.starts_with(ParakeetModel::missingMessage) && modelSentence.ends_with(SpeechDesk::modelHint)
    && modelSentence.size() == ParakeetModel::missingMessage.size() + 2 + SpeechDesk::modelHint.size());

// A JSON number of `unit` milliseconds each as whole milliseconds, cut toward zero; none when it
// is not a number. Negative and non-finite values give 0, products of 2^64 or more the largest
// value. Whole milliseconds are taken exactly, beyond what a double holds.
static std::optional<std::uint64_t> milliseconds(const nlohmann::json* value, double unit)
{
    if (!value || !value->is_number())
        return std::nullopt;
    // Tested before the signed case because is_number_integer() accepts unsigned numbers too; one
    // above the signed 64-bit range would turn negative there and end as 0.
    if (unit == 1.0 && value->is_number_unsigned())
        return value->get<std::uint64_t>();
    // The integer paths avoid the double below, which is exact only up to 2^53: 9007199254740993
    // would come back as 9007199254740992.
    if (unit == 1.0 && value->is_number_integer())
        return static_cast<std::uint64_t>(std::max<std::int64_t>(value->get<std::int64_t>(), 0));
    const double product = value->get<double>() * unit;
    if (!std::isfinite(product) || product <= 0)
        return 0;
    // The literal is 2^64, the first value too large for the result. Converting it or anything
    // above it to a 64-bit integer would be undefined, so the cap has to come before the cast.
    if (product >= 18446744073709551616.0)
        return std::numeric_limits<std::uint64_t>::max();
    // With a unit of 1000, 1.2345 seconds is cut to 1234 milliseconds.
    return static_cast<std::uint64_t>(product);
}

static std::string cueText(const nlohmann::json& element)
{
    const auto text = element.find("text");
    if (text == element.end() || !text->is_string())
        return {};
    return trimmed(text->get_ref<const std::string&>());
}

// Answers null both for a missing key and for a value that is no object, so callers can chain
// lookups without testing the shape first. The pointer refers into `object` and is good only while
// that value lives unchanged.
static const nlohmann::json* field(const nlohmann::json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

std::optional<std::vector<TranscriptCue>> SpeechDesk::cues(const nlohmann::json& value)
{
    if (!value.is_object())
        return std::nullopt;
    std::vector<TranscriptCue> result;
    const nlohmann::json* transcription = field(value, "transcription");
    const bool whisperShape = transcription && transcription->is_array();
    const nlohmann::json* list = whisperShape ? transcription : field(value, "segments");
    if (!list || !list->is_array())
        return result;
    for (const nlohmann::json& element : *list) {
        if (!element.is_object())
            continue;
        std::string text = cueText(element);
        if (text.empty())
            continue;
        // The Whisper shape keeps its times in an "offsets" object, in milliseconds.
        const nlohmann::json* times = whisperShape ? field(element, "offsets") : &element;
        const double unit = whisperShape ? 1.0 : 1000.0;
        // In the seconds shape, a start of 2.5 without an end gives 2500 to 2500, and a start of 3
        // with an end of 2 gives 3000 to 3000. A Whisper element without "offsets" keeps its text
        // and is timed 0 to 0.
        const std::uint64_t start = times ? milliseconds(field(*times, whisperShape ? "from" : "start"), unit).value_or(0) : 0;
        const std::uint64_t end = times ? milliseconds(field(*times, whisperShape ? "to" : "end"), unit).value_or(start) : start;
        result.push_back({start, std::max(start, end), std::move(text)});
    }
    return result;
}

SpeechDesk::Problem SpeechDesk::problem(const TranscriptStatus& status)
{
    if (status.state == "ready" && !status.cues.empty())
        return Problem::none;
    // The whole reason is compared, so a status that adds even one word to the shared constant
    // falls through to Problem::other and loses the download hint in outcome().
    if (status.reason == ParakeetModel::missingMessage)
        return Problem::model;
    if (status.reason == helperMissing)
        return Problem::helper;
    return Problem::other;
}

std::string SpeechDesk::outcome(const TranscriptStatus& status)
{
    switch (problem(status)) {
    case Problem::none: {
        std::size_t words = 0;
        for (const TranscriptCue& cue : status.cues)
            words += wordCount(cue.text);
        return words == 1 ? "Transcribed 1 word." : "Transcribed " + std::to_string(words) + " words.";
    }
    case Problem::model:
        return std::string(modelSentence);
    case Problem::helper:
        return std::string(helperMissing);
    case Problem::other:
        break;
    }
    const std::string reason = trimmed(status.reason);
    return reason.empty() ? "Transcription stopped without words." : "Transcription stopped: " + reason;
}

std::string SpeechDesk::modelPage()
{
    return ParakeetHub::standard({}).modelPage();
}

TranscriptStatus SpeechDesk::saved(const std::filesystem::path& video, const FileManager& fileManager)
{
    return TakeEditor::currentTranscript(video, fileManager);
}

bool SpeechDesk::replacesSavedTranscript(const TranscriptStatus& attempt)
{
    return attempt.state == "ready" && !attempt.cues.empty();
}

TranscriptStatus SpeechDesk::shownAfterAttempt(const TranscriptStatus& saved, const TranscriptStatus& attempt)
{
    if (replacesSavedTranscript(attempt) || !replacesSavedTranscript(saved))
        return attempt;
    // The stored cues travel under the state "unavailable", so replacesSavedTranscript() stays
    // false for this result although it has cues.
    return {"unavailable", attempt.reason, saved.cues};
}

bool SpeechDesk::showsReviewTranscript(const std::optional<std::filesystem::path>& reviewed, const std::filesystem::path& finished)
{
    return reviewed && reviewed->string() == finished.string();
}

void SpeechDesk::store(const std::filesystem::path& video, const TranscriptStatus& transcript, FileManager& fileManager)
{
    TakeEditor::storeTranscript(video, transcript, fileManager);
}

TranscriptStatus SpeechDesk::editCaption(const std::filesystem::path& video, int index, const std::string& text,
    std::uint64_t startMs, std::uint64_t endMs, FileManager& fileManager)
{
    if (endMs < startMs)
        throw EditorError("a caption has to end after it starts");
    if (!TakeEditor::isOnDisk(video, fileManager))
        throw EditorError(std::string(TakeEditor::notOnDisk));
    // The track is read, changed and written inside one run of the gate, so that another edit
    // going through the same gate cannot fall between the read and the writes and be lost.
    return TakeGates::shared().run(video, [&] {
        auto cues = TakeEditor::currentTranscript(video, fileManager).cues;
        // The negative test must come first, since the cast would turn -1 into a huge index. The
        // check sits inside the gate because the cue count is known only from the track just read.
        if (index < 0 || static_cast<std::size_t>(index) >= cues.size())
            throw EditorError("that caption is not on the track");
        cues[static_cast<std::size_t>(index)] = {startMs, endMs, trimmed(text)};
        const TranscriptStatus edited {"ready", "", std::move(cues)};
        // The order matters on failure: when this write throws, the editor copy is not touched,
        // and when the next one throws, the sidecar write has already been made.
        TakeEditor::writeSidecarTranscript(video, edited, index, fileManager);
        TakeEditor::writeEditorTranscript(video, edited, index, fileManager);
        return edited;
    });
}

TranscriptStatus SpeechDesk::editCaptionLine(const std::filesystem::path& video, int first, int last, const std::string& text,
    FileManager& fileManager)
{
    return TakeEditor::editCaptionLine(video, first, last, text, fileManager);
}

} // namespace ostrel
