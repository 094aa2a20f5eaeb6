#include "Editor/ExportProbe.hpp"
#include "Editor/ExportRun.hpp"
#include "Takes/CaptionTrack.hpp"
#include "Takes/TakePaths.hpp"
#include "Support/FakeFileManager.hpp"
#include "Support/FileManager.hpp"
#include "Support/Log.hpp"

#include "ProcessChildren.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <mutex>
#include <stop_token>
#include <thread>

namespace fs = std::filesystem;

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using TakeExport::Cut;
using testing::readText;
using testing::TestHome;
using testing::writeText;

// Records every launch and writes the last argument as ffmpeg would, with the launch's number in it.
struct RecordingLauncher {
    struct Launch {
        std::vector<std::string> arguments;
        std::string list; // list.txt of the scratch folder while the launch ran
    };
    // In launch order; its size also numbers the fake movies, so "movie 1" in an output proves
    // that the first launch produced it.
    std::vector<Launch> launches;
    // Left empty it matches no output, and every launch succeeds.
    std::string failAt; // an output file name whose render fails
    std::mutex mutex;

    // The returned function keeps a pointer to this recorder, so the recorder must outlive every
    // run that uses it.
    TakeExport::Launcher launcher()
    {
        return [this](const std::string&, const std::vector<std::string>& arguments) -> std::string {
            // Held for the whole launch, so the number written into the movie belongs to the entry
            // just appended.
            std::lock_guard held(mutex);
            const fs::path output = arguments.back();
            launches.push_back({arguments, readText(output.parent_path() / "list.txt")});
            // A failing launch is still recorded but writes no file; its text is what run hands
            // back to the caller.
            if (output.filename() == failAt)
                return "Conversion failed!";
            writeText(output, "movie " + std::to_string(launches.size()));
            return {};
        };
    }
};

// Only names the take, without creating it, which is enough for launchers that never open their
// input. Captions, mix arguments and a refusal stay at their defaults until a test sets them.
TakeExport::Plan planOf(std::vector<Cut> cuts, const fs::path& output)
{
    TakeExport::Plan plan;
    plan.program = "/usr/bin/ffmpeg";
    plan.input = (TestHome::path() / "take.mp4").string();
    plan.output = output.string();
    plan.cuts = std::move(cuts);
    return plan;
}

// Goes by the name's prefix alone, so a hidden copy of the movie counts as well as a folder. It
// looks at one level only, and the folder must exist or the iterator throws.
std::vector<fs::path> scratchFolders(const fs::path& folder)
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with(".zephyl-export"))
            found.push_back(entry.path());
    }
    return found;
}

TEST(ExportRun, OneCutIsEncodedOnceAndThreeCutsAreJoinedInOrder)
{
    const auto output = TestHome::path() / "out/take-export.mp4";
    RecordingLauncher single;
    EXPECT_EQ(TakeExport::run(planOf({{0, 3000, "", "", false}}, output), FileManager::standard(), single.launcher(), {}), "");
    ASSERT_EQ(single.launches.size(), 1u);
    EXPECT_EQ(fs::path(single.launches[0].arguments.back()).filename(), "part-0.mp4");
    EXPECT_EQ(readText(output), "movie 1");

    RecordingLauncher three;
    const auto plan = planOf({{0, 1000, "fps=30", "", false}, {2000, 3000, "fps=30", "/other's.mp4", false},
                                 {4000, 5000, "fps=30", "", false}}, output);
    EXPECT_EQ(TakeExport::run(plan, FileManager::standard(), three.launcher(), {}), "");
    ASSERT_EQ(three.launches.size(), 1u) << "one ffmpeg cuts and joins";
    const auto& arguments = three.launches[0].arguments;
    EXPECT_EQ(fs::path(arguments.back()).filename(), "joined.mp4");
    std::vector<std::string> inputs;
    // Stops one short of the end because each match reads the argument after it.
    for (std::size_t index = 0; index + 1 < arguments.size(); ++index) {
        if (arguments[index] == "-i")
            inputs.push_back(arguments[index + 1]);
    }
    EXPECT_EQ(inputs, (std::vector<std::string>{plan.input, "/other's.mp4", plan.input})) << "a cut's own input wins";
    EXPECT_EQ(readText(output), "movie 1");
    EXPECT_TRUE(scratchFolders(output.parent_path()).empty());
    // The motion file is written beside the output even though the plan holds no motion, with
    // empty lists and the default formats.
    EXPECT_EQ(readText(TakePaths::sibling(output, "motion.json")),
        "{\n  \"beats\": [],\n  \"cues\": [],\n  \"formats\": [\n    \"16:9\",\n    \"9:16\",\n    \"1:1\"\n  ],\n  "
        "\"instances\": [],\n  \"seed\": 1,\n  \"version\": 1\n}\n");
    EXPECT_FALSE(fs::exists(TakeExport::srtURL(output))) << "no captions, no caption file";
}

