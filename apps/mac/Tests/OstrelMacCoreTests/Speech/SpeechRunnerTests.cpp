// Running a transcriber on a take with stand-in programs: scripts in the speech helper's place
// (and a Whisper program's) that exit, complain and write words as the test says. What the person
// sees is the reason line, so every way a helper can fail must come back as its exact sentence,
// and no attempt may leave its work folder behind.
#include "Speech/SpeechDesk.hpp"
#include "Speech/SpeechLaunch.hpp"
#include "Speech/SpeechRunner.hpp"
#include "Speech/WhisperRunner.hpp"
#include "Support/FileManager.hpp"

#include "ProcessChildren.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <ostream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace ostrel {

// GoogleTest finds this by argument-dependent lookup in the namespace of TranscriptStatus, so it
// has to stay in ostrel and outside the unnamed namespace below. A failed comparison then reads
// like ready "" [250-500 Hello] [600-900 world].
void PrintTo(const TranscriptStatus& status, std::ostream* out)
{
    *out << status.state << " \"" << status.reason << "\"";
    for (const TranscriptCue& cue : status.cues)
        *out << " [" << cue.startMs << "-" << cue.endMs << " " << cue.text << "]";
}

namespace {

using SpeechDesk::Environment;
using testing::TestHome;
using testing::until;
using testing::writeText;

// Speaks as the test's environment says: FAKE_ERROR on its error output (printf format), the file
// FAKE_WORDS (when set) as its output (FAKE_JSON_SUFFIX added to the name it was given),
// FAKE_STATUS as its exit status; it notes its start in FAKE_STARTED (its process id, whole once
// the file is there); with FAKE_HANG it never ends by itself, ignoring SIGTERM unless
// FAKE_HANG_TERM is set; with FAKE_HANG_CHILD it first starts a child that ignores SIGTERM and
// holds its error output, which says it is ready in the file FAKE_HANG_CHILD names.
constexpr const char* fakeHelper = R"(#!/bin/sh
out=""
while [ $# -gt 0 ]; do
  case "$1" in --output|-of) out="$2"; shift ;; esac
  shift
done
[ -n "$FAKE_HANG_CHILD" ] && { sh -c 'trap "" TERM; : > "$0"; exec sleep 60' "$FAKE_HANG_CHILD" &
  while [ ! -e "$FAKE_HANG_CHILD" ]; do sleep 0.01; done; }
[ -n "$FAKE_STARTED" ] && { echo $$ > "$FAKE_STARTED.part"; mv "$FAKE_STARTED.part" "$FAKE_STARTED"; }
[ -n "$FAKE_ERROR" ] && printf "$FAKE_ERROR" >&2
[ -n "$FAKE_JSON_SUFFIX" ] && out="$out$FAKE_JSON_SUFFIX"
[ -n "$FAKE_WORDS" ] && cp "$FAKE_WORDS" "$out"
[ -n "$FAKE_HANG" ] && { [ -z "$FAKE_HANG_TERM" ] && trap '' TERM; exec sleep 60; }
exit "${FAKE_STATUS:-0}"
)";

// The default mode includes the execute bit, without which the script could not be started; a test
// that wants a failed start passes a mode without it. The mode replaces the file's permissions, it
// does not add to them.
fs::path script(const fs::path& path, const std::string& text, fs::perms mode = fs::perms::owner_all)
{
    writeText(path, text);
    fs::permissions(path, mode);
    return path;
}

fs::path modelFolder()
{
    const fs::path folder = TestHome::path() / "model";
    for (const char* file : {"encoder.int8.onnx", "decoder.int8.onnx", "joiner.int8.onnx", "tokens.txt"})
        writeText(folder / file, "x");
    return folder;
}

// A words file for the stand-in to hand back, one per text.
fs::path words(const std::string& json)
{
    // The name comes from a hash of the text, so several words files can exist side by side while
    // a table is built, and the same text leads to the same file.
    const fs::path file = TestHome::path() / "words" / (std::to_string(std::hash<std::string> {}(json)) + ".json");
    writeText(file, json);
    return file;
}

