/*
 * Checks the plans made for exporting several takes in a row and for a layered composition of
 * movies, cards, images and sound. The tests write small timelines beside fake movies, answer size
 * and sound questions from a table, and compare the planned cuts, filter graph and argument list
 * without running ffmpeg. Times travel as milliseconds in the clips and are turned into whole
 * frames in the plan, so many expected numbers are rounded to the frame grid. Problems come back
 * as the plan's refusal text and not as exceptions.
 */
#include "Editor/SequenceExport.hpp"
#include "Takes/TakePaths.hpp"
#include "Takes/TimelineDocument.hpp"
#include "Support/FileManager.hpp"

#include "TakeFixtures.hpp"
#include "TestHome.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace fs = std::filesystem;

namespace ostrel {
namespace {

using TakeExport::Cut;
using TakeExport::LineTake;
using TakeExport::Probe;
using testing::TestHome;
using testing::writeText;

// Any value but the empty string lets planning go on here; an empty path gives the refusal "ffmpeg
// was not found."
const std::string ffmpegPath = "/usr/bin/ffmpeg";

fs::path takeWithClips(const std::string& name, std::vector<TimelineClip> clips, std::vector<TimelineGraphic> graphics = {})
{
    // The movie is a fake, so its size, rate and sound come from the probe table. The timeline
    // says 10000 ms whatever clips are passed.
    const auto movie = testing::fakeTake(name);
    auto timeline = TimelineDocument::quick(movie.string(), 10000, TranscriptStatus::unavailable());
    timeline.clips = std::move(clips);
    timeline.graphics = std::move(graphics);
    writeText(TakePaths::sibling(movie, "timeline.json"), timeline.json().dump());
    return movie;
}

// Answers by file name and counts the questions.
struct ProbeTable {
    std::map<std::string, Probe> answers;
    std::map<std::string, int> calls;