TEST(ExportRun, AMixPlanRendersToTheScratchFolderNeverToTheOutputItself)
{
    const auto output = TestHome::path() / "out/seq-export.mp4";
    for (const bool endsInOutput : {true, false}) {
        SCOPED_TRACE(endsInOutput);
        RecordingLauncher launcher;
        auto plan = planOf({{0, 1000, "", "", false}}, output);
        // A mix list may or may not end in the output's path. If it does, run swaps that path for
        // one in the scratch folder; if it ends in "-shortest", that stays and the scratch path is
        // added after it.
        plan.mixArguments = {"-y", "-f", "lavfi", "-i", "color", endsInOutput ? output.string() : "-shortest"};
        EXPECT_EQ(TakeExport::run(plan, FileManager::standard(), launcher.launcher(), {}), "");
        ASSERT_EQ(launcher.launches.size(), 1u);
        auto expected = plan.mixArguments;
        if (endsInOutput)
            expected.pop_back();
        const auto& arguments = launcher.launches[0].arguments;
        // The scratch folder's name is not known beforehand, so the last argument is taken from
        // the launch itself; the checks after the comparison then hold it to the right file name
        // and to another folder than the output's.
        expected.push_back(arguments.back());
        EXPECT_EQ(arguments, expected);
        EXPECT_EQ(fs::path(arguments.back()).filename(), "composed.mp4");
        EXPECT_NE(fs::path(arguments.back()).parent_path(), output.parent_path());
    }
}

TEST(ExportRun, AFailedRenderLeavesTheOutputAsItWasAndNoScratchFiles)
{
    const auto output = TestHome::path() / "out/take-export.mp4";
    writeText(output, "the earlier export");
    RecordingLauncher failing;
    failing.failAt = "joined.mp4";
    const auto plan = planOf({{0, 1000, "fps=30", "", false}, {2000, 3000, "fps=30", "", false}, {4000, 5000, "fps=30", "", false}},
        output);
    EXPECT_EQ(TakeExport::run(plan, FileManager::standard(), failing.launcher(), {}), "Conversion failed!");
    // The failure ends the export at once, with no second attempt.
    EXPECT_EQ(failing.launches.size(), 1u);
    EXPECT_EQ(readText(output), "the earlier export");
    EXPECT_TRUE(scratchFolders(output.parent_path()).empty());

    // Reports success without writing anything, so run has to look for the file itself instead of
    // relying on the empty answer.
    const auto silent = [](const std::string&, const std::vector<std::string>&) { return std::string(); };
    EXPECT_EQ(TakeExport::run(planOf({{0, 1000, "", "", false}}, output), FileManager::standard(), silent, {}), "ffmpeg failed")
        << "a clean exit without the file is no export";
    EXPECT_EQ(readText(output), "the earlier export");

    auto refused = planOf({{0, 1000, "", "", false}}, output);
    refused.refusal = "The video track is hidden. Show it before export.";
    // The silent launcher would lead to "ffmpeg failed", so getting the refusal back, and below it
    // the sentence about missing clips, shows that both are decided before any render result
    // counts.
    EXPECT_EQ(TakeExport::run(refused, FileManager::standard(), silent, {}), refused.refusal);
    EXPECT_EQ(TakeExport::run(planOf({}, output), FileManager::standard(), silent, {}), "the edit needs at least one clip");
}

TEST(ExportRun, ASuccessfulRenderReplacesTheOutputInOneStepOrThroughAHiddenCopy)
{
    const auto output = TestHome::path() / "out/take-export.mp4";
    writeText(output, "the earlier export");
    RecordingLauncher launcher;
    FakeFileManager noRename;
    // One refused rename closes the direct way to the output and forces the hidden copy, whose own
    // rename onto the output can then succeed.
    noRename.fail(FileOperation::rename, "take-export.mp4", /*times=*/1);
    EXPECT_EQ(TakeExport::run(planOf({{0, 1000, "", "", false}}, output), noRename, launcher.launcher(), {}), "");
    EXPECT_EQ(readText(output), "movie 1");
    EXPECT_TRUE(scratchFolders(output.parent_path()).empty()) << "neither the scratch folder nor the hidden copy stays";
}