// The temporary folder of the attempts, private to the test, and what is left in it.
class PrivateTemporaryFolder {
public:
    // Changes TMPDIR for the whole process, so it must be created before the first attempt of a
    // test. The old value is copied into a string before setenv, since the pointer from getenv may
    // not outlive the change.
    PrivateTemporaryFolder() : m_folder(TestHome::path() / "tmp")
    {
        fs::create_directories(m_folder);
        if (const char* kept = std::getenv("TMPDIR"))
            m_kept = kept;
        ::setenv("TMPDIR", m_folder.c_str(), 1);
    }
    ~PrivateTemporaryFolder()
    {
        if (m_kept)
            ::setenv("TMPDIR", m_kept->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    // Lists the entries directly in the folder, by name. A work folder that was not removed
    // appears here whether or not it is empty.
    [[nodiscard]] std::vector<std::string> leftovers() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_folder))
            names.push_back(entry.path().filename().string());
        return names;
    }

private:
    fs::path m_folder;
    // Empty when TMPDIR was not set at all. The destructor then unsets it again, which is not the
    // same as setting it to an empty string.
    std::optional<std::string> m_kept;
};

fs::path take()
{
    const fs::path movie = TestHome::path() / "takes/take.mp4";
    writeText(movie, "movie");
    return movie;
}

// Also writes the model folder, so a test gets past the model check without further work. PATH has
// to be given because the scripts call cp, mv and sleep, and a helper sees nothing of the test's
// own environment.
Environment helperEnvironment(const fs::path& helper)
{
    return {{"OSTREL_PARAKEET_BIN", helper.string()}, {"OSTREL_PARAKEET_MODEL", modelFolder().string()}, {"PATH", "/usr/bin:/bin"}};
}

TranscriptStatus unavailable(std::string reason)
{
    return {"unavailable", std::move(reason), {}};
}

