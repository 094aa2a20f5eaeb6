// The studio live to the ingest of the test services, read back there as a viewer gets it: a flash
// and its beep arrive together, again after a destination reconnects, and behind an encoder
// slower than real time the picture stays current and in step with the sound, without a restart.
#include "Home/HomeFiles.hpp"
#include "Home/LegacyPaths.hpp"
#include "Live/LiveHealthSnapshot.hpp"
#include "ProbedMovie.hpp"
#include "ProcessChildren.hpp"
#include "QtTestApplication.hpp"
#include "ReferenceEar.hpp"
#include "SoundPulse.hpp"
#include "StudioDesk.hpp"
#include "Support/ChildProcess.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <optional>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

namespace ostrel {
namespace {

// How the beep reached the sound server against the flash: the flash was shown while the painter's
// call ran, so the beep came between `latest` and `earliest` seconds after it.
struct BeepAfterFlash {
    double earliest = 0;
    double latest = 0;
};

// Where a file read back shows a flash and the beep played with it, against when they happened:
// how far the sound lies outside the span in which the picture puts the flash (the file holds the
// pictures the encoder was sent, each at its capture time, so the flash came after the last dark
// frame and by the first bright one), once the beep's own way to the microphone is taken off. Sets `failure` instead when
// the file holds no flash or no beep.
struct FlashOffset {
    double drift = 0; // seconds, 0 when the sound lies in the picture's span
    double shownAt = 0; // the first bright frame's time in the file
    std::string figures;
    std::string failure;
};

// A file read back from the ingest: its frames' brightness and its sound.
struct ReadBack {
    std::vector<std::pair<double, double>> frames;
    std::vector<float> sound;
    double soundStart = 0;
    std::string failure;
};

ReadBack readBack(const std::filesystem::path& file)
{
    ReadBack read;
    read.frames = testing::brightness(file);
    const auto probed = testing::probe(file);
    const auto audio = probed ? probed->first("audio") : std::nullopt;
    if (read.frames.size() < 2 || !audio) {
        read.failure = "no picture or no sound in " + file.string();
        return read;
    }
    read.sound = testing::decodedSound(file);
    read.soundStart = audio->startTime;
    return read;
}

// The first flash that begins at or after `from` seconds of the file, its beep looked for from
// `lookBack` seconds before it.
FlashOffset measureFlash(const ReadBack& read, BeepAfterFlash beep, double from = 0, double lookBack = 1.0)
{
    FlashOffset measured;
    if (!read.failure.empty()) {
        measured.failure = read.failure;
        return measured;
    }
    const auto& frames = read.frames;
    auto shown = frames.begin() + 1;
    while (shown != frames.end() && !(shown->first >= from && shown->second > 200 && std::prev(shown)->second <= 200))
        ++shown;
    if (shown == frames.end()) {
        const auto brightest = std::max_element(frames.begin(), frames.end(),
            [](const auto& a, const auto& b) { return a.second < b.second; });
        measured.failure = "no flash after " + std::to_string(from) + " s (" + std::to_string(frames.size())
            + " frames to " + std::to_string(frames.back().first) + " s, brightest " + std::to_string(brightest->second)
            + " at " + std::to_string(brightest->first) + " s)";
        return measured;
    }
    measured.shownAt = shown->first;
    const auto heard = testing::firstLoud(read.sound, read.soundStart, std::prev(shown)->first - lookBack);
    if (!heard) {
        measured.failure = "no beep after " + std::to_string(from) + " s";
        return measured;
    }
    // Where the sound puts the flash.
    const double soundEarliest = *heard - beep.latest;
    const double soundLatest = *heard - beep.earliest;
    const double earliest = std::prev(shown)->first;
    const double latest = shown->first;
    measured.drift = std::max({earliest - soundLatest, soundEarliest - latest, 0.0});
    measured.figures = "picture puts the flash between " + std::to_string(earliest) + " and " + std::to_string(latest)
        + " s, the sound between " + std::to_string(soundEarliest) + " and " + std::to_string(soundLatest) + " s";
    return measured;
}

FlashOffset measureFlash(const std::filesystem::path& file, BeepAfterFlash beep)
{
    return measureFlash(readBack(file), beep);
}

// How long `read` shows the flash that begins at `shownAt` seconds: to its first dark frame after.
double flashLength(const ReadBack& read, double shownAt)
{
    for (const auto& [time, brightness] : read.frames)
        if (time > shownAt && brightness <= 200)
            return time - shownAt;
    return read.frames.back().first - shownAt;
}

// The longest stretch without a picture in `read` that overlaps `from` to `to` seconds.
double longestGap(const ReadBack& read, double from, double to)
{
    double longest = 0;
    for (std::size_t i = 1; i < read.frames.size(); ++i) {
        const double before = read.frames[i - 1].first;
        const double after = read.frames[i].first;
        if (after >= from && before <= to)
            longest = std::max(longest, after - before);
    }
    return longest;
}

// How many slots the studio has sent its last picture again for, as no new one had come from the
// program in time (what the frame-rate tile takes off the pictures sent), from the health file it
// writes each second while live; nothing while there is none to read.
std::optional<std::int64_t> repeatedPictures()
{
    const auto file = LegacyPaths {testing::TestHome::path()}.dotOstrel() / HomeFiles::liveHealth;
    std::error_code error;
    if (!std::filesystem::exists(file, error))
        return std::nullopt;
    try {
        return LiveHealthSnapshot::fromJSON(nlohmann::json::parse(testing::readText(file))).encoder.missedFrames;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Where, from `from` seconds of `read`, the stream first sent a picture for every slot of
// `frameInterval` seconds for `length` seconds on end: none skipped, so no two pictures more than
// one and a half slots apart.
std::optional<double> firstUnskipped(const ReadBack& read, double from, double frameInterval, double length)
{
    std::optional<double> since;
    for (std::size_t i = 1; i < read.frames.size(); ++i) {
        const double before = read.frames[i - 1].first;
        const double after = read.frames[i].first;
        if (after < from)
            continue;
        if (after - before > 1.5 * frameInterval) {
            since.reset();
            continue;
        }
        if (!since)
            since = std::max(before, from);
        if (after - *since >= length)
            return since;
    }
    return std::nullopt;
}

std::string environmentOr(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

// The stream's picture and sound reach `stream` at the ingest.
bool ingestSends(const std::string& stream)
{
    const ProcessResult read = runProcess({.program = "/usr/bin/ffprobe", .arguments = {"-v", "error", "-rw_timeout",
        "5000000", "-show_entries", "stream=codec_name", "-of", "csv=p=0", stream}}, 15s);
    return read.output.find("h264") != std::string::npos && read.output.find("aac") != std::string::npos;
}

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(StudioStreamRealTime, BehindAnEncoderSlowerThanRealTimeTwoIngestsGetACurrentPictureInStepAndNoRestart)
{
    if (const auto missing = liveServicesMissing())
        GTEST_SKIP() << *missing;
    LiveDesk desk;
    ASSERT_NO_FATAL_FAILURE(expectUsable(desk));
    auto& [content, input, painter, keyring] = desk;
    std::vector<std::string> streams;
    // Two destinations have two addresses: the same ingest, reached by address and by name.
    for (const std::string host : {"127.0.0.1", "localhost"}) {
        const std::string key = "slow-" + host + "-" + std::to_string(::getpid());
        streams.push_back(ingestDestination(key, "Ingest " + host, host) + "/" + key);
    }
    testing::SoundPulse pulse;
    ASSERT_TRUE(testing::until([&] { return pulse.isPlaying(); }, 10s));
    testing::ReferenceEar ear;
    ASSERT_TRUE(ear.listening());
    // The encoder takes 20 pictures a second of the 30 the studio offers, until the rate file says
    // otherwise. For the runs by hand: OSTREL_TEST_SLOW_ENCODER_RATE sets that rate (0: the
    // encoder's own speed, to try the session on a busy machine as it is) and
    // OSTREL_TEST_STREAM_SECONDS the seconds before the speed comes back.
    const std::string slowRate = environmentOr("OSTREL_TEST_SLOW_ENCODER_RATE", "20");
    const bool slowed = std::atof(slowRate.c_str()) > 0;
    const auto rate = testing::TestHome::path() / "encoder-rate";
    testing::writeText(rate, slowRate);
    const std::filesystem::path shots = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";
    const auto studio = startStudio({}, testing::TestHome::path(),
        {{"FFMPEG_PATH", OSTREL_PROGRAM_OSTREL_SLOW_FFMPEG}, {"OSTREL_SLOW_FFMPEG_CONTROL", rate.string()}});
    std::optional<ShareableWindow> window;
    ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, *studio, window));
    ASSERT_NO_FATAL_FAILURE(pressGoLive(input, window->frame, shots / "live-slow-encoder.png"));
    for (const auto& stream : streams)
        ASSERT_TRUE(testing::until([&] { return ingestSends(stream); }, 60s)) << stream << "\n" << studio->standardError();
    const auto part = recordingPart();
    // The frame-rate tile shows the rate sent.
    (void)screenshot(window->frame, shots / "live-slow-encoder-stats.png");
    const auto dark = painter.window({.x = 0, .y = 0, .width = 4000, .height = 3000, .colour = 0x202020, .overrideRedirect = true});

    // Three minutes slow, then ten seconds at full speed, a flash and its beep each second, both
    // ingests read all the while.
    const int slowFlashes = std::atoi(environmentOr("OSTREL_TEST_STREAM_SECONDS", "180").c_str());
    const int flashes = slowFlashes + 10;
    // The readers read past the last flash with room for a busy machine's wait before the first.
    const int readSeconds = flashes + 10;
    std::vector<std::filesystem::path> files;
    std::vector<std::unique_ptr<ChildProcess>> readers;
    for (std::size_t i = 0; i < streams.size(); ++i) {
        files.push_back(testing::TestHome::path() / ("ingest-slow-" + std::to_string(i) + ".mkv"));
        readers.push_back(ChildProcess::launch({.program = "/usr/bin/ffmpeg", .arguments = {"-v", "error", "-rw_timeout",
            "5000000", "-i", streams[i], "-t", std::to_string(readSeconds), "-c", "copy", "-y", files.back().string()}}));
    }
    for (std::size_t i = 0; i < files.size(); ++i)
        ASSERT_TRUE(testing::until([&] {
            std::error_code error;
            return std::filesystem::file_size(files[i], error) > 100000 && !error;
        }, 20s)) << "the reader gets the stream\n" << readers[i]->standardError();
    const auto said = [&](const std::string& text) { return studio->standardError().find(text) != std::string::npos; };
    std::vector<BeepAfterFlash> beeps;
    std::vector<std::chrono::steady_clock::time_point> shownAt;
    std::optional<std::chrono::steady_clock::time_point> restored;
    std::string slowLog;
    std::optional<double> keptUpAfter;
    int skippedFlashes = 0; // in the live take, between two pictures a stream sent
    // The studio's count of pictures sent again, read before each flash and after the last.
    std::vector<std::int64_t> repeats;
    const auto readRepeats = [&] { repeats.push_back(repeatedPictures().value_or(repeats.empty() ? 0 : repeats.back())); };
    // The return is said once no slot has been skipped for a while: looked for before each flash
    // and while the readers read on past the last one.
    const auto noteKeptUp = [&] {
        if (restored && !keptUpAfter && said("the program encoder keeps up again"))
            keptUpAfter = std::chrono::duration<double>(std::chrono::steady_clock::now() - *restored).count();
    };
    // Seconds from the speed's return to where a stream first sent every slot for two seconds.
    std::optional<double> unskippedAfter;
    const auto start = std::chrono::steady_clock::now() + 500ms;
    for (int i = 0; i < flashes; ++i) {
        const auto due = start + std::chrono::seconds(i);
        ASSERT_TRUE(testing::until([&] { return std::chrono::steady_clock::now() >= due; }, 5s));
        if (i == slowFlashes) {
            slowLog = studio->standardError();
            testing::writeText(rate, "0");
            restored = std::chrono::steady_clock::now();
        }
        noteKeptUp();
        readRepeats();
        const auto beepAsked = std::chrono::steady_clock::now();
        pulse.beep();
        const auto flashAsked = std::chrono::steady_clock::now();
        const auto flash = painter.window({.x = 0, .y = 0, .width = 4000, .height = 3000, .colour = 0xFFFFFF, .overrideRedirect = true});
        const auto flashShown = std::chrono::steady_clock::now();
        ASSERT_TRUE(testing::until([&] { return std::chrono::steady_clock::now() - flashAsked >= 200ms; }, 2s));
        painter.unmap(flash);
        ASSERT_TRUE(testing::until([&] { return ear.beepAfter(beepAsked).has_value(); }, 5s)) << "beep " << i;
        const auto beepHeard = *ear.beepAfter(beepAsked);
        shownAt.push_back(flashShown);
        beeps.push_back({std::chrono::duration<double>(beepHeard - flashShown).count(),
            std::chrono::duration<double>(beepHeard - flashAsked).count()});
    }
    readRepeats();
    ASSERT_TRUE(testing::until([&] {
        noteKeptUp();
        return std::ranges::none_of(readers, [](const auto& reader) { return reader->isRunning(); });
    }, 60s)) << "the readers end\n" << studio->standardError();
    if (restored && !keptUpAfter)
        (void)testing::until([&] { return said("the program encoder keeps up again"); }, 5s);
    noteKeptUp();
    for (auto& reader : readers)
        ASSERT_TRUE(reader->waitFor(60s)) << "the reader ends\n" << reader->standardError() << "\n" << studio->standardError();
    painter.unmap(dark);
    (void)screenshot(window->frame, shots / "live-slow-encoder-end.png");
    studio->terminate();
    const auto ended = studio->waitFor(60s);
    if (!ended)
        studio->kill();
    ASSERT_TRUE(ended.has_value());

    // Each flash is looked for where the first one puts it in a file, by the clock.
    const auto timeIn = [&](const FlashOffset& first, std::chrono::steady_clock::time_point at) {
        return first.shownAt + std::chrono::duration<double>(at - shownAt.front()).count();
    };
    const auto expectedIn = [&](const FlashOffset& first, int i) { return timeIn(first, shownAt[std::size_t(i)]); };
    const auto flashIn = [&](const ReadBack& read, const FlashOffset& first, int i) -> std::optional<FlashOffset> {
        const double expected = expectedIn(first, i);
        const FlashOffset measured = measureFlash(read, beeps[std::size_t(i)], expected - 0.4, 0.5);
        if (!measured.failure.empty() || measured.shownAt > expected + 0.6)
            return std::nullopt;
        return measured;
    };
    // The live take is the program as the compositor made it: a flash it never got (a capture that
    // stalled longer than the flash) cannot reach the stream either.
    ASSERT_TRUE(part) << "the live take records";
    const ReadBack take = readBack(part->parent_path() / part->stem());
    ASSERT_EQ(take.failure, "");
    const FlashOffset takeFirst = measureFlash(take, beeps.front(), 0, 0.5);
    ASSERT_EQ(takeFirst.failure, "");
    for (std::size_t file = 0; file < files.size(); ++file) {
        SCOPED_TRACE(streams[file]);
        const ReadBack read = readBack(files[file]);
        ASSERT_EQ(read.failure, "");
        const FlashOffset first = measureFlash(read, beeps.front(), 0, 0.5);
        ASSERT_EQ(first.failure, "");
        double worst = 0;
        int missing = 0;
        if (restored) {
            const double restoredIn = timeIn(first, *restored);
            if (const auto from = firstUnskipped(read, restoredIn, 1.0 / 30, 2.0))
                unskippedAfter = std::min(unskippedAfter.value_or(*from - restoredIn), *from - restoredIn);
        }
        for (int i = 0; i < flashes; ++i) {
            const auto found = flashIn(read, first, i);
            if (!found) {
                ++missing;
                const auto inTake = flashIn(take, takeFirst, i);
                if (!inTake) {
                    std::cout << "flash " << i << " never reached the program picture\n";
                    continue;
                }
                // An encoder too slow for the machine has slots skipped, and a flash that falls
                // between two pictures sent is skipped with them; one the stream had a picture for
                // is lost.
                const double expected = expectedIn(first, i);
                const double shown = flashLength(take, inTake->shownAt);
                const double gap = longestGap(read, expected - 0.4, expected + 0.6);
                // A program picture that came later than its slot's sending is too late for a
                // stream that stays current: the slot had the last picture again, counted by the
                // studio (the health file is written each second, so two seconds take that in).
                const std::int64_t repeatedThen = repeats[std::min(std::size_t(i) + 2, repeats.size() - 1)] - repeats[std::size_t(i)];
                if (gap >= shown) {
                    ++skippedFlashes;
                    std::cout << "flash " << i << " (" << shown << " s in the program) fell between pictures sent "
                              << gap << " s apart\n";
                } else if (repeatedThen > 0) {
                    std::cout << "flash " << i << " (" << shown << " s in the program) came too late for the stream: "
                              << repeatedThen << " slots around it had the last picture again\n";
                } else {
                    ADD_FAILURE() << "flash " << i << " is in the live take for " << shown
                                  << " s but not in the stream, which sent pictures at most " << gap
                                  << " s apart there and none of them again";
                }
                continue;
            }
            const FlashOffset& measured = *found;
            worst = std::max(worst, measured.drift);
            // The picture is current: every flash shows, never far from its beep.
            EXPECT_LT(measured.drift, 0.5) << "flash " << i << ": " << measured.figures;
            const bool measuredSpan = (i >= 55 && i < 65) || (i >= slowFlashes - 10 && i < slowFlashes) || i >= flashes - 5;
            if (measuredSpan) {
                EXPECT_LT(measured.drift, 0.050) << "flash " << i << ": " << measured.figures;
            }
        }
        if (missing > 0) // kept for the record
            std::filesystem::copy_file(files[file], shots / files[file].filename(), std::filesystem::copy_options::overwrite_existing);
        RecordProperty("worst_sound_outside_picture_" + std::to_string(file), std::to_string(worst));
        std::cout << streams[file] << ": worst sound outside the picture " << worst << " s\n";
    }
    // Overloaded, said once while the encoder was slow; no restart. Kept up again, said once a
    // stream sent every slot for the two seconds that takes (a machine busy enough may overload it
    // again after that). Where even the encoder's own speed is too slow for the machine (two cores
    // beside the studio's own work) it goes on skipping a slot now and then, which a read-back
    // need not show (the next slot's picture may be the one captured for the skipped slot), and
    // says it later or is rightly still overloaded; how soon the return to every slot is said is
    // the session's own unit tests' to hold on any machine.
    const std::string log = studio->standardError();
    if (slowed) {
        EXPECT_EQ(occurrences(slowLog, "the program encoder is overloaded"), 1U) << log;
        EXPECT_EQ(occurrences(slowLog, "keeps up again"), 0U) << log;
        if (unskippedAfter) {
            ASSERT_TRUE(keptUpAfter.has_value()) << "every slot sent for two seconds from " << *unskippedAfter
                                                 << " s after the speed came back, and never said\n" << log;
            std::cout << "kept up again, said " << *keptUpAfter << " s after the speed came back, every slot sent from "
                      << *unskippedAfter << " s\n";
        } else {
            std::cout << "the encoder skipped slots to the end at its own speed too\n";
        }
    }
    // Flashes skipped with the slots are never skipped without a word.
    if (skippedFlashes > 0) {
        EXPECT_GE(occurrences(log, "the program encoder is overloaded"), 1U) << skippedFlashes << " flashes skipped\n" << log;
    }
    EXPECT_EQ(occurrences(log, "the program encoder starts again"), 0U) << log;
    EXPECT_EQ(occurrences(log, "more than one second behind"), 0U) << log;
    std::cout << "The studio's log:\n" << log;
}

TEST(StudioStreamRealTime, TheStreamAtTheIngestCarriesAFlashAndItsBeepTogetherAndAgainAfterAReconnect)
{
    if (const auto missing = liveServicesMissing())
        GTEST_SKIP() << *missing;
    LiveDesk desk;
    ASSERT_NO_FATAL_FAILURE(expectUsable(desk));
    auto& [content, input, painter, keyring] = desk;
    const std::string key = "in-step-" + std::to_string(::getpid());
    const std::string stream = ingestDestination(key) + "/" + key;
    // The microphone hears the tests' sound server, where the beeps are played with little delay;
    // the reference ear hears when each really got there.
    testing::SoundPulse pulse;
    ASSERT_TRUE(testing::until([&] { return pulse.isPlaying(); }, 10s));
    testing::ReferenceEar ear;
    ASSERT_TRUE(ear.listening());

    const std::filesystem::path shots = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";
    const auto studio = startStudio();
    std::optional<ShareableWindow> window;
    ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, *studio, window));
    ASSERT_NO_FATAL_FAILURE(pressGoLive(input, window->frame, shots / "live-in-step.png"));
    const auto sending = [&] { return ingestSends(stream); };
    ASSERT_TRUE(testing::until(sending, 40s)) << "the ingest receives picture and sound\n" << studio->standardError();
    const auto part = recordingPart();
    ASSERT_TRUE(part) << "the live take records";
    // A dark screen over everything, the studio's window too, for the flashes to show against.
    const auto dark = painter.window({.x = 0, .y = 0, .width = 4000, .height = 3000, .colour = 0x202020, .overrideRedirect = true});