TEST(ExportRun, ASecondExportToTheSameOutputIsRefusedWhileTheFirstRuns)
{
    const auto output = TestHome::path() / "out/take-export.mp4";
    // Hold the first export inside its launcher: `started` says that it got there, `release` lets
    // it go on. Both are atomic because two threads use them.
    std::atomic<bool> started = false;
    std::atomic<bool> release = false;
    const TakeExport::Launcher slow = [&](const std::string&, const std::vector<std::string>& arguments) {
        started = true;
        while (!release)
            std::this_thread::yield();
        writeText(arguments.back(), "first");
        return std::string();
    };
    // Written by the other thread without a lock, so it may be read only after the join.
    std::string first = "not run";
    std::thread running([&] { first = TakeExport::run(planOf({{0, 1000, "", "", false}}, output), FileManager::standard(), slow, {}); });
    ASSERT_TRUE(testing::until([&] { return started.load(); }, 10s));
    RecordingLauncher second;
    // The same file spelled with an extra "." in its path. The refusal must compare where the
    // paths lead, not their text.
    const auto spelled = output.parent_path() / "." / output.filename();
    EXPECT_EQ(TakeExport::run(planOf({{0, 1000, "", "", false}}, spelled), FileManager::standard(), second.launcher(), {}),
        "An export is already running.");
    EXPECT_TRUE(second.launches.empty());
    // Has to come before the join, since the first launcher spins until it sees this.
    release = true;
    running.join();
    EXPECT_EQ(first, "");
    // The output is free again once the first export has returned.
    EXPECT_EQ(TakeExport::run(planOf({{0, 1000, "", "", false}}, output), FileManager::standard(), second.launcher(), {}), "");
}

TEST(ExportRun, CaptionsBecomeASoftEnglishTrackAndAnSrtBesideTheOutput)
{
    const auto output = TestHome::path() / "out/take-export.mp4";
    RecordingLauncher launcher;
    auto plan = planOf({{0, 3000, "", "", false}}, output);
    plan.captions = {{0, 1500, "Hello there", 0, 1}, {1500, 2500, "again", 2, 2}};
    EXPECT_EQ(TakeExport::run(plan, FileManager::standard(), launcher.launcher(), {}), "");
    // The first launch renders the cut, the second adds the subtitles to that finished part.
    ASSERT_EQ(launcher.launches.size(), 2u);
    const auto& arguments = launcher.launches[1].arguments;
    // The scratch folder is read off the recorded output path, then used to build the whole
    // expected list.
    const auto folder = fs::path(arguments.back()).parent_path();
    EXPECT_EQ(arguments, TakeExport::captionArguments(folder / "part-0.mp4", folder / "captions.srt", folder / "captioned.mp4"));
    // The file beside the output carries the same text that CaptionTrack makes from the plan's
    // captions.
    EXPECT_EQ(readText(TestHome::path() / "out/take-export.srt"), CaptionTrack::srt(plan.captions));
}