TEST(SpeechRunner, EveryOutcomeOfTheHelperBecomesItsReason)
{
    // Made first so that it is destroyed last, and so that each work folder lands where
    // leftovers() looks.
    PrivateTemporaryFolder temporary;
    const fs::path helper = script(TestHome::path() / "bin/zephyl-parakeet", fakeHelper);
    const std::string twoWords = R"({"segments": [{"start": 0.25, "end": 0.5, "text": " Hello "}, {"start": 0.6, "end": 0.9, "text": "world"}]})";
    // FAKE_ERROR is the format of the shell's printf, so a double backslash in these rows reaches
    // the shell as one and is turned into a byte there. That is how the octal rows send line
    // breaks of several bytes, and one byte that is not UTF-8, which comes back as U+FFFD.
    const struct {
        const char* label;
        Environment extra;
        // The exit status is judged first. When it is not 0, the reason is the first error line
        // with more than white space, or "Parakeet failed" if there is none. When it is 0, the
        // words file decides: empty, absent or not an object counts as no transcript, while an
        // object without cues means no aligned words.
        TranscriptStatus expected;
    } cases[] = {
        {"words", {{"FAKE_WORDS", words(twoWords).string()}}, {"ready", "", {{250, 500, "Hello"}, {600, 900, "world"}}}},
        {"the helper's own line", {{"FAKE_STATUS", "2"}, {"FAKE_ERROR", "Parakeet TDT 0.6B v3 is not in the app bundle. Ostrel does not download it.\\n"}},
            unavailable("Parakeet TDT 0.6B v3 is not in the app bundle. Ostrel does not download it.")},
        {"a failure without a word", {{"FAKE_STATUS", "1"}}, unavailable("Parakeet failed")},
        {"blank lines first, the real one kept untrimmed", {{"FAKE_STATUS", "1"}, {"FAKE_ERROR", "\\n  \\t\\r\\n\\v\\f   first real line \\nsecond\\n"}},
            unavailable("   first real line ")},
        {"every Unicode line break", {{"FAKE_STATUS", "1"}, {"FAKE_ERROR", "\\342\\200\\250 \\302\\205\\t\\342\\200\\251 padded\\342\\200\\251next"}},
            unavailable(" padded")},
        {"bytes that are not UTF-8", {{"FAKE_STATUS", "1"}, {"FAKE_ERROR", "\\377 oops\\n"}}, unavailable("\xEF\xBF\xBD oops")},
        {"a crash", {{"FAKE_STATUS", "139"}, {"FAKE_ERROR", "Segmentation fault\\n"}}, unavailable("Segmentation fault")},
        {"an empty words file", {{"FAKE_WORDS", words("").string()}}, unavailable("zephyl-parakeet finished without a transcript file")},
        {"no words file", {}, unavailable("zephyl-parakeet finished without a transcript file")},
        {"a list, not an object", {{"FAKE_WORDS", words("[]").string()}}, unavailable("zephyl-parakeet finished without a transcript file")},
        {"no segments", {{"FAKE_WORDS", words(R"({"segments": []})").string()}}, unavailable("the transcriber did not return aligned words")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Environment environment = helperEnvironment(helper);
        // insert() leaves existing keys alone, so a row can add settings here but cannot override
        // those of helperEnvironment().
        environment.insert(c.extra.begin(), c.extra.end());
        EXPECT_EQ(SpeechDesk::transcribe(take(), environment, std::nullopt, FileManager::standard()), c.expected);
        // Checked after every row, so a folder left behind is reported under the label of the
        // attempt that left it.
        EXPECT_TRUE(temporary.leftovers().empty());
    }
}

TEST(SpeechRunner, TheHelperGetsTheArgumentsAndExactlyTheGivenEnvironment)
{
    PrivateTemporaryFolder temporary;
    // Writes its arguments one per line to the file ARGS and two variables to the file SEEN. It
    // exits with 1 because this test needs no words, just what the helper was given.
    const fs::path helper = script(TestHome::path() / "bin/zephyl-parakeet",
        "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$ARGS\"\nprintf '%s|%s' \"${OSTREL_TEST_LEAK:-absent}\" \"$GIVEN\" > \"$SEEN\"\nexit 1\n");
    ::setenv("OSTREL_TEST_LEAK", "leaked", 1);
    Environment environment = helperEnvironment(helper);
    environment["ARGS"] = (TestHome::path() / "args").string();
    environment["SEEN"] = (TestHome::path() / "seen").string();
    environment["GIVEN"] = "given";
    const fs::path movie = take();
    (void)SpeechDesk::transcribe(movie, environment, std::nullopt, FileManager::standard());
    ::unsetenv("OSTREL_TEST_LEAK");

    // OSTREL_TEST_LEAK was set in the test's own process and must not reach the helper, which
    // prints "absent" in its place. GIVEN was in the passed environment and does arrive.
    EXPECT_EQ(testing::readText(TestHome::path() / "seen"), "absent|given");
    const std::string arguments = testing::readText(TestHome::path() / "args");
    const std::string model = fs::absolute(modelFolder()).string();
    // An ASSERT, because the cutting below relies on "--output\n" being found in the text.
    ASSERT_TRUE(arguments.starts_with("--model\n" + model + "\n--input\n" + movie.string() + "\n--output\n")) << arguments;
    // "--output\n" is 9 characters long, and the 10 also takes off the final line feed. If the
    // text ended in "--output\n/x/words.json\n", the 23 characters from the option on would leave
    // 13, the bare path.
    const fs::path output = arguments.substr(arguments.rfind("--output\n") + 9, arguments.size() - arguments.rfind("--output\n") - 10);
    EXPECT_EQ(output.filename(), "words.json");
    EXPECT_TRUE(output.parent_path().filename().string().starts_with("zephyl-parakeet-"));
    EXPECT_EQ(output.parent_path().parent_path(), TestHome::path() / "tmp");
    EXPECT_TRUE(temporary.leftovers().empty());
}

TEST(SpeechRunner, NothingStartsWithoutATakeOrAModel)
{
    PrivateTemporaryFolder temporary;
    const fs::path helper = script(TestHome::path() / "bin/zephyl-parakeet", fakeHelper);
    const fs::path started = TestHome::path() / "started";
    // A model folder whose tokens.txt is itself a folder: all four names exist, yet it must count
    // as no model, so a check for mere existence would not do.
    const fs::path tokensFolder = modelFolder().parent_path() / "folder-model";
    for (const char* file : {"encoder.int8.onnx", "decoder.int8.onnx", "joiner.int8.onnx"})
        writeText(tokensFolder / file, "x");
    fs::create_directories(tokensFolder / "tokens.txt");
    const struct {
        const char* label;
        fs::path media;
        std::string model;
        std::string reason;
    } cases[] = {
        {"a take that is not on disk", TestHome::path() / "none.mp4", modelFolder().string(), "that take is not on disk"},
        {"a folder in the take's place", TestHome::path() / "takes", modelFolder().string(), "that take is not on disk"},
        {"an empty model setting", take(), "", "Transcription model not detected"},
        {"a missing model folder", take(), (TestHome::path() / "absent").string(), "Transcription model not detected"},
        {"a folder in a model file's place", take(), tokensFolder.string(), "Transcription model not detected"},
        {"a remote model", take(), "HTTPS://models.example/parakeet", "Parakeet stays on this Mac. A remote model URL was refused."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Environment environment = helperEnvironment(helper);
        // Assigned with [] because helperEnvironment() has already set this key and the row's
        // value has to replace it.
        environment["OSTREL_PARAKEET_MODEL"] = c.model;
        environment["FAKE_STARTED"] = started.string();
        EXPECT_EQ(SpeechDesk::transcribe(c.media, environment, std::nullopt, FileManager::standard()), unavailable(c.reason));
        EXPECT_FALSE(fs::exists(started));
    }
    // An empty setting wins even over a model the data home remembers or holds.
    EXPECT_EQ(SpeechDesk::modelPlan({{"OSTREL_PARAKEET_MODEL", ""}, {"OSTREL_HOME", TestHome::path().string()}}, std::nullopt,
                  FileManager::standard()),
        (SpeechDesk::ModelPlan {SpeechDesk::ModelPlan::Case::missing, {}}));
    EXPECT_TRUE(temporary.leftovers().empty());
}

TEST(SpeechRunner, AHelperThatCannotStartSaysSoAndLeavesNothing)
{
    PrivateTemporaryFolder temporary;
    // Readable and writable but not executable: the helper is found, and starting it is what
    // fails. The reason must therefore be the system's error and not the sentence about a missing
    // helper.
    const fs::path helper = script(TestHome::path() / "bin/zephyl-parakeet", fakeHelper, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(SpeechDesk::transcribe(take(), helperEnvironment(helper), std::nullopt, FileManager::standard()),
        unavailable("zephyl-parakeet did not start: Permission denied"));
    EXPECT_TRUE(temporary.leftovers().empty());
}

TEST(SpeechRunner, FindsTheHelperOnlyWhereTheSettingsAllow)
{
    const fs::path onPath = script(TestHome::path() / "path/zephyl-parakeet", fakeHelper);
    const fs::path executable = TestHome::path() / "app/OstrelMac";
    const fs::path beside = script(executable.parent_path() / "zephyl-parakeet", fakeHelper);
    fs::create_directories(TestHome::path() / "folder-path/zephyl-parakeet");
    // Two empty entries and a folder that bears the helper's name come before the real one. The
    // search must pass over all three and go on to the last entry.
    const std::string path = "::" + (TestHome::path() / "folder-path").string() + ":" + onPath.parent_path().string();
    const FileManager& files = FileManager::standard();

    // A helper on PATH is taken before the one beside the program. The one beside is used when
    // PATH has none, and without an executable path there is no folder to look beside.
    EXPECT_EQ(SpeechDesk::parakeetProgram({{"PATH", path}}, executable, files), onPath.string());
    EXPECT_EQ(SpeechDesk::parakeetProgram({{"PATH", "/nowhere"}}, executable, files), beside.string());
    EXPECT_EQ(SpeechDesk::parakeetProgram({{"PATH", "/nowhere"}}, std::nullopt, files), std::nullopt);
    // A set OSTREL_PARAKEET_BIN is the only place looked at, even when it names nothing.
    EXPECT_EQ(SpeechDesk::parakeetProgram({{"PATH", path}, {"OSTREL_PARAKEET_BIN", beside.string()}}, executable, files), beside.string());
    EXPECT_EQ(SpeechDesk::parakeetProgram({{"PATH", path}, {"OSTREL_PARAKEET_BIN", "/nothing/here"}}, executable, files), std::nullopt);
    EXPECT_EQ(SpeechDesk::parakeetProgram({{"PATH", path}, {"OSTREL_PARAKEET_BIN", ""}}, executable, files), std::nullopt);
}

TEST(SpeechRunner, FindsTheHelperOfTheInstalledCopyAndOfTheBuildTree)
{
    struct Layout {
        const char* label;
        const char* program;              // the studio, under the layout's own folder
        std::vector<const char*> helpers; // programs laid out beside it
        const char* found;                // none: the studio finds no helper
    };
    // In a source build the helper is reached two folders above the studio's own, under
    // parakeet/Sources. In "copy/Sources" the same relative step also leads to a helper, yet it
    // must be refused, so the surrounding folder names count too. A helper beside the studio wins
    // over the one in the build tree.
    const Layout layouts[] = {
        {"the installed copy", "Ostrel.app/bin/OstrelMac", {"Ostrel.app/bin/zephyl-parakeet"}, "Ostrel.app/bin/zephyl-parakeet"},
        {"a source build", "build/apps/mac/Sources/OstrelMac", {"build/apps/parakeet/Sources/zephyl-parakeet"},
            "build/apps/parakeet/Sources/zephyl-parakeet"},
        {"a source build with one copied beside", "build/apps/mac/Sources/OstrelMac",
            {"build/apps/mac/Sources/zephyl-parakeet", "build/apps/parakeet/Sources/zephyl-parakeet"},
            "build/apps/mac/Sources/zephyl-parakeet"},
        {"a build whose helper is not built", "build/apps/mac/Sources/OstrelMac", {}, nullptr},
        {"a folder that only looks alike", "copy/Sources/OstrelMac", {"parakeet/Sources/zephyl-parakeet"}, nullptr},
        {"an installed copy without it", "Ostrel.app/bin/OstrelMac", {"build/apps/parakeet/Sources/zephyl-parakeet"}, nullptr},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.label);
        // Each layout gets its own root named after its label, so a helper written for one row
        // cannot be found by another.
        const fs::path root = TestHome::path() / "layouts" / layout.label;
        const fs::path program = script(root / layout.program, fakeHelper);
        for (const char* helper : layout.helpers)
            (void)script(root / helper, fakeHelper);
        // PATH leads nowhere on purpose; whatever is found comes from the place of the program
        // alone.
        const std::optional<std::string> found
            = SpeechDesk::parakeetProgram({{"PATH", "/nowhere"}}, program, FileManager::standard());
        if (layout.found)
            EXPECT_EQ(found, (root / layout.found).string());
        else
            EXPECT_EQ(found, std::nullopt);
    }
}

TEST(SpeechRunner, WithoutTheHelperAWhisperProgramTranscribes)
{
    PrivateTemporaryFolder temporary;
    const fs::path whisperCLI = script(TestHome::path() / "whisper/whisper-cli", fakeHelper);
    const fs::path model = TestHome::path() / "ggml-base.bin";
    writeText(model, "weights");
    // Covers three cases at once: full offsets, an offset without an end, which takes its start
    // and gives 500-500, and a blank text, which yields no cue.
    const std::string shapeB = R"({"transcription": [{"offsets": {"from": 120, "to": 480}, "text": " Hello"},
        {"offsets": {"from": 500}, "text": "world "}, {"text": "   "}]})";
    Environment environment {{"OSTREL_PARAKEET_BIN", (TestHome::path() / "nothing").string()},
        {"OSTREL_PARAKEET_MODEL", modelFolder().string()}, {"PATH", "/usr/bin:/bin"},
        {"WHISPER_PATH", whisperCLI.string()}, {"OSTREL_WHISPER_MODEL", model.string()},
        {"FAKE_WORDS", words(shapeB).string()}, {"FAKE_JSON_SUFFIX", ".json"}};
    EXPECT_EQ(SpeechDesk::transcribe(take(), environment, std::nullopt, FileManager::standard()),
        (TranscriptStatus {"ready", "", {{120, 480, "Hello"}, {500, 500, "world"}}}));
    EXPECT_TRUE(temporary.leftovers().empty());

    const std::string program = whisperCLI.string();
    environment["FAKE_STATUS"] = "1";
    EXPECT_EQ(SpeechDesk::transcribe(take(), environment, std::nullopt, FileManager::standard()),
        unavailable(program + " failed: the transcriber failed"));
    // FAKE_STATUS is still 1, so a started program would report "the transcriber failed". The
    // reason about the model shows that the model is looked for before the run.
    environment.erase("OSTREL_WHISPER_MODEL");
    EXPECT_EQ(SpeechDesk::transcribe(take(), environment, std::nullopt, FileManager::standard()),
        unavailable(program + " is installed and no local Whisper model was found. Set OSTREL_WHISPER_MODEL to a model file."));
    environment["OSTREL_WHISPER_MODEL"] = TestHome::path().string();
    EXPECT_EQ(SpeechDesk::transcribe(take(), environment, std::nullopt, FileManager::standard()),
        unavailable(program + " is installed and " + TestHome::path().string() + " is not a model file. Set OSTREL_WHISPER_MODEL to a model file."));
    environment.erase("WHISPER_PATH");
    EXPECT_EQ(SpeechDesk::transcribe(take(), environment, std::nullopt, FileManager::standard()),
        unavailable(std::string(SpeechDesk::helperMissing)));
    EXPECT_TRUE(temporary.leftovers().empty());

    // The file name alone decides, with its folder and an ".exe" ending left out. A program named
    // plain "whisper" is not of this kind.
    EXPECT_TRUE(SpeechDesk::isWhisperCLI("/opt/whisper-cli.exe"));
    EXPECT_TRUE(SpeechDesk::isWhisperCLI("faster-whisper"));
    EXPECT_FALSE(SpeechDesk::isWhisperCLI("/usr/bin/whisper"));
    // WHISPER_PATH as a folder holds the programs by their names.
    EXPECT_EQ(SpeechDesk::whisperProgram({{"WHISPER_PATH", whisperCLI.parent_path().string()}}, FileManager::standard()), program);
}

