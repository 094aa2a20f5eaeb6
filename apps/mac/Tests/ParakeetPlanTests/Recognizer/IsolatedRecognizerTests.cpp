/*
 * Checks that IsolatedRecognizer runs the recognizer made by its factory in a separate worker
 * process and brings back what happened there. Results and error texts have to cross unchanged,
 * and a worker that dies has to surface as a RecognizerError in the caller. Some recognizers here
 * really raise SIGKILL or call _Exit, so the test program outlives them only because they run in
 * another process. A successful loadModels has to come before transcribe.
 */
#include "ParakeetPlan/IsolatedRecognizer.hpp"

#include "ParakeetPlan/FakeRecognizer.hpp"

#include "ErrorMatchers.hpp"
#include "TestHome.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>


namespace fs = std::filesystem;

namespace ostrel {
namespace {

using testing::ThrowsError;

// A recognizer that misbehaves the way the transducer library can: chatter on the error output,
// then the chosen way of ending the process in the middle of a step.
class DyingRecognizer final : public Recognizer {
public:
    // Both ways log the same lines first, so the two cases differ only in how the process ends.
    enum class Death { exitAfterLogging, killed };
    explicit DyingRecognizer(Death death) : m_death(death) {}

    void loadModels(const fs::path&) override
    {
        std::fputs("warming up\n", stderr);
        // The error expected later drops the source prefix up to `253 ` and starts at
        // `'vocab_size'`. The second newline adds an empty last line, which must not be taken for
        // the last thing logged.
        std::fputs("/src/csrc/model.cc:InitEncoder:253 'vocab_size' does not exist in the metadata\n\n", stderr);
        // Neither SIGKILL nor _Exit flushes stdio, so text still in a buffer would be lost with
        // the process.
        std::fflush(stderr);
        if (m_death == Death::killed)
            ::raise(SIGKILL);
        std::_Exit(255);
    }
    RecognizerResult transcribe(const fs::path&) override { return {}; }

private:
    Death m_death;
};

template<typename Make>
IsolatedRecognizer::Factory factory(Make make)
{
    // `make` is copied into the factory, so values it captured, such as a scripted result, outlive
    // the calling expression.
    return [make] { return make(); };
}

TEST(IsolatedRecognizer, ResultsComeBackFromTheWorkerWhole)
{
    // Chosen to show loss on the way back: blanks at both ends, letters beyond ASCII, and 1.0 /
    // 3.0, which compares equal only if the double returns with full precision.
    const RecognizerResult scripted {" Hello wörld ", 1.25,
        std::vector<RecognizerToken> {{"\u2581Hello", 0.02, 0.5}, {" w\u00f6rld", 0.5, 1.0 / 3.0}}};
    IsolatedRecognizer recognizer(factory([scripted] {
        auto fake = std::make_unique<FakeRecognizer>();
        fake->result = scripted;
        return fake;
    }));
    recognizer.loadModels("/models");
    EXPECT_EQ(recognizer.transcribe("/takes/take 1.mov"), scripted);

    // Sends the path back as the text, which shows what the worker received. A request cut at a
    // newline would return only `/takes/take`.
    struct Echo final : Recognizer {
        void loadModels(const fs::path&) override {}
        RecognizerResult transcribe(const fs::path& media) override { return {media.string(), 1, std::nullopt}; }
    };
    IsolatedRecognizer echo(factory([] { return std::make_unique<Echo>(); }));
    echo.loadModels("/models");
    EXPECT_EQ(echo.transcribe("/takes/take\n1.mov").text, "/takes/take\n1.mov") << "any byte but NUL may be in a path";

    IsolatedRecognizer untimed(factory([] {
        auto fake = std::make_unique<FakeRecognizer>();
        fake->result = {"text", std::nan(""), std::nullopt};
        return fake;
    }));
    untimed.loadModels("/models");
    // NaN is not equal to itself, so this result is checked field by field instead of with
    // EXPECT_EQ as above.
    const RecognizerResult result = untimed.transcribe("/takes/a.wav");
    EXPECT_FALSE(result.tokenTimings.has_value());
    EXPECT_TRUE(std::isnan(result.duration)) << "a time JSON cannot hold must still reach the encoder, which refuses it";
}

TEST(IsolatedRecognizer, FailuresOfTheInnerRecognizerKeepTheirDescription)
{
    IsolatedRecognizer failingLoad(factory([] {
        auto fake = std::make_unique<FakeRecognizer>();
        fake->loadFailure = "the speech model in /models could not be loaded";
        return fake;
    }));
    // The text arrives without the `the speech recognizer stopped` prefix, which belongs to
    // workers that died.
    EXPECT_THAT([&] { failingLoad.loadModels("/models"); },
        ThrowsError<RecognizerError>("the speech model in /models could not be loaded"));

    IsolatedRecognizer failingTranscription(factory([] {
        auto fake = std::make_unique<FakeRecognizer>();
        fake->transcribeFailure = "/takes/a.wav cannot be opened: No such file or directory";
        return fake;
    }));
    failingTranscription.loadModels("/models");
    EXPECT_THAT([&] { (void)failingTranscription.transcribe("/takes/a.wav"); },
        ThrowsError<RecognizerError>("/takes/a.wav cannot be opened: No such file or directory"));
}

TEST(IsolatedRecognizer, AWorkerThatEndsTheProcessBecomesAFailureWithItsLastLoggedLine)
{
    const struct {
        const char* label;
        DyingRecognizer::Death death;
        std::string expected;
    } cases[] = {
        {"exit after logging", DyingRecognizer::Death::exitAfterLogging,
            "the speech recognizer stopped: 'vocab_size' does not exist in the metadata"},
        {"killed", DyingRecognizer::Death::killed,
            "the speech recognizer stopped: 'vocab_size' does not exist in the metadata"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        IsolatedRecognizer recognizer(factory([death = c.death] { return std::make_unique<DyingRecognizer>(death); }));
        // The logged line takes precedence over the way of ending: neither status 255 nor the
        // signal shows in the text.
        EXPECT_THAT([&] { recognizer.loadModels("/models"); }, ThrowsError<RecognizerError>(c.expected));
        // A worker lost during the load leaves the recognizer unloaded, so this call fails at once
        // with its own message instead of repeating the first.
        EXPECT_THAT([&] { (void)recognizer.transcribe("/takes/a.wav"); },
            ThrowsError<RecognizerError>("the speech model is not loaded"));
    }
}

TEST(IsolatedRecognizer, AWorkerThatEndsWithoutALogLineReportsHowItEnded)
{
    // Writes nothing to the error output, so the message has to fall back on the wait status: the
    // signal number here, the exit status 7 for Quit.
    struct Killed final : Recognizer {
        void loadModels(const fs::path&) override { ::raise(SIGKILL); }
        RecognizerResult transcribe(const fs::path&) override { return {}; }
    };
    struct Quit final : Recognizer {
        void loadModels(const fs::path&) override { std::_Exit(7); }
        RecognizerResult transcribe(const fs::path&) override { return {}; }
    };
    IsolatedRecognizer killed(factory([] { return std::make_unique<Killed>(); }));
    EXPECT_THAT([&] { killed.loadModels("/models"); }, ThrowsError<RecognizerError>("the speech recognizer was killed by signal 9"));
    IsolatedRecognizer quit(factory([] { return std::make_unique<Quit>(); }));
    EXPECT_THAT([&] { quit.loadModels("/models"); }, ThrowsError<RecognizerError>("the speech recognizer stopped with status 7"));
}

} // namespace
} // namespace ostrel