TEST(ExportRun, ArgumentListsAreExact)
{
    // A muted cut takes its sound from a second, silent input as long as the cut, 4000 less 1500
    // or 2.500 s, and maps 1:a:0 instead of the take's own track. The flag after the cut adds the
    // fixed rate and the two channels.
    EXPECT_EQ(TakeExport::cutArguments("/in.mp4", "/p.mp4", {1500, 4000, "fps=30", "", true}, true, ColourMatrix::bt709),
        (std::vector<std::string>{"-y", "-hide_banner", "-loglevel", "error", "-ss", "1.500", "-to", "4.000", "-i", "/in.mp4",
            "-f", "lavfi", "-t", "2.500", "-i", "anullsrc=channel_layout=stereo:sample_rate=48000", "-vf", "fps=30", "-map",
            "0:v:0", "-map", "1:a:0", "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-colorspace", "bt709",
            "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv", "-c:a", "aac", "-ar", "48000",
            "-ac", "2", "-movflags", "+faststart", "/p.mp4"}));
    // The question mark in "0:a:0?" makes the sound optional, so a take without any still encodes.
    // ffmpeg's name for the bt601 colours is smpte170m.
    EXPECT_EQ(TakeExport::cutArguments("/in.mp4", "/p.mp4", {0, 3000, "", "", false}, false, ColourMatrix::bt601),
        (std::vector<std::string>{"-y", "-hide_banner", "-loglevel", "error", "-ss", "0.000", "-to", "3.000", "-i", "/in.mp4",
            "-map", "0:v:0", "-map", "0:a:0?", "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-colorspace",
            "smpte170m", "-color_primaries", "smpte170m", "-color_trc", "smpte170m", "-color_range", "tv", "-c:a", "aac",
            "-movflags", "+faststart", "/p.mp4"}));
    // The last two numbers of the cut are a frame count and a rate. 74 frames at 30 per second
    // last 2.466667 s, and that replaces the 2.5 s between the cut's times for both silence and
    // output.
    const auto budgeted = TakeExport::cutArguments("/in.mp4", "/p.mp4", {1500, 4000, "fps=30", "", true, 74, 30}, false,
        ColourMatrix::bt709);
    EXPECT_EQ(budgeted[13], "2.466667") << "the silence lasts as long as the frames";
    EXPECT_EQ((std::vector<std::string>(budgeted.end() - 7, budgeted.end())),
        (std::vector<std::string>{"-frames:v", "74", "-t", "2.466667", "-movflags", "+faststart", "/p.mp4"}));
    // A join starts each part on the frame time nearest its cut's start, seeks there without losing
    // that frame, and holds picture and sound to the part's frames.
    const std::vector<Cut> cuts{{1516, 2000, "fps=30", "/a.mp4", false, 15, 30}, {3000, 4016, "", "/b.mp4", true, 30, 30}};
    // 1516 ms is frame 45.48 at 30 per second; the nearest, 45, lies at 1.5 s, and 15 frames make
    // 0.5 s. The second part is muted, so its sound comes from anullsrc although its file is still
    // read for the picture.
    EXPECT_EQ(TakeExport::joinArguments(cuts, "/j.mp4", true, true, ColourMatrix::bt709),
        (std::vector<std::string>{"-y", "-hide_banner", "-loglevel", "error", "-ss", "1.500000", "-t", "0.500000", "-i",
            "/a.mp4", "-ss", "3.000000", "-t", "1.000000", "-i", "/b.mp4", "-filter_complex",
            "[0:v]trim=start=0.000000:end=0.500000,setpts=PTS-0.000000/TB,fps=30:start_time=0,fps=30,"
            "tpad=stop_mode=clone:stop=-1,trim=end_frame=15[v0];"
            "[0:a]atrim=start=0.000000:end=0.500000,asetpts=PTS-0.000000/TB,aresample=async=1:first_pts=0,apad,"
            "atrim=end=0.500000[a0];"
            "[1:v]trim=start=0.000000:end=1.000000,setpts=PTS-0.000000/TB,fps=30:start_time=0,"
            "tpad=stop_mode=clone:stop=-1,trim=end_frame=30[v1];"
            "anullsrc=channel_layout=stereo:sample_rate=48000,apad,atrim=end=1.000000[a1];"
            "[v0][a0][v1][a1]concat=n=2:v=1:a=1[v][a]",
            "-map", "[v]", "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-colorspace", "bt709",
            "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv", "-map", "[a]", "-c:a", "aac", "-ar",
            "48000", "-ac", "2", "-movflags", "+faststart", "/j.mp4"}));
    // Cuts that follow each other closely in one source share one reading of it; one further on than
    // a key-frame interval, or one that goes back, reads it again from a seek. Without sound there is
    // no sound track.
    const auto quiet = TakeExport::joinArguments({{1000, 2000, "", "/a.mp4", false, 30, 30},
                                                     {3016, 4000, "", "/a.mp4", false, 30, 30},
                                                     {9000, 9500, "", "/a.mp4", false, 15, 30},
                                                     {0, 500, "", "/a.mp4", false, 15, 30}},
        "/j.mp4", false, false, ColourMatrix::bt709);
    // 3016 ms snaps to 3.0 s, so one reading from 1.0 s lasting 3.0 s covers the first two cuts.
    // The cut at 9.0 s starts 5 s after that reading ends and the last goes back to 0, so each
    // gets an input of its own. Three inputs of six arguments fill these eighteen places.
    EXPECT_EQ((std::vector<std::string>(quiet.begin() + 4, quiet.begin() + 22)),
        (std::vector<std::string>{"-ss", "1.000000", "-t", "3.000000", "-i", "/a.mp4", "-ss", "9.000000", "-t", "0.500000",
            "-i", "/a.mp4", "-ss", "0.000000", "-t", "0.500000", "-i", "/a.mp4"}));
    // Trim times count from where the input was sought, not from the start of the file: the second
    // cut begins at 3.0 s in a reading that starts at 1.0 s, hence 2.000000. Input numbers and
    // part numbers drift apart here, input 1 feeding part v2.
    EXPECT_EQ(quiet[23],
        "[0:v]split=2[r0v0][r0v1];"
        "[r0v0]trim=start=0.000000:end=1.000000,setpts=PTS-0.000000/TB,fps=30:start_time=0,tpad=stop_mode=clone:stop=-1,"
        "trim=end_frame=30[v0];"
        "[r0v1]trim=start=2.000000:end=3.000000,setpts=PTS-2.000000/TB,fps=30:start_time=0,tpad=stop_mode=clone:stop=-1,"
        "trim=end_frame=30[v1];"
        "[1:v]trim=start=0.000000:end=0.500000,setpts=PTS-0.000000/TB,fps=30:start_time=0,tpad=stop_mode=clone:stop=-1,"
        "trim=end_frame=15[v2];"
        "[2:v]trim=start=0.000000:end=0.500000,setpts=PTS-0.000000/TB,fps=30:start_time=0,tpad=stop_mode=clone:stop=-1,"
        "trim=end_frame=15[v3];"
        "[v0][v1][v2][v3]concat=n=4:v=1:a=0[v]");
    EXPECT_EQ(std::count(quiet.begin(), quiet.end(), "-map"), 1) << "no sound, no sound track";
    // Picture and sound are copied untouched and only the captions are converted, to the text
    // format MP4 holds. The sound is optional here too.
    EXPECT_EQ(TakeExport::captionArguments("/v.mp4", "/c.srt", "/o.mp4"),
        (std::vector<std::string>{"-y", "-hide_banner", "-loglevel", "error", "-i", "/v.mp4", "-i", "/c.srt", "-map", "0:v",
            "-map", "0:a?", "-map", "1:0", "-c:v", "copy", "-c:a", "copy", "-c:s", "mov_text", "-metadata:s:s:0",
            "language=eng", "-movflags", "+faststart", "/o.mp4"}));
    EXPECT_EQ(TakeExport::srtURL("/a/t-export.mp4"), fs::path("/a/t-export.srt"));
}

