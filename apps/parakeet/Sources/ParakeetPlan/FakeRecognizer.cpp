/*
 * Both steps record the call before checking for a scripted failure, so a test sees the attempt
 * even when the step throws.
 */
#include "ParakeetPlan/FakeRecognizer.hpp"

namespace ostrel {

void FakeRecognizer::loadModels(const std::filesystem::path& folder)
{
    calls.push_back("load " + folder.string());
    if (loadFailure)
        throw RecognizerError(*loadFailure);
}

RecognizerResult FakeRecognizer::transcribe(const std::filesystem::path& media)
{
    calls.push_back("transcribe " + media.string());
    if (transcribeFailure)
        throw RecognizerError(*transcribeFailure);
    return result;
}

} // namespace ostrel
