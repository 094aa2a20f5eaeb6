/*
 * Checks that SherpaRecognizer turns a library it cannot load into a readable RecognizerError, and
 * refuses to transcribe before a load.
 */
#include "ParakeetPlan/SherpaRecognizer.hpp"

#include "ErrorMatchers.hpp"
#include "TestHome.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace ostrel {
namespace {

using testing::ThrowsError;

TEST(SherpaRecognizer, AMissingOrDamagedLibraryFailsTheLoadInWords)
{
    const fs::path home = ostrel::testing::TestHome::path();
    ostrel::testing::writeText(home / "lib" / "libsherpa-onnx-c-api.so", "not a library");
    // The absent first path is passed over; the error names the second, whose few bytes are too
    // short for a library header, hence the loader's `file too short`.
    SherpaRecognizer damaged({home / "absent.so", home / "lib" / "libsherpa-onnx-c-api.so"});
    EXPECT_THAT([&] { damaged.loadModels(home); },
        ThrowsError<RecognizerError>("the speech library libsherpa-onnx-c-api.so could not be loaded: " + (home / "lib").string()
            + "/libsherpa-onnx-c-api.so: file too short"));
    SherpaRecognizer unloaded({});
    EXPECT_THAT([&] { (void)unloaded.transcribe(home / "a.wav"); }, ThrowsError<RecognizerError>("the speech model is not loaded"));
}

} // namespace
} // namespace ostrel