    // Reads ten seconds of the stream at the ingest, flashing the screen white with a beep once the
    // first of them has come, and measures the pair in what it read. The reader is given room: just
    // after a reconnect the ingest may hand over what it holds in a burst, ahead of the clock.
    int flashes = 0;
    BeepAfterFlash firstBeep;
    const auto flashAndRead = [&](const std::string& label) {
        const std::filesystem::path file = testing::TestHome::path() / ("ingest-" + label + ".mkv");
        const auto reader = ChildProcess::launch({.program = "/usr/bin/ffmpeg", .arguments = {"-v", "error",
            "-rw_timeout", "5000000", "-i", stream, "-t", "10", "-c", "copy", "-y", file.string()}});
        ASSERT_TRUE(testing::until([&] {
            std::error_code error;
            return std::filesystem::file_size(file, error) > 100000 && !error;
        }, 20s)) << "the reader gets the stream\n" << reader->standardError();
        const auto beepAsked = std::chrono::steady_clock::now();
        pulse.beep();
        const auto flashAsked = std::chrono::steady_clock::now();
        const auto flash = painter.window({.x = 0, .y = 0, .width = 4000, .height = 3000, .colour = 0xFFFFFF, .overrideRedirect = true});
        const auto flashShown = std::chrono::steady_clock::now();
        ++flashes;
        ASSERT_TRUE(testing::until([&] { return ear.beepAfter(beepAsked).has_value(); }, 5s)) << "the beep reached the sound server";
        const auto beepHeard = *ear.beepAfter(beepAsked);
        const BeepAfterFlash beep {std::chrono::duration<double>(beepHeard - flashShown).count(),
            std::chrono::duration<double>(beepHeard - flashAsked).count()};
        if (flashes == 1)
            firstBeep = beep;
        ASSERT_TRUE(testing::until([&] { return std::chrono::steady_clock::now() - flashShown > 400ms; }, 2s));
        painter.unmap(flash);
        const auto ended = reader->waitFor(30s);
        ASSERT_TRUE(ended) << "the reader ends after ten seconds";
        const FlashOffset measured = measureFlash(file, beep);
        ASSERT_EQ(measured.failure, "") << reader->standardError();
        RecordProperty("sound_outside_picture_" + label, std::to_string(measured.drift));
        std::cout << label << ": " << measured.figures << "\n";
        EXPECT_LT(measured.drift, 0.040) << label << ": " << measured.figures;
    };
    ASSERT_NO_FATAL_FAILURE(flashAndRead("first"));

