/*
 * The state of a live session becomes a redacted snapshot, which is kept as one JSON file. The
 * constructor joins each target with its health and figures by id and redacts the text as it
 * copies it, so toJSON() does no redaction of its own. fromJSON() reads the same shape back and
 * needs every member that toJSON() always writes. LiveHealthFile replaces the file on write() and
 * deletes it on stop(), one at a time under its lock.
 */
#include "Live/LiveHealthSnapshot.hpp"

#include "Home/HomeFiles.hpp"
#include "Home/LegacyPaths.hpp"
#include "Live/GoLiveStatus.hpp"
#include "Live/Publisher.hpp"
#include "Support/AtomicFile.hpp"
#include "Support/FileManager.hpp"

#include <nlohmann/json.hpp>

#include <cmath>

namespace ostrel {

LiveHealthSnapshot::LiveHealthSnapshot(std::chrono::system_clock::time_point updatedAt, std::string_view encoderState,
    std::int64_t missedFrames, std::int64_t encoderRetries, const ProgramHealth& program,
    const std::vector<DestinationTarget>& targets, const std::map<std::string, DestinationHealth>& health,
    const std::map<std::string, DestinationStats>& stats, const std::optional<std::string>& encoderFailure)
    : updatedAt(updatedAt)
{
    // Each text passes the general redaction and then that of every target, so an error reported
    // for one destination is also filtered by the rules of the others.
    const auto clean = [&](std::string_view text) {
        std::string result = Publisher::redact(text);
        for (const auto& target : targets)
            result = target.redact(result);
        return result;
    };
    encoder = {clean(encoderState), missedFrames, encoderRetries,
        encoderFailure ? std::optional<std::string>(clean(*encoderFailure)) : std::nullopt};
    silent = program.silent;
    // Either sign sets the one flag, so a reader of the snapshot cannot tell which it was.
    frozen = program.frozen || program.pictureUnchanged;
    for (const auto& target : targets) {
        // Lookups use the raw id, as the cleaned one may differ from the map's key. Every target
        // gets an entry, idle and with default figures when nothing was reported; map entries
        // without a target are left out.
        const auto foundHealth = health.find(target.id);
        const DestinationHealth state = foundHealth == health.end() ? DestinationHealth::idle() : foundHealth->second;
        const auto foundStats = stats.find(target.id);
        const DestinationStats figures = foundStats == stats.end() ? DestinationStats{.since = updatedAt} : foundStats->second;
        destinations.push_back({clean(target.id), clean(target.name), clean(target.url),
            clean(watchdogLabel(state, program)), figures.bitrateKbps, figures.dropped, figures.retries,
            figures.lastError ? std::optional<std::string>(clean(*figures.lastError)) : std::nullopt});
    }
}

nlohmann::json LiveHealthSnapshot::toJSON() const
{
    using nlohmann::json;
    json encoderObject = {{"state", encoder.state}, {"missedFrames", encoder.missedFrames}, {"retries", encoder.retries}};
    // An absent value is left out rather than written as null, because fromJSON() only asks
    // whether the member exists and would throw on reading null as a string.
    if (encoder.failure)
        encoderObject["failure"] = *encoder.failure;
    json list = json::array();
    for (const auto& destination : destinations) {
        json object = {{"id", destination.id}, {"name", destination.name}, {"url", destination.url},
            {"state", destination.state}, {"dropped", destination.dropped}, {"retries", destination.retries}};
        // JSON has no NaN or infinity: the library would write null, which fromJSON() could not
        // read as a number.
        if (destination.bitrateKbps && std::isfinite(*destination.bitrateKbps))
            object["bitrateKbps"] = *destination.bitrateKbps;
        if (destination.lastError)
            object["lastError"] = *destination.lastError;
        list.push_back(std::move(object));
    }
    // Seconds since the epoch with their fraction. A double near 1.7 billion has steps of about
    // 0.24 microseconds, so a time read back can differ slightly from the one written.
    const double seconds = std::chrono::duration<double>(updatedAt.time_since_epoch()).count();
    return {{"updatedAt", seconds}, {"encoder", encoderObject}, {"silent", silent}, {"frozen", frozen},
        {"destinations", list}};
}

// Throws the JSON library's exception when a required member is missing or has the wrong type, so
// a caller never gets a half-filled snapshot. Unknown members are ignored.
LiveHealthSnapshot LiveHealthSnapshot::fromJSON(const nlohmann::json& object)
{
    LiveHealthSnapshot snapshot;
    const double seconds = object.at("updatedAt").get<double>();
    // The cast is needed because a floating-point duration does not convert to the clock's integer
    // ticks by itself; it cuts off any part of a tick.
    snapshot.updatedAt = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(seconds)));
    const auto& encoder = object.at("encoder");
    snapshot.encoder.state = encoder.at("state").get<std::string>();
    snapshot.encoder.missedFrames = encoder.at("missedFrames").get<std::int64_t>();
    snapshot.encoder.retries = encoder.at("retries").get<std::int64_t>();
    if (encoder.contains("failure"))
        snapshot.encoder.failure = encoder.at("failure").get<std::string>();
    snapshot.silent = object.at("silent").get<bool>();
    snapshot.frozen = object.at("frozen").get<bool>();
    for (const auto& item : object.at("destinations")) {
        Destination destination;
        destination.id = item.at("id").get<std::string>();
        destination.name = item.at("name").get<std::string>();
        destination.url = item.at("url").get<std::string>();
        destination.state = item.at("state").get<std::string>();
        destination.dropped = item.at("dropped").get<std::int64_t>();
        destination.retries = item.at("retries").get<std::int64_t>();
        if (item.contains("bitrateKbps"))
            destination.bitrateKbps = item.at("bitrateKbps").get<double>();
        if (item.contains("lastError"))
            destination.lastError = item.at("lastError").get<std::string>();
        snapshot.destinations.push_back(std::move(destination));
    }
    return snapshot;
}

LiveHealthFile::LiveHealthFile(const std::filesystem::path& home) : m_file(LegacyPaths {home}.dotOstrel() / HomeFiles::liveHealth) {}

void LiveHealthFile::write(const LiveHealthSnapshot& snapshot)
{
    std::lock_guard lock(m_lock);
    // Invalid UTF-8, such as a message cut inside a character, is written as the replacement
    // character; with the default handler dump() would throw and no snapshot would be written.
    const std::string text = snapshot.toJSON().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Only the owner gets read and write permission, as the snapshot names destinations and their
    // addresses.
    AtomicFile::write(m_file, text, FileManager::standard(),
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

void LiveHealthFile::stop()
{
    // Waits for a write in progress, so that write cannot bring the file back after the removal. A
    // write() called later creates it again.
    std::lock_guard lock(m_lock);
    // A file that does not exist is no error, and a failed removal is ignored rather than thrown.
    std::error_code ignored;
    std::filesystem::remove(m_file, ignored);
}

} // namespace ostrel