// A program of our own standing in for ffmpeg or ffprobe: prints `output` and `error`, exits `status`.
fs::path script(const std::string& name, const std::string& output, const std::string& error, int status)
{
    const auto path = TestHome::path() / "bin" / name;
    // The output passes through %s unchanged, but the error text is printf's format, so the shell
    // turns sequences such as \n or \351 in it into bytes. Neither text may contain a single
    // quote, which would end the quoting, and a percent sign in the error would start a
    // conversion.
    writeText(path, "#!/bin/sh\nprintf '%s' '" + output + "'\nprintf '" + error + "' >&2\nexit " + std::to_string(status) + "\n");
    // Without the execute permission the system would refuse to start the script.
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

TEST(ExportRun, TheLauncherReportsTheLastNonBlankErrorLineMadePrintable)
{
    const TakeExport::Launcher launch = TakeExport::watchedFfmpeg(nullptr);
    EXPECT_EQ(launch(script("ffmpeg", "", "", 0), {}), "");
    EXPECT_EQ(launch(script("ffmpeg", "", "first\\n  last line  \\n\\n \\n", 1), {}), "ffmpeg failed: last line");
    // The colour sequences and the control bytes vanish, while the tab becomes a space so that the
    // words stay apart.
    EXPECT_EQ(launch(script("ffmpeg", "", "\\033[31mout.mp4:\\001 Invalid\\tdata\\002 found\\033[0m\\n", 1), {}),
        "ffmpeg failed: out.mp4: Invalid data found");
    // A name in Latin-1, and a sequence cut short, keep each byte as the reader can tell it.
    EXPECT_EQ(launch(script("ffmpeg", "", "caf\\351.mp4: Invalid data \\342\\202 found\\n", 1), {}),
        "ffmpeg failed: caf\\xE9.mp4: Invalid data \\xE2\\x82 found");
    EXPECT_EQ(launch(script("ffmpeg", "", "", 1), {}), "ffmpeg failed");
    // Only the beginning is compared, because the reason after it comes from the system.
    EXPECT_TRUE(launch((TestHome::path() / "nothing").string(), {}).starts_with("ffmpeg did not start: "));
    // A zero exit fails only where ffmpeg says it could not finish the file it was to write last.
    const std::vector<std::string> arguments {"-i", "in.mp4", "part-0.mp4"};
    // What the message names decides: "in.mp4" is an input, so with a zero exit this line is
    // ignored.
    EXPECT_EQ(launch(script("ffmpeg", "", "in.mp4: error while decoding MB 3 4\\n", 0), arguments), "")
        << "damage in what it read";
    // Both lines name part-0.mp4, the last argument, and so fail the export despite the zero exit.
    // Only the reason is kept; the scratch file's name would mean nothing to the reader.
    EXPECT_EQ(launch(script("ffmpeg", "", "Error writing trailer of part-0.mp4: No space left on device\\n"
                                          "Error closing file part-0.mp4: No space left on device\\n", 0), arguments),
        "Export failed: No space left on device.");
    // With no room at all ffmpeg cannot write its movie's header and fails naming only the stream.
    EXPECT_EQ(launch(script("ffmpeg", "", "Could not write header for output file #0 (incorrect codec parameters ?): "
                                          "No space left on device\\nError initializing output stream 0:0 -- \\n", 1),
                  arguments),
        "Export failed: No space left on device.");
}

// A stand-in ffmpeg that says its process id and then hangs, as an ffmpeg stuck on its input does,
// with a helper of its own that ignores SIGTERM and holds its pipes.
fs::path hangingFfmpeg()
{
    const auto path = TestHome::path() / "bin" / "ffmpeg";
    testing::writeStubbornProgram(path);
    return path;
}

TEST(ExportRun, AHangingFfmpegEndsOnCancelOrAtTheStallLimitAndLeavesNoScratchFolder)
{
    const fs::path program = hangingFfmpeg();
    const fs::path folder = TestHome::path() / "takes";
    auto plan = planOf({{0, 1000, "", "", false}}, folder / "take-export.mp4");
    plan.program = program.string();
    // The program puts its process id here, so a file with text in it also means that it is
    // running.
    const auto pidFile = fs::path(program.string() + ".pid");
    // Reads the file at each call, because the second run leaves a new id.
    const auto hungPid = [&] { return static_cast<pid_t>(std::stol(readText(pidFile))); };
    const auto log = TestHome::path() / "export.log";
    ASSERT_TRUE(Log::openFile(log));

    // Shared by the launcher, which watches it, and the thread that sets it.
    const auto cancel = std::make_shared<std::atomic<bool>>(false);
    // Set by the other thread and read only after the join. It starts the clock at the cancel
    // itself, so the time the program took to start does not count.
    std::chrono::steady_clock::time_point cancelled;
    std::thread presenter([&] {
        // Waits for the id so that the cancel meets a running ffmpeg and not one still to be
        // started.
        if (testing::until([&] { return !readText(pidFile).empty(); }, 10s)) {
            cancelled = std::chrono::steady_clock::now();
            *cancel = true;
        }
    });
    EXPECT_EQ(TakeExport::run(plan, FileManager::standard(), TakeExport::watchedFfmpeg(cancel)),
        TakeExport::cancelledSentence);
    presenter.join();
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, 1s);
    // Asks for the whole process group, since the helper ignores SIGTERM and could outlive its
    // parent. The wait allows for processes that take a moment to disappear.
    EXPECT_TRUE(testing::until([&] { return testing::groupMembers(hungPid()).empty(); }, 5s))
        << "the hung ffmpeg or its helper lives on";
    EXPECT_TRUE(scratchFolders(folder).empty());

    // Otherwise the checks after the second run could read the first run's id and find its group
    // already gone.
    fs::remove(pidFile);
    const auto started = std::chrono::steady_clock::now();
    // No cancel flag this time, so only the 2 second limit can end the run.
    EXPECT_EQ(TakeExport::run(plan, FileManager::standard(), TakeExport::watchedFfmpeg(nullptr, 2s)),
        "ffmpeg made no progress for 2 seconds.");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 6s);
    EXPECT_TRUE(testing::until([&] { return testing::groupMembers(hungPid()).empty(); }, 5s));
    EXPECT_TRUE(scratchFolders(folder).empty());
    EXPECT_FALSE(fs::exists(plan.output));
    // Closed before reading. The log covers both runs, so it must name the stall and say nothing
    // of the cancel.
    Log::closeFile();
    const auto lines = readText(log);
    EXPECT_NE(lines.find("Export of take-export.mp4 did not finish: ffmpeg made no progress for 2 seconds."),
        std::string::npos) << lines;
    EXPECT_EQ(lines.find("cancelled"), std::string::npos) << "a cancel is no failure: " << lines;
}