TEST(SpeechRunner, ACancelEndsAHungHelperAndItsWorkFolder)
{
    PrivateTemporaryFolder temporary;
    const fs::path helper = script(TestHome::path() / "bin/zephyl-parakeet", fakeHelper);
    const fs::path started = TestHome::path() / "started";
    const fs::path childReady = TestHome::path() / "child-ready";
    struct Hang {
        const char* label;
        bool endsOnTerm;
        bool leavesAChild; // one that ignores SIGTERM and holds the helper's error output
    };
    // The second round needs more than SIGTERM to end the helper. In the third the helper goes at
    // once, but its child lives on and keeps the error output open, so waiting for that output to
    // close could take the child's full 60 seconds.
    for (const Hang& hang : {Hang {"ends on SIGTERM", true, false}, Hang {"ignores SIGTERM", false, false},
             Hang {"leaves a child that ignores SIGTERM", true, true}}) {
        SCOPED_TRACE(hang.label);
        fs::remove(started);
        fs::remove(childReady);
        Environment environment = helperEnvironment(helper);
        environment["FAKE_STARTED"] = started.string();
        environment["FAKE_HANG"] = "1";
        if (hang.endsOnTerm)
            environment["FAKE_HANG_TERM"] = "1";
        if (hang.leavesAChild)
            environment["FAKE_HANG_CHILD"] = childReady.string();
        // A stop request cannot be taken back, so every round needs a new source.
        std::stop_source stop;
        // Runs on its own thread because transcribe() blocks until the attempt is over. It uses
        // EXPECT so that the stop is requested even if the helper never reports its start; an
        // ASSERT would leave the lambda early and the attempt would not be cancelled.
        std::thread canceller([&] {
            EXPECT_TRUE(until([&] { return fs::exists(started); }, std::chrono::seconds(10)));
            stop.request_stop();
        });
        const auto before = std::chrono::steady_clock::now();
        const TranscriptStatus status = SpeechDesk::transcribe(take(), environment, std::nullopt, FileManager::standard(), stop.get_token());
        canceller.join();
        EXPECT_EQ(status, unavailable("Transcription cancelled"));
        // The limit allows for the grace period given to a helper that ignores SIGTERM, plus some
        // slack for a busy machine.
        EXPECT_LT(std::chrono::steady_clock::now() - before, SpeechDesk::cancelGrace + std::chrono::seconds(5));
        EXPECT_TRUE(temporary.leftovers().empty());
        const auto pid = static_cast<pid_t>(std::stol(testing::readText(started)));
        // Looks at the whole process group, so the child that ignored SIGTERM must be gone as
        // well. It polls because an ended process can take a moment to disappear.
        EXPECT_TRUE(until([&] { return testing::groupMembers(pid).empty(); }, std::chrono::seconds(5)))
            << "the helper or its child lives on";
    }
}

TEST(SpeechRunner, TheReasonIsTheFirstLineWithMoreThanWhiteSpace)
{
    const struct {
        std::string output;
        std::optional<std::string> line;
    } cases[] = {
        {"", std::nullopt},
        {" \t\n\r\n\u2028\u3000", std::nullopt},
        {"one\r\ntwo", "one"},
        {"\r\r\n\n  kept  \n", "  kept  "},
        {"\u0085\fa\u2029b", "a"},
        {"no break at all", "no break at all"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        EXPECT_EQ(SpeechDesk::firstErrorLine(c.output), c.line);
    }
}

} // namespace
} // namespace ostrel
