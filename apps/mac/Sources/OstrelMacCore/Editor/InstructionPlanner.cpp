/*
 * Turns one editing instruction into an EditorCommand, either from a short typed phrase or from a
 * JSON object. plan() is the entry point: text that begins with a brace goes to commandFromJSON(),
 * and other text is split into words and matched on its first word, lowercased. Both routes start
 * from planned(), so each command carries the same clean-cut options, and both report failure by
 * throwing EditorError. Times in phrases go through clockMs(), while JSON times must be numbers.
 * Nothing here checks that a named clip or track exists.
 */
#include "Editor/InstructionPlanner.hpp"

#include "Support/EditorError.hpp"
#include "Support/JSONFile.hpp"
#include "Support/Text.hpp"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>

namespace ostrel {

// As a double this literal rounds up to 2^64, one past the largest uint64_t. Bounds are therefore
// tested with >=, since converting 2^64 itself to uint64_t would be undefined.
static constexpr double maxMs = 18446744073709551615.0;

// Empty text is not digits, which is how clockMs() turns down a missing part such as the minutes
// in ":30".
static bool isDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Digits with at most one decimal point and at least one digit; no sign, no exponent.
static std::optional<double> plainDecimal(std::string_view text)
{
    const auto point = text.find('.');
    const auto whole = text.substr(0, point);
    const auto fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // One side of the point may be empty but not both: "5." and ".5" pass, "." does not. A second
    // point lands in the fraction and fails the digit test.
    if (!(whole.empty() || isDigits(whole)) || !(fraction.empty() || isDigits(fraction)) || (whole.empty() && fraction.empty()))
        return std::nullopt;
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::optional<std::uint64_t> TakeEditor::roundedClock(double hours, double minutes, double seconds)
{
    // Rounds to the nearest millisecond, so 0 h, 1 min, 2.5 s gives 62500. The checks come before
    // the cast because an infinite or too large product has no uint64_t value.
    const auto ms = std::round((hours * 3600 + minutes * 60 + seconds) * 1000);
    if (!std::isfinite(ms) || ms < 0 || ms >= maxMs)
        return std::nullopt;
    return static_cast<std::uint64_t>(ms);
}

// A bare number is milliseconds, and a colon makes it a clock: "90" is 90 ms, "1:30" is 90000 ms
// and "1:02:03.5" is 3723500 ms. Anything else gives nullopt, which callers use to tell times from
// ordinary words.
std::optional<std::uint64_t> TakeEditor::clockMs(std::string_view text)
{
    const auto clock = trimmed(text);
    if (clock.empty())
        return std::nullopt;
    std::vector<std::string_view> parts;
    std::string_view rest = clock;
    for (auto colon = rest.find(':'); colon != std::string_view::npos; colon = rest.find(':')) {
        parts.push_back(rest.substr(0, colon));
        rest.remove_prefix(colon + 1);
    }
    // The text after the last colon is added even when empty, so "1:" has two parts and is refused
    // for its empty seconds.
    parts.push_back(rest);
    if (parts.size() == 1) {
        if (!isDigits(parts[0]))
            return std::nullopt;
        std::uint64_t ms = 0;
        const auto [stop, error] = std::from_chars(parts[0].data(), parts[0].data() + parts[0].size(), ms);
        // A digit string too large for uint64_t is refused, not clamped.
        return error == std::errc() ? std::optional(ms) : std::nullopt;
    }
    if (parts.size() > 3)
        return std::nullopt;
    const auto seconds = plainDecimal(parts.back());
    if (!seconds || *seconds >= 60)
        return std::nullopt;
    const auto& minuteText = parts[parts.size() - 2];
    if (!isDigits(minuteText))
        return std::nullopt;
    const auto minutes = plainDecimal(minuteText).value_or(0);
    if (parts.size() == 2)
        return roundedClock(0, minutes, *seconds);
    // Minutes are capped at 59 only when hours are given; "90:00" is accepted as 5400000 ms.
    if (!isDigits(parts[0]) || minutes > 59)
        return std::nullopt;
    return roundedClock(plainDecimal(parts[0]).value_or(0), minutes, *seconds);
}

static std::vector<std::string> words(std::string_view text)
{
    std::vector<std::string> result;
    std::string word;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
            if (!word.empty())
                result.push_back(std::move(word));
            // A moved-from string has an unspecified value, so it is cleared before the next word
            // is gathered.
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        result.push_back(std::move(word));
    return result;
}

static std::string joined(const std::vector<std::string>& list, std::size_t from)
{
    std::string text;
    for (std::size_t index = from; index < list.size(); ++index)
        text += (text.empty() ? "" : " ") + list[index];
    return text;
}

static EditorCommand planned(std::string action)
{
    EditorCommand command;
    command.action = std::move(action);
    command.cleanCutOptions = CleanCutOptions::card();
    return command;
}

// Times and the clip may come in any order: "trim intro 0:05 0:10" gives 5000, 10000 and clip
// "intro". The first word that is not a time is the clip, and further words or times are ignored.
// Without a clip word the id stays empty. The order of start and end is not checked here.
EditorCommand TakeEditor::planTrim(const std::vector<std::string>& after)
{
    std::vector<std::uint64_t> times;
    std::optional<std::string> clip;
    for (const auto& word : after) {
        if (const auto time = clockMs(word))
            times.push_back(*time);
        else if (!clip)
            clip = word;
    }
    if (times.size() < 2)
        throw EditorError("trim needs a start and an end in milliseconds");
    auto command = planned("trim");
    command.startMs = times[0];
    command.endMs = times[1];
    command.clipId = clip.value_or("");
    return command;
}

static std::optional<double> finiteNumber(const std::string& word)
{
    double value = 0;
    const auto* end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(word.data(), end, value);
    // The whole word must be a number, so "0.5," is rejected. from_chars also reads "inf" and
    // "nan", hence the finite test.
    if (error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

EditorCommand TakeEditor::plan(const std::string& instruction)
{
    const auto text = trimmed(instruction);
    if (text.empty())
        throw EditorError("an edit needs an instruction");
    if (text.front() == '{')
        return commandFromJSON(text);
    const auto list = words(text);
    const auto verb = lowercased(list[0]);
    const std::vector<std::string> after(list.begin() + 1, list.end());
    if (verb == "trim")
        return planTrim(after);
    if (verb == "split") {
        // Searches from the end, so the last time wins: "split 2 at 0:05" splits at 5000 ms.
        for (auto word = list.rbegin(); word != list.rend(); ++word) {
            if (const auto time = clockMs(*word)) {
                auto command = planned("split");
                command.atMs = time;
                return command;
            }
        }
        throw EditorError("split needs a time in milliseconds");
    }
    if (verb == "hide" || verb == "show") {
        if (after.empty())
            throw EditorError("name the track");
        auto command = planned(verb);
        // The track name may have several words; runs of whitespace between them become one space.
        command.track = joined(list, 1);
        return command;
    }
    if (verb == "add") {
        // Tested before the word count, because "add captions" needs no label.
        if (!after.empty() && lowercased(after[0]) == "captions")
            return planned("captions");
        if (after.size() < 2)
            throw EditorError("add needs a kind and a label");
        auto command = planned("add");
        command.kind = after[0];
        command.label = after[1];
        // Kind and label are one word each and the rest is the source, which is empty when only
        // three words were given.
        command.source = joined(list, 3);
        return command;
    }
    if (verb == "trash") {
        if (after.empty())
            throw EditorError("name the clip");
        auto command = planned("trash");
        command.clipId = after[0];
        return command;
    }
    // Without "bubble" somewhere in the text, a move falls through to the final error.
    if (verb == "move" && lowercased(text).find("bubble") != std::string::npos) {
        std::vector<double> numbers;
        for (const auto& word : list) {
            if (const auto number = finiteNumber(word))
                numbers.push_back(*number);
        }
        // The first two numbers are x and y. Their range is not enforced here, despite the wording
        // of the message.
        if (numbers.size() < 2)
            throw EditorError("move bubble needs an x and a y from 0 to 1");
        auto command = planned("bubble");
        command.x = numbers[0];
        command.y = numbers[1];
        return command;
    }
    throw EditorError(std::string(needsAModel));
}

// A whole number of ms as given, or a finite non-negative number with its fraction cut off.
static std::optional<std::uint64_t> milliseconds(const nlohmann::json* value)
{
    if (const auto whole = integerNumber(value))
        return whole;
    if (!value || !value->is_number() || value->is_boolean())
        return std::nullopt;
    const auto number = value->get<double>();
    if (!std::isfinite(number) || number < 0 || number >= maxMs)
        return std::nullopt;
    // Truncates where roundedClock() rounds: 1500.9 becomes 1500.
    return static_cast<std::uint64_t>(number);
}

// Tries the keys in order and skips one whose value cannot be read, not just one that is absent:
// with "atMs" a string and "at_ms" 5, the result is 5. The readers must accept a null pointer. The
// read(nullptr) in the return type is never run; it only names the type.
template<typename Read>
static auto firstUsable(const nlohmann::json& object, std::initializer_list<const char*> keys, Read read)
    -> decltype(read(nullptr))
{
    for (const auto* key : keys) {
        if (auto value = read(member(object, key)))
            return value;
    }
    return std::nullopt;
}

static std::optional<std::string> text(const nlohmann::json* value)
{
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

static std::optional<double> number(const nlohmann::json* value)
{
    // A value jsonDouble() refuses with EditorError counts as absent, so a bad x or y leaves its
    // field empty and the rest of the command stands.
    try {
        return jsonDouble(value);
    } catch (const EditorError&) {
        return std::nullopt;
    }
}

EditorCommand TakeEditor::commandFromJSON(const std::string& instruction)
{
    // With exceptions off, malformed JSON yields a discarded value, which is reported as an
    // EditorError like every other refusal here.
    const auto object = nlohmann::json::parse(instruction, nullptr, /*allow_exceptions=*/false);
    if (object.is_discarded() || !object.is_object())
        throw EditorError("the instruction was not JSON");
    // A missing action becomes an empty string, and an unknown one is passed on unchanged; neither
    // is rejected at this point.
    auto command = planned(firstUsable(object, {"action"}, text).value_or(""));
    command.atMs = firstUsable(object, {"atMs", "at_ms"}, milliseconds);
    command.playheadMs = firstUsable(object, {"playheadMs"}, milliseconds);
    command.startMs = firstUsable(object, {"startMs", "start_ms"}, milliseconds);
    command.endMs = firstUsable(object, {"endMs", "end_ms"}, milliseconds);
    command.clipId = firstUsable(object, {"clipId", "id"}, text).value_or("");
    command.track = firstUsable(object, {"track"}, text).value_or("");
    command.kind = firstUsable(object, {"kind"}, text).value_or("");
    command.label = firstUsable(object, {"label"}, text).value_or("");
    command.source = firstUsable(object, {"source", "path"}, text).value_or("");
    command.x = firstUsable(object, {"x"}, number);
    command.y = firstUsable(object, {"y"}, number);
    return command;
}

} // namespace ostrel