TEST(ExportRun, AnFfmpegWhoseProgressMovesOutlastsTheStallLimit)
{
    // Three seconds of reports that move, then the output: longer than the limit, never still for it.
    const auto path = TestHome::path() / "bin" / "ffmpeg";
    // Each report raises out_time_us and the next follows after 0.3 s, well inside the limit of 1
    // s. The empty loop over the arguments leaves the last one in $last, where the movie is
    // written.
    writeText(path, "#!/bin/sh\nfor i in 1 2 3 4 5 6 7 8 9 10; do echo out_time_us=$i; echo progress=continue;"
                    " sleep 0.3; done\nfor last; do :; done\necho movie > \"$last\"\n");
    fs::permissions(path, fs::perms::owner_all);
    EXPECT_EQ(TakeExport::watchedFfmpeg(nullptr, 1s)(path.string(), {(TestHome::path() / "out.mp4").string()}), "");
    EXPECT_EQ(readText(TestHome::path() / "out.mp4"), "movie\n");
}

TEST(ExportRun, ScratchFoldersACrashLeftAreSweptAndNothingElse)
{
    const fs::path root = TestHome::path() / "Recordings";
    // The entries cover a scratch folder at the root, one deep inside a take's folder and a hidden
    // copy that is a plain file. The notes file lacks only the leading dot, and that alone must
    // save it.
    writeText(root / ".zephyl-export-AbC123" / "part-0.mp4", "part");
    writeText(root / "takes/2026/01/01/take-2026-01-01-0900" / ".zephyl-export-Q1w2E3" / "joined.mp4", "joined");
    writeText(root / "takes/2026/01/01/take-2026-01-01-0900" / ".zephyl-export-5D2F.mp4", "copy");
    writeText(root / "takes/2026/01/01/take-2026-01-01-0900" / "take.mp4", "take");
    writeText(root / "takes/2026/01/01/take-2026-01-01-0900" / "zephyl-export-notes.txt", "kept");
    // A sweep stopped for the exit leaves everything to the next start.
    std::stop_source stopped;
    stopped.request_stop();
    TakeExport::sweepScratch(root, stopped.get_token());
    EXPECT_TRUE(fs::exists(root / ".zephyl-export-AbC123"));
    TakeExport::sweepScratch(root);
    EXPECT_FALSE(fs::exists(root / ".zephyl-export-AbC123"));
    EXPECT_FALSE(fs::exists(root / "takes/2026/01/01/take-2026-01-01-0900" / ".zephyl-export-Q1w2E3"));
    EXPECT_FALSE(fs::exists(root / "takes/2026/01/01/take-2026-01-01-0900" / ".zephyl-export-5D2F.mp4"));
    EXPECT_EQ(readText(root / "takes/2026/01/01/take-2026-01-01-0900" / "take.mp4"), "take");
    EXPECT_EQ(readText(root / "takes/2026/01/01/take-2026-01-01-0900" / "zephyl-export-notes.txt"), "kept");
}