    TakeExport::ProbeFunction function()
    {
        // The lambda holds a pointer to this table, so the table has to outlive the function it
        // hands out. Answers are keyed by bare file name, and a name without an entry counts as a
        // 640x360 movie at 30 fps with sound from the start.
        return [this](const fs::path& movie) {
            const auto name = movie.filename().string();
            ++calls[name];
            const auto found = answers.find(name);
            return found == answers.end() ? Probe{640, 360, 30, "30/1", "", true, 0} : found->second;
        };
    }
};

std::vector<std::string> cutInputs(const TakeExport::Plan& plan)
{
    std::vector<std::string> inputs;
    for (const auto& cut : plan.cuts)
        inputs.push_back(fs::path(cut.input).filename().string());
    return inputs;
}

// Scaled and padded into width × height, its colours converted from one matrix into another.
std::string fitted(int width, int height, const std::string& from, const std::string& to)
{
    const auto w = std::to_string(width);
    const auto h = std::to_string(height);
    // Scaling with "decrease" fits the picture inside both sides and keeps its shape, pad centres
    // it in what is left, and setsar=1 gives the parts the same pixel shape, which joining them
    // requires.
    return "scale=" + w + ":" + h + ":force_original_aspect_ratio=decrease:in_color_matrix=" + from +
        ":in_range=auto:out_color_matrix=" + to + ":out_range=tv,pad=" + w + ":" + h + ":(ow-iw)/2:(oh-ih)/2,setsar=1";
}

// The filter for takes that use the table's default answer: at 640x360 both the source and the
// output count as BT.601.
const std::string sharedAt640 = fitted(640, 360, "bt601", "bt601") + ",fps=30/1";

TEST(SequenceExport, TakesPlayInStartOrderAtTheFirstTakesSizeAndRate)
{
    const auto a = takeWithClips("a.mp4", {TimelineClip::full(2000)});
    const auto b = takeWithClips("b.mp4", {{"clip-1", 0, 1000}, {"clip-2", 1500, 3000}});
    const auto c = takeWithClips("c.mp4", {TimelineClip::full(1000)});
    ProbeTable probes;
    // The odd size is deliberate. The output becomes 1280x720, since yuv420p video needs even
    // sides and each side is rounded down.
    probes.answers["a.mp4"] = {1281, 721, 30, "30/1", "", true, 0};
    probes.answers["c.mp4"] = {1920, 1080, 30, "30/1", "", true, 0, ColourMatrix::bt601};
    // The takes are listed out of order, and their start times 0, 2000 and 5000 put them as a, b,
    // c. The owner c gives the output its name, while a, which plays first, gives the size, the
    // rate and the plan's input.
    const auto plan = TakeExport::planSequence(c, {{c, 5000, 1000, false}, {a, 0, 2000, false}, {b, 2000, 3000, false}},
        ffmpegPath, probes.function(), FileManager::standard());
    ASSERT_EQ(plan.refusal, "");
    EXPECT_EQ(cutInputs(plan), (std::vector<std::string>{"a.mp4", "b.mp4", "b.mp4", "c.mp4"}));
    EXPECT_EQ(plan.input, a.string());
    EXPECT_EQ(plan.output, (TestHome::path() / "c-export.mp4").string());
    EXPECT_TRUE(plan.uniformAudio);
    EXPECT_EQ(plan.cuts[0].filter, fitted(1280, 720, "bt709", "bt709") + ",fps=30/1");
    EXPECT_EQ(plan.cuts[1].filter, fitted(1280, 720, "bt601", "bt709") + ",fps=30/1")
        << "a bare frame-rate stage gives way to the shared filter; the smaller take's BT.601 is converted";
    EXPECT_EQ(plan.cuts[3].filter, fitted(1280, 720, "bt601", "bt709") + ",fps=30/1") << "a take's own tag wins over its size";
    EXPECT_EQ(plan.colours, ColourMatrix::bt709) << "every part is tagged by the output's rule";
}

TEST(SequenceExport, ZoomChainsStaySoundlessTakesGetSilenceAndCaptionsFollowTheCuts)
{
    const auto a = takeWithClips("a.mp4", {{"clip-1", 0, 1000}, {"clip-2", 2000, 3000}});
    const auto b = takeWithClips("b.mp4", {TimelineClip::full(4000)});
    {
        // takeWithClips has no parameter for events, so the zoom is added by reading the stored
        // timeline and writing it back. At 500 it falls in the first kept clip, 0 to 1000, and not
        // in the second.
        auto timeline = TimelineDocument::parse(nlohmann::json::parse(testing::readText(TakePaths::sibling(a, "timeline.json"))));
        timeline.events = {{"c", 500, 10, 10, 1, 0, "single", std::nullopt, ZoomEdit{}}};
        writeText(TakePaths::sibling(a, "timeline.json"), timeline.json().dump());
    }
    ProbeTable probes;
    probes.answers["b.mp4"] = {640, 360, 30, "30/1", "", false, 0};
    // Take a is used twice around b, so the cuts run a, a, b, a, a and index 2 is b's. Silence is
    // marked there because joined parts must all have sound or none of them may.
    const auto plan = TakeExport::planSequence(a, {{a, 0, 3000, false}, {b, 3000, 4000, false}, {a, 7000, 3000, false}},
        ffmpegPath, probes.function(), FileManager::standard());
    ASSERT_EQ(plan.refusal, "");
    EXPECT_TRUE(plan.cuts[0].filter.starts_with("fps=30/1,zoompan=")) << plan.cuts[0].filter;
    EXPECT_TRUE(plan.cuts[0].filter.ends_with("," + sharedAt640));
    EXPECT_EQ(plan.cuts[1].filter, sharedAt640);
    EXPECT_FALSE(plan.cuts[0].silent);
    EXPECT_TRUE(plan.cuts[2].silent) << "b has no sound while a has";
    EXPECT_EQ(probes.calls["a.mp4"], 1) << "the first take's file is asked once";
    EXPECT_EQ(probes.calls["b.mp4"], 1);
}

TEST(SequenceExport, CaptionsOfALaterTakeStartAfterTheEarlierTakesKeptLength)
{
    const auto a = takeWithClips("a.mp4", {{"clip-1", 0, 1000}, {"clip-2", 5000, 6000}});
    const auto b = takeWithClips("b.mp4", {TimelineClip::full(4000)}, {{"caption-1", "caption", 500, 1000, {{"text", "hi"}}}});
    ProbeTable probes;
    // Take a keeps 1000 + 1000 ms, so b's caption at 500 lands at 2000 + 500 = 2500. Where b is
    // placed on the line, 10000, plays no part in it.
    const auto plan = TakeExport::planSequence(a, {{a, 0, 10000, false}, {b, 10000, 4000, false}}, ffmpegPath,
        probes.function(), FileManager::standard());
    ASSERT_EQ(plan.refusal, "");
    ASSERT_EQ(plan.captions.size(), 1u);
    EXPECT_EQ(plan.captions[0].startMs, 2500u) << "2 s of cuts before, not the first take's 10 s";
}

TEST(SequenceExport, RefusesTheFirstProblemInStartOrder)
{
    const auto a = takeWithClips("a.mp4", {TimelineClip::full(1000)});
    const auto b = takeWithClips("b.mp4", {TimelineClip::full(1000)});
    ProbeTable probes;
    EXPECT_EQ(TakeExport::planSequence(a, {}, ffmpegPath, probes.function(), FileManager::standard()).refusal,
        "the edit needs at least one take");
    EXPECT_EQ(TakeExport::planSequence(a, {{a, 0, 1000, false}}, "", probes.function(), FileManager::standard()).refusal,
        "ffmpeg was not found.");
    // The take listed second starts at 100, before the other's 9000, so it is the one named:
    // problems are looked for in start order, not list order.
    EXPECT_EQ(TakeExport::planSequence(a,
                  {{TestHome::path() / "late.mp4", 9000, 1, true}, {TestHome::path() / "early.mp4", 100, 1, true}},
                  ffmpegPath, probes.function(), FileManager::standard())
                  .refusal,
        "early is not on disk. Remove it from the edit or put it back.");
    // Rounded down to an even number, as 1281 became 1280, a width of 1 leaves nothing, so it
    // counts as unreadable.
    probes.answers["a.mp4"] = {1, 360, 30, "30", "", true, 0};
    EXPECT_EQ(TakeExport::planSequence(a, {{a, 0, 1000, false}}, ffmpegPath, probes.function(), FileManager::standard()).refusal,
        "could not read the video size");
    probes.answers.clear();
    // The error of a later take gets its name in front, which the first take's error above does
    // not. The plan also drops a's cuts, so a refused plan cannot be run in part.
    probes.answers["b.mp4"] = {0, 0, 30, "30", "could not read the video size", true, 0};
    const auto refused = TakeExport::planSequence(a, {{a, 0, 1000, false}, {b, 1000, 1000, false}}, ffmpegPath,
        probes.function(), FileManager::standard());
    EXPECT_EQ(refused.refusal, "b: could not read the video size");
    EXPECT_TRUE(refused.cuts.empty());
    EXPECT_EQ(refused.input, a.string());
}

TEST(SequenceExport, TheOutputIsNeverOneOfTheEditsOwnFiles)
{
    const auto owner = TestHome::path() / "t.mp4";
    EXPECT_EQ(TakeExport::sequenceOutputURL(owner, {TestHome::path() / "u.mp4"}), TestHome::path() / "t-export.mp4");
    // A name counts as taken whatever its letter case or extension, so T-Export.mov blocks
    // t-export.mp4 and the number goes up until one is free.
    EXPECT_EQ(TakeExport::sequenceOutputURL(owner, {TestHome::path() / "T-Export.mov"}), TestHome::path() / "t-export-2.mp4");
    EXPECT_EQ(TakeExport::sequenceOutputURL(owner, {TestHome::path() / "t-export.mov", TestHome::path() / "t-export-2.mp4"}),
        TestHome::path() / "t-export-3.mp4");
}

CompositorClip clip(std::string id, std::string kind, std::int64_t layer, std::uint64_t start, std::uint64_t length,
    std::string source, double gain = 1.0)
{
    return {std::move(id), std::move(kind), layer, start, length, std::move(source), gain};
}

std::string graphOf(const TakeExport::Plan& plan)
{
    const auto& arguments = plan.mixArguments;
    const auto at = std::find(arguments.begin(), arguments.end(), "-filter_complex");
    // The graph is the argument right after the flag. A plan without the flag gives an empty
    // string, so a failed comparison shows the mismatch and nothing is read past the end.
    return at == arguments.end() ? std::string() : *(at + 1);
}

TEST(ComposedExport, CardsAreDrawnFromFilesByLayerWithTheirBox)
{
    const auto owner = takeWithClips("owner.mp4", {TimelineClip::full(4000)});
    // The clips come in layer order 3, 0, 1 and have to be drawn as 0, 1, 3. The card's text is
    // full of characters that filter syntax treats specially, which is why it goes into a file,
    // with expansion=none stopping % sequences from being expanded.
    const auto plan = TakeExport::planComposed(owner,
        {clip("t3", "text", 3, 0, 1000, "top"), clip("c0", "card", 0, 500, 1000, "It's 100% \\ done: ok"),
            clip("o1", "overlay", 1, 0, 2000, "[x];y")},
        ffmpegPath, 1920, 1080, {}, FileManager::standard());
    ASSERT_EQ(plan.refusal, "");
    ASSERT_EQ(plan.textFiles.size(), 3u);
    EXPECT_EQ(plan.textFiles[0].second, "It's 100% \\ done: ok") << "layer 0 first, the text unchanged";
    EXPECT_EQ(plan.textFiles[1].second, "[x];y");
    EXPECT_EQ(plan.textFiles[2].second, "top");
    const auto graph = graphOf(plan);
    EXPECT_EQ(graph.find("100%"), std::string::npos) << "no card text reaches the filter graph";
    EXPECT_NE(graph.find("expansion=none:x=40:y=40:fontsize=36:fontcolor=white:box=1:boxcolor=black@0.45:enable='between(t,0.500,1.500)'[v0]"),
        std::string::npos)
        << graph;
    EXPECT_NE(graph.find("y=184:fontsize=36:fontcolor=white:enable='between(t,0.000,1.000)'[v2]"), std::string::npos);
    EXPECT_TRUE(graph.starts_with("[0:v]drawtext=textfile='"));
    // With no movie among the clips the canvas takes the 1920x1080 passed in and 30 fps. It lasts
    // 2 s because the overlay, 0 to 2000, ends last.
    EXPECT_EQ(plan.mixArguments[7], "color=c=black:s=1920x1080:r=30:d=2.000000");
    EXPECT_EQ((std::vector<std::string>(plan.mixArguments.end() - 19, plan.mixArguments.end())),
        (std::vector<std::string>{"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-colorspace", "bt709",
            "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv", "-map", "[v2]", "-movflags",
            "+faststart", plan.output}))
        << "encoded as every export is, the canvas tagged by the rule for its size, the index first";
}

TEST(ComposedExport, MovieClipsAreCutTrimmedFittedAndLaidOverInLayerOrder)
{
    const auto owner = takeWithClips("owner.mp4", {TimelineClip::full(4000)});
    const auto movie = takeWithClips("movie.mp4", {{"clip-1", 0, 4000}, {"clip-2", 6000, 9000}});
    const auto other = takeWithClips("other.mp4", {TimelineClip::full(10000)});
    ProbeTable probes;
    // The last number says that this movie's sound starts 200 ms after its picture, which shapes
    // the audio part of the graph below.
    probes.answers["movie.mp4"] = {1280, 720, 30, "30000/1001", "", true, 200};
    const auto plan = TakeExport::planComposed(owner,
        {clip("m", "video", 2, 1000, 7000, movie.string()), clip("o", "video", 1, 0, 5000, other.string(), 0)}, ffmpegPath,
        1920, 1080, probes.function(), FileManager::standard());
    ASSERT_EQ(plan.refusal, "");
    // The movie's size and rate set the canvas, not the 1920x1080 passed in. The last clip ends at
    // 8000 ms, which is 239.76 frames at 30000/1001, so the canvas gets 240 frames, or 8.008 s.
    EXPECT_EQ(plan.mixArguments[7], "color=c=black:s=1280x720:r=30000/1001:d=8.008000");
    EXPECT_EQ(plan.mixArguments[9], "file:" + movie.string());
    const auto graph = graphOf(plan);
    const std::string fit = fitted(1280, 720, "bt709", "bt709");
    // Inputs are numbered in list order, with 0 for the canvas, so m is 1 and o is 2 although o is
    // drawn first. A 4000 ms piece is 119.88 frames and becomes 120, or 4.004 s; the piece from
    // 6000 starts at frame 180, or 6.006 s. The first sound piece begins at 0.200 and is delayed
    // by 200 ms to stay in step. between includes both ends, so each range stops 0.1 ms early to
    // keep the overlay off the frame at its end.
    EXPECT_EQ(graph,
        "[2:v]trim=start=0.000000:end=10.010000,setpts=PTS-0.000000/TB,fps=30000/1001:start_time=0,trim=end_frame=300," +
            fitted(1280, 720, "bt601", "bt709") + "[p0_0];[p0_0]setpts=PTS-STARTPTS+0.000/TB[src0];"
        "[0:v][src0]overlay=eof_action=repeat:enable='between(t,0.000,4.999900)'[v0];"
        "[1:v]trim=start=0.000000:end=4.004000,setpts=PTS-0.000000/TB,fps=30000/1001:start_time=0,trim=end_frame=120,"
        "fps=30000/1001," + fit +
            "[p1_0];"
        "[1:v]trim=start=6.006000:end=9.009000,setpts=PTS-6.006000/TB,fps=30000/1001:start_time=0,trim=end_frame=90,"
        "fps=30000/1001," + fit +
            "[p1_1];"
        "[p1_0][p1_1]concat=n=2:v=1:a=0,setpts=PTS-STARTPTS+1.000/TB[src1];"
        "[v0][src1]overlay=eof_action=repeat:enable='between(t,1.000,7.999900)'[v1];"
        "[1:a]atrim=start=0.200:end=4.004000,asetpts=PTS-STARTPTS,adelay=200|200[ap0_0];"
        "[1:a]atrim=start=6.006000:end=9.009000,asetpts=PTS-STARTPTS[ap0_1];"
        "[ap0_0][ap0_1]concat=n=2:v=0:a=1,volume=1.0,adelay=1000|1000[a0];[a0]anull,apad,atrim=end=8.008000[aout]")
        << "layer 1 under layer 2, the smaller movie's colours converted, every piece whole frames of picture and sound; "
           "the clip without gain adds no sound";
    EXPECT_EQ((std::vector<std::string>(plan.mixArguments.end() - 13, plan.mixArguments.end())),
        (std::vector<std::string>{"-map", "[v1]", "-map", "[aout]", "-c:a", "aac", "-ar", "48000", "-ac", "2", "-movflags",
            "+faststart", plan.output}));
}

TEST(ComposedExport, SoundClipsAreDelayedAndMixed)
{
    const auto owner = takeWithClips("owner.mp4", {TimelineClip::full(4000)});
    writeText(TestHome::path() / "music.m4a", "sound");
    writeText(TestHome::path() / "late.m4a", "sound");
    // The gains 2.5 and 0.5 come out as 1.0 and 0.5, so gain is capped at 1. The relative path and
    // the device file are left out, and the canvas lasts until b ends at 2000 + 1000 ms.
    const auto plan = TakeExport::planComposed(owner,
        {clip("a", "audio", 0, 0, 150, (TestHome::path() / "music.m4a").string(), 2.5),
            clip("b", "audio", 0, 2000, 1000, (TestHome::path() / "late.m4a").string(), 0.5),
            clip("c", "audio", 0, 0, 1000, "relative.m4a"), clip("d", "audio", 0, 0, 1000, "/dev/zero")},
        ffmpegPath, 640, 360, {}, FileManager::standard());
    const auto graph = graphOf(plan);
    EXPECT_EQ(graph,
        "[1:a]atrim=start=0.000:end=0.150,asetpts=PTS-STARTPTS[ap0_0];[ap0_0]volume=1.0,adelay=0|0[a0];"
        "[2:a]atrim=start=0.000:end=1.000,asetpts=PTS-STARTPTS[ap1_0];[ap1_0]volume=0.5,adelay=2000|2000[a1];"
        "[a0][a1]amix=inputs=2:duration=longest:normalize=0,apad,atrim=end=3.000000[aout]")
        << "the mix as long as the canvas";
    // Three inputs are the black canvas and the two sound files that remain.
    EXPECT_EQ(std::count(plan.mixArguments.begin(), plan.mixArguments.end(), "-i"), 3) << "only absolute regular files";
    EXPECT_EQ((std::vector<std::string>(plan.mixArguments.end() - 13, plan.mixArguments.end())),
        (std::vector<std::string>{"-map", "0:v", "-map", "[aout]", "-c:a", "aac", "-ar", "48000", "-ac", "2", "-movflags",
            "+faststart", plan.output}))
        << "no picture: the black canvas is mapped";
}

TEST(ComposedExport, ASoundPieceBeforeTheSoundStartsIsSilence)
{
    const auto owner = takeWithClips("owner.mp4", {TimelineClip::full(4000)});
    // The first kept clip ends at 150 ms, before the movie's sound begins at 200, so it has no
    // sound to cut from.
    const auto movie = takeWithClips("movie.mp4", {{"clip-1", 0, 150}, {"clip-2", 1000, 5000}});
    ProbeTable probes;
    probes.answers["movie.mp4"] = {640, 360, 30, "30/1", "", true, 200};
    const auto graph = graphOf(TakeExport::planComposed(owner, {clip("m", "audio", 0, 0, 2000, movie.string())}, ffmpegPath,
        640, 360, probes.function(), FileManager::standard()));
    // As an audio clip the movie's kept clips are ignored: one piece of 2 s is taken from the
    // start of its sound, with no 200 ms delay.
    EXPECT_EQ(graph, "[1:a]atrim=start=0.000:end=2.000,asetpts=PTS-STARTPTS[ap0_0];[ap0_0]volume=1.0,adelay=0|0[a0];"
                     "[a0]anull,apad,atrim=end=2.000000[aout]")
        << "a sound clip plays from its own start";
    const auto video = graphOf(TakeExport::planComposed(owner, {clip("m", "video", 0, 0, 2000, movie.string())}, ffmpegPath,
        640, 360, probes.function(), FileManager::standard()));
    // As a video clip the first piece still needs sound of its own length for the join. 150 ms is
    // 4.5 frames and becomes 5, or 0.166666 s of generated silence; the other 1850 ms become 56
    // frames, so the second piece runs from 1.0 to 2.866666.
    EXPECT_NE(video.find("anullsrc=channel_layout=stereo:sample_rate=48000,atrim=end=0.166666,asetpts=PTS-STARTPTS[gap0_0]"),
        std::string::npos)
        << video;
    EXPECT_NE(video.find("[1:a]atrim=start=1.000000:end=2.866666,asetpts=PTS-STARTPTS[ap0_1]"), std::string::npos) << video;
}

TEST(ComposedExport, AnImageAloneMapsItsOverlayAndRefusalsNameTheFile)
{
    const auto owner = takeWithClips("owner.mp4", {TimelineClip::full(4000)});
    writeText(TestHome::path() / "logo.png", "png");
    const auto plan = TakeExport::planComposed(owner, {clip("i", "image", 0, 0, 1000, (TestHome::path() / "logo.png").string())},
        ffmpegPath, 640, 360, {}, FileManager::standard());
    // With no sound in the edit, the arguments end with the picture map and hold neither an audio
    // map nor audio encoding.
    EXPECT_EQ((std::vector<std::string>(plan.mixArguments.end() - 5, plan.mixArguments.end())),
        (std::vector<std::string>{"-map", "[v0]", "-movflags", "+faststart", plan.output}));

    const auto hidden = takeWithClips("hidden.mp4", {TimelineClip::full(4000)});
    // The owner's files are intact, so the refusal has to put hidden.mp4 in front to tell which
    // clip's movie has the damaged side file.
    writeText(TakePaths::sibling(hidden, "editor.json"), "{");
    EXPECT_EQ(TakeExport::planComposed(owner, {clip("h", "video", 0, 0, 1000, hidden.string())}, ffmpegPath, 640, 360, {},
                  FileManager::standard())
                  .refusal,
        "hidden.mp4: hidden.editor.json is damaged and was not replaced");
    EXPECT_EQ(TakeExport::planComposed(owner, std::vector<CompositorClip>{}, ffmpegPath, 640, 360, {}, FileManager::standard()).refusal,
        "the edit needs at least one clip");
    EXPECT_EQ(TakeExport::planComposed(owner, {clip("i", "image", 0, 0, 1, "/x")}, "", 640, 360, {}, FileManager::standard()).refusal,
        "ffmpeg was not found.");
}

// Kept cuts as a take's own export gives them: frames budgeted at 30 fps.
std::vector<Cut> budgeted(std::vector<Cut> cuts)
{
    // budgetFrames works in place on the local copy, so the caller's list stays as it was.
    TakeExport::budgetFrames(cuts, 30);
    return cuts;
}

TEST(ComposedExport, AnEditLastsToItsLatestShownClipEndInWholeFrames)
{
    // A take of 8,034 ms whose kept clips hold 2,733 ms (82 frames at 30 fps: 2,734 ms).
    const auto cut = budgeted({{0, 1000, "", "", false}, {3000, 4733, "", "", false}});
    const auto base = clip("base", "video", 0, 0, 10000, "/a.mp4");
    struct Case {
        const char* label;
        std::vector<CompositorClip> clips;
        // Runs parallel to clips: an entry holds that clip's kept cuts, or nullopt when it has
        // none to apply. The whole list may also be empty, and then the clips show for their
        // placed lengths.
        std::vector<std::optional<std::vector<Cut>>> kept;
        double fps;
        std::vector<std::uint64_t> shown;
        std::uint64_t endMs;
        std::uint64_t framedMs;
    };
    // In the first case 8000 ms is frame 240, and 82 kept frames end at 322, which is 10733.3 ms
    // and is given as 10734. Started at 8010 the clip ends at 10744, or 322.3 frames, so the
    // canvas needs 323 and lasts 10767. In the last case 10000 ms is 299.7 frames at 30000/1001
    // and becomes 300, or 10010 ms.
    const Case cases[] = {
        {"a cut take placed for its whole length ends last with its kept clips",
            {base, clip("t", "video", 1, 8000, 8034, "/t.mp4")}, {std::nullopt, cut}, 30, {10000, 2734}, 10734, 10734},
        {"a cut take placed off the frame grid ends a frame later",
            {base, clip("t", "video", 1, 8010, 8034, "/t.mp4")}, {std::nullopt, cut}, 30, {10000, 2734}, 10744, 10767},
        {"a cut take that ends before the base leaves the base's length",
            {base, clip("t", "video", 1, 3615, 8034, "/t.mp4")}, {std::nullopt, cut}, 30, {10000, 2734}, 10000, 10000},
        {"kept clips longer than the placement show for the placement",
            {clip("t", "video", 0, 0, 1500, "/t.mp4")}, {cut}, 30, {1500}, 1500, 1500},
        {"a card and a still show for their placed lengths",
            {base, clip("c", "card", 2, 9000, 3000, "Hello"), clip("i", "image", 1, 0, 11000, "/i.png")}, {}, 30,
            {10000, 3000, 11000}, 12000, 12000},
        {"an audio clip sounds for its placed length",
            {base, clip("s", "audio", 0, 9500, 4000, "/s.wav")}, {std::nullopt, std::nullopt}, 30, {10000, 4000}, 13500, 13500},
        {"the canvas rounds up to whole frames", {base}, {}, 30000.0 / 1001, {10000}, 10000, 10010},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        const auto length = TakeExport::composedLength(test.clips, test.kept, test.fps);
        EXPECT_EQ(length.shownMs, test.shown);
        EXPECT_EQ(length.endMs, test.endMs);
        EXPECT_EQ(length.framedMs, test.framedMs);
    }
}

TEST(ComposedExport, ThePlanAndTheEditorsLengthAgreeOnACutTake)
{
    const auto base = takeWithClips("base.mp4", {TimelineClip::full(10000)});
    const auto cutTake = takeWithClips("cut.mp4", {{"a", 0, 1000}, {"b", 3000, 4733}});
    const std::vector<CompositorClip> clips{
        clip("base", "video", 0, 0, 10000, base.string()), clip("cut", "video", 1, 8000, 8034, cutTake.string())};
    ProbeTable probes;
    // This overload reads the kept clips from disk and asks the probe itself, where the table
    // above passed both in. The plan must arrive at the same frame count, or the length shown in
    // the editor would differ from the exported file.
    const auto length = TakeExport::composedLength(clips, ffmpegPath, probes.function(), FileManager::standard());
    EXPECT_EQ(length.shownMs, (std::vector<std::uint64_t>{10000, 2734}));
    EXPECT_EQ(length.framedMs, 10734u);
    const auto plan = TakeExport::planComposed(base, clips, ffmpegPath, 1920, 1080, probes.function(), FileManager::standard());
    ASSERT_EQ(plan.refusal, "");
    EXPECT_EQ(plan.mixArguments[7], "color=c=black:s=640x360:r=30/1:d=" + TakeExport::frameSeconds(length.frames, 30));
    // The overlay ends with the 82 kept frames, not with the placed 8034 ms: 8.000 + 2.733333 is
    // 10.733333, less the 0.1 ms that keeps the end frame out.
    EXPECT_NE(graphOf(plan).find("enable='between(t,8.000,10.733233)'"), std::string::npos) << graphOf(plan);
}

TEST(ComposedExport, WithinKeepsTheFirstPlayingTime)
{
    const std::vector<Cut> cuts{{0, 1000, "f", "", false}, {1500, 1500, "", "", false}, {2000, 5000, "g", "", false}};
    // The first cut uses 1000 of the 2500 ms and the empty one is dropped, so 1500 remain and the
    // third cut is shortened to 2000 to 3500. Filters stay with their cuts.
    EXPECT_EQ(TakeExport::within(cuts, 2500), (std::vector<Cut>{{0, 1000, "f", "", false}, {2000, 3500, "g", "", false}}));
    // The time is used up exactly at the end of the first cut, and no cut of length zero is left
    // behind it.
    EXPECT_EQ(TakeExport::within(cuts, 1000), (std::vector<Cut>{{0, 1000, "f", "", false}}));
    EXPECT_TRUE(TakeExport::within(cuts, 0).empty());
}

TEST(ComposedExport, FilterPathsAreEscapedForBothParsers)
{
    EXPECT_EQ(TakeExport::filterPath("/a/b.txt"), "/a/b.txt");
    // The path is unescaped twice, first as part of the graph and then as a filter option.
    // Brackets, commas and semicolons matter to the graph alone and get one backslash. A colon
    // matters to the option, and its backslash is doubled for the graph. A quote matters to both
    // and ends up with three, and a backslash in the path becomes four.
    EXPECT_EQ(TakeExport::filterPath("/it's: [x],y;z\\w"), "/it\\\\\\'s\\\\: \\[x\\]\\,y\\;z\\\\\\\\w");
}

} // namespace
} // namespace ostrel