    // The destination's connection is cut: it retries, rejoins, and the stream is in step again.
    const auto forwarders = testing::childrenWith(studio->pid(), "/live/" + key);
    ASSERT_EQ(forwarders.size(), 1u) << "one forwarder sends to the ingest";
    ::kill(forwarders.front(), SIGKILL);
    const auto said = [&](const std::string& text) { return studio->standardError().find(text) != std::string::npos; };
    ASSERT_TRUE(testing::until([&] { return said("is live again after retry 1."); }, 30s)) << studio->standardError();
    ASSERT_TRUE(testing::until(sending, 20s)) << "the ingest receives the stream again";
    ASSERT_NO_FATAL_FAILURE(flashAndRead("after-reconnect"));
    EXPECT_EQ(flashes, 2);
    painter.unmap(dark);

    studio->terminate();
    const auto ended = studio->waitFor(60s);
    if (!ended)
        studio->kill();
    ASSERT_TRUE(ended.has_value());
    // The live take saved at the quit holds the first flash as the stream did.
    const std::filesystem::path take = part->parent_path() / part->stem();
    const FlashOffset kept = measureFlash(take, firstBeep);
    ASSERT_EQ(kept.failure, "");
    std::cout << "live take: " << kept.figures << "\n";
    EXPECT_LT(kept.drift, 0.040) << "the live take: " << kept.figures;
    // What a person reads after the failure: the destination's retry and its reason, its return,
    // the session's end; and none of the encoders' own chatter.
    const std::string log = studio->standardError();
    for (const std::string line : {"Live: going live to Ingest", "failed (", "retry 1 of 5 in 1 s.", "is live again",
             "Live: the session was stopped."})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(log.find("[libx264 @"), std::string::npos) << log;
    EXPECT_EQ(log.find(key), std::string::npos) << "the stream key never shows\n" << log;
    std::cout << "The studio's log:\n" << log;
}

} // namespace
} // namespace ostrel