TEST(ExportProbe, LooksBesideTheFfmpegInUseThenBesideTheAppThenOnPathAndInNoFixedFolder)
{
    const fs::path home = TestHome::path();
    // Each folder gets an ffprobe, but the one in "not-executable" cannot be run and has to be
    // passed over.
    for (const char* folder : {"ffmpeg", "app", "on-path", "not-executable"}) {
        writeText(home / folder / "ffprobe", "#!/bin/sh\n");
        fs::permissions(home / folder / "ffprobe", std::string_view(folder) == "not-executable"
            ? fs::perms::owner_read | fs::perms::owner_write : fs::perms::owner_all);
    }
    const std::string ffmpeg = (home / "ffmpeg/ffmpeg").string();
    // A folder without an ffprobe, which sends the search on to the next place.
    const std::string lone = (home / "lone/ffmpeg").string();
    // Before the one good folder come a folder without the program, a blank entry between two
    // colons and a file that may not be executed; none of them may end the search.
    const std::string path = (home / "empty").string() + "::" + (home / "not-executable").string() + ":"
        + (home / "on-path").string();
    // Each of the first three rows takes away the place that answered the row before. The fourth
    // has no ffmpeg and an app folder without ffprobe, and still reaches PATH. An empty result
    // means that none was found.
    const struct {
        std::string ffmpeg;
        std::optional<fs::path> app;
        std::string path;
        std::string found;
    } cases[] = {
        {ffmpeg, home / "app", path, (home / "ffmpeg/ffprobe").string()},
        {lone, home / "app", path, (home / "app/ffprobe").string()},
        {lone, std::nullopt, path, (home / "on-path/ffprobe").string()},
        {"", home / "lone", path, (home / "on-path/ffprobe").string()},
        // This machine's /usr/bin/ffprobe is not found when PATH does not name its folder.
        {lone, std::nullopt, "", ""},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.ffmpeg + " | " + item.path);
        EXPECT_EQ(TakeExport::ffprobeProgram(item.ffmpeg, item.app, item.path, FileManager::standard()), item.found);
    }
}

