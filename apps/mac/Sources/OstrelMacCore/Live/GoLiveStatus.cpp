/*
 * Turns stream, recording and destination facts into labels and decisions. GoLiveStatus::load
 * reads a stored status and reports trouble as a stopped status with a message, and label() words
 * the result through GoLiveLabel::text. The GoLiveSession and LiveProgram rules work from their
 * arguments alone and keep no state, so callers must pass in current counts and flags.
 */
#include "Live/GoLiveStatus.hpp"

#include "Live/LiveText.hpp"
#include "Support/FileManager.hpp"
#include "Support/StoredFile.hpp"
#include "Support/Text.hpp"

#include <nlohmann/json.hpp>

#include <cmath>

namespace ostrel {

static constexpr const char* dot = " \u00B7 ";

std::string GoLiveStatus::label() const
{
    // Any stream text other than exactly "started" is worded as "Idle".
    return GoLiveLabel::text(stream == "started", reconnecting, retries, /*silent=*/false, /*frozen=*/false);
}

GoLiveStatus GoLiveStatus::load(const std::filesystem::path& studioFile, const FileManager& fileManager)
{
    // Failures give a stopped status that explains itself, whereas a missing file gives idle()
    // with an empty message.
    const auto stopped = [](std::string message) { return GoLiveStatus{"stopped", false, 0, std::move(message)}; };
    StoredFile stored = StoredFile::read(studioFile, fileManager);
    if (stored.kind == StoredFile::Kind::missing)
        return idle();
    if (stored.kind == StoredFile::Kind::unreadable)
        return stopped("studio.json could not be read");
    if (!stored.isText())
        return stopped(stored.refusal(studioFile));
    const std::string bytes = std::move(stored.bytes);
    // isBlank() is asked only about valid UTF-8; other bytes go on to the parser, which reports
    // them as damage.
    if (bytes.empty() || (LiveText::isValidUTF8(bytes) && isBlank(bytes)))
        return stopped("studio.json is empty and was not replaced");
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(bytes);
    } catch (...) {
        return stopped("studio.json is damaged and was not replaced");
    }
    if (!document.is_object())
        return stopped("studio.json is damaged and was not replaced");
    // A field that is absent or has the wrong type keeps its default:
    // {"stream":"started","reconnecting":1} loads as started and not reconnecting, because 1 is
    // not a boolean.
    GoLiveStatus status;
    if (auto stream = document.find("stream"); stream != document.end() && stream->is_string())
        status.stream = stream->get<std::string>();
    if (auto reconnecting = document.find("reconnecting"); reconnecting != document.end() && reconnecting->is_boolean())
        status.reconnecting = reconnecting->get<bool>();
    if (auto retries = document.find("retries"); retries != document.end() && retries->is_number()) {
        const double value = retries->get<double>();
        // Non-negative JSON integers arrive as unsigned and are capped at INT64_MAX. Other numbers
        // go through double: 2.7 becomes 2 and -1 leaves the default 0. The upper test lets 2^63
        // itself through, so std::min lowers it to the largest double below 2^63, since converting
        // 2^63 to int64 would overflow.
        if (retries->is_number_unsigned())
            status.retries = std::int64_t(std::min<std::uint64_t>(retries->get<std::uint64_t>(), INT64_MAX));
        else if (value >= 0 && value <= 9.223372036854776e18)
            status.retries = std::int64_t(std::min(std::floor(value), 9.2233720368547748e18));
    }
    return status;
}

std::string GoLiveLabel::text(bool streaming, bool reconnecting, std::int64_t retries, bool silent, bool frozen)
{
    if (!streaming)
        return "Idle";
    // Reconnecting wins over the silent and frozen notes, which appear after "LIVE" alone.
    if (reconnecting)
        return "Reconnecting \u00B7 retry " + std::to_string(retries);
    std::string label = "LIVE";
    if (silent)
        label += std::string(dot) + "silent";
    if (frozen)
        label += std::string(dot) + "frozen";
    return label;
}

GoLiveStep GoLiveSession::step(bool cancel, bool exited, bool sent, std::uint32_t reconnects)
{
    // A lost stream that had already sent something is tried again while `reconnects` is 4 or
    // less; at 5 it fails. A cancel skips this test and gives stop, even when the encoder has
    // exited as well. An exit before anything was sent fails at once, without a retry.
    if (exited && sent && !cancel)
        return reconnects <= 4 ? GoLiveStep::reconnect : GoLiveStep::fail;
    if (cancel)
        return GoLiveStep::stop;
    if (exited && !sent)
        return GoLiveStep::fail;
    return GoLiveStep::proceed;
}

std::string GoLiveSession::label(GoLiveStep after, std::uint32_t retries, bool streaming)
{
    switch (after) {
    case GoLiveStep::stop:
    case GoLiveStep::fail: return "Idle";
    case GoLiveStep::proceed: return streaming ? "LIVE" : "Idle";
    case GoLiveStep::reconnect: return streaming ? "Reconnecting \u00B7 retry " + std::to_string(retries) : "Idle";
    }
    // Reached only by a value outside the enumerators; the switch has no default.
    return "Idle";
}

bool LiveProgram::opensFile(bool alreadyRecording)
{
    return !alreadyRecording;
}

bool LiveProgram::closesOnStop(const std::optional<std::filesystem::path>& openedURL,
    const std::optional<std::filesystem::path>& recordingURL)
{
    // Compares the paths as text without asking the disk: "/a/./b.mov" equals "/a/b.mov", but a
    // symbolic link does not equal its target. If either path is missing, nothing is closed.
    return openedURL && recordingURL && openedURL->lexically_normal() == recordingURL->lexically_normal();
}

bool LiveProgram::ownsClose(const std::optional<std::string>& owner, const std::string& closing)
{
    return owner && *owner == closing;
}

bool LiveProgram::acceptsSave(const std::string& failure, std::int64_t frames)
{
    return failure.empty() && frames > 0;
}

std::string LiveProgram::saveRefusal(const std::string& failure, std::int64_t frames, bool movieFound)
{
    // The first reason that applies is given, so a recording failure hides a missing picture or
    // movie.
    if (!failure.empty())
        return "its recording failed: " + failure;
    if (frames <= 0)
        return "no picture was encoded";
    if (!movieFound)
        return "the recorder left no movie";
    return {};
}

bool LiveProgram::leavesIndependentRecording(ExplicitStop on)
{
    switch (on) {
    case ExplicitStop::menu:
    case ExplicitStop::shortcut:
    case ExplicitStop::liveButton: return true;
    case ExplicitStop::windowClose:
    case ExplicitStop::quit: return false;
    }
    return false;
}

std::string watchdogLabel(const DestinationHealth& health, const ProgramHealth& program)
{
    std::string label = health.label();
    if (health.state != DestinationHealth::State::live)
        return label;
    if (program.silent)
        label += std::string(dot) + "silent";
    // "frozen" replaces the unchanged note, so a label carries at most one remark about the
    // picture.
    if (program.frozen)
        label += std::string(dot) + "frozen";
    else if (program.pictureUnchanged)
        label += std::string(dot) + "Picture unchanged for 10 s";
    return label;
}

} // namespace ostrel