TEST(ExportProbe, ReadsSizeRateSoundAndItsStartFromFfprobe)
{
    // Only names the folder to look in; this test writes no ffmpeg there.
    const auto ffmpeg = (TestHome::path() / "bin/ffmpeg").string();
    const auto movie = TestHome::path() / "m.mp4";
    script("ffprobe", "1919,1081,30000/1001", "", 0);
    EXPECT_EQ(TakeExport::ffprobeProgram(ffmpeg, FileManager::standard()), (TestHome::path() / "bin/ffprobe").string());
    // Odd sizes go down to the next even number, 1919 by 1081 to 1918 by 1080, as yuv420p video
    // halves the colour planes both ways. The rate is kept both as a number and as the exact
    // fraction.
    EXPECT_EQ(TakeExport::probe(movie, ffmpeg), (TakeExport::Probe{1918, 1080, 30000.0 / 1001, "30000/1001", "", true, 0}));
    script("ffprobe", "1920,1080,0/0", "", 0);
    // 0/0 is no usable rate, so 30 stands in for it.
    EXPECT_EQ(TakeExport::probe(movie, ffmpeg), (TakeExport::Probe{1920, 1080, 30, "30", "", true, 0}));
    // The colour space comes between the size and the rate; a tag it does not name is no tag.
    script("ffprobe", "1920,1080,smpte170m,30/1", "", 0);
    EXPECT_EQ(TakeExport::probe(movie, ffmpeg), (TakeExport::Probe{1920, 1080, 30, "30/1", "", true, 0, ColourMatrix::bt601}));
    script("ffprobe", "640,360,bt709,30/1", "", 0);
    EXPECT_EQ(TakeExport::probe(movie, ffmpeg).matrix(), ColourMatrix::bt709);
    script("ffprobe", "640,360,unknown,30/1", "", 0);
    EXPECT_EQ(TakeExport::probe(movie, ffmpeg), (TakeExport::Probe{640, 360, 30, "30/1", "", true, 0}));
    EXPECT_EQ(TakeExport::probe(movie, ffmpeg).matrix(), ColourMatrix::bt601) << "untagged, by the rule for its size";
    // A failed probe keeps usable defaults for rate and sound, but has no size and carries a
    // sentence saying why.
    const TakeExport::Probe failed{0, 0, 30, "30", "could not read the video size", true, 0};
    script("ffprobe", "1920,1080,30/1", "", 1);
    EXPECT_EQ(TakeExport::probe(movie, ffmpeg), failed);
    // A width of 1 has no even width below it but 0, so it fails as the nonzero exit above does,
    // even though ffprobe succeeded.
    script("ffprobe", "1,1080,30/1", "", 0);
    EXPECT_EQ(TakeExport::probe(movie, ffmpeg), failed);

    // Seconds become rounded milliseconds, 1.9996 giving 2000. Text that is no number, a negative
    // start, one far too large and a failed call all count as a start at 0.
    const struct {
        const char* output;
        int status;
        std::uint64_t startMs;
    } starts[] = {{"0.021333", 0, 21}, {"1.9996", 0, 2000}, {"N/A", 0, 0}, {"-0.5", 0, 0}, {"0.5", 1, 0}, {"1e30", 0, 0}};
    for (const auto& item : starts) {
        SCOPED_TRACE(item.output);
        script("ffprobe", item.output, "", item.status);
        EXPECT_EQ(TakeExport::audioStartMs(movie, ffmpeg), item.startMs);
    }

    // The same empty answer means two things: with exit 0 there is no sound track, with exit 1
    // nothing is known.
    script("ffprobe", "", "", 0);
    EXPECT_FALSE(TakeExport::hasAudio(movie, ffmpeg));
    script("ffprobe", "1", "", 0);
    EXPECT_TRUE(TakeExport::hasAudio(movie, ffmpeg));
    script("ffprobe", "", "", 1);
    EXPECT_TRUE(TakeExport::hasAudio(movie, ffmpeg)) << "undecided counts as sound";
}

} // namespace
} // namespace ostrel
