/*
 * Loads the speech library at run time and drives it through function pointers, so the helper
 * needs no link to it. loadModels opens the library, checks its release, resolves its functions
 * and creates a recognizer; transcribe then reads the media as mono samples, decodes them in one
 * stream and copies the result into the project's own types. The library must stay open for as
 * long as its recognizer, streams or results exist, which fixes the order of destruction
 * throughout. Recognizer::standard wraps all of this in an IsolatedRecognizer.
 */
#include "ParakeetPlan/SherpaRecognizer.hpp"

#include "ParakeetPlan/IsolatedRecognizer.hpp"
#include "ParakeetPlan/ParakeetModelLocator.hpp"
#include "Platform/Media/MonoSampleReader.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <system_error>
#include <thread>

#include <dlfcn.h>

namespace fs = std::filesystem;

namespace ostrel {

namespace {

// The part of the library's C interface the helper uses, laid out as its documentation gives it
// for the pinned release. Unused model families are kept only as correctly sized members.
struct FeatureConfig {
    // Field order and widths in these structs are a binary contract: moving or resizing one shifts
    // all that follows, and the compiler cannot notice.
    std::int32_t sampleRate;
    std::int32_t featureDim;
};
struct TransducerConfig {
    const char* encoder;
    const char* decoder;
    const char* joiner;
};
struct OnePath {
    const char* model;
};
// On a 64-bit target the four pointers and three integers take 44 bytes, padded to 48, so the
// member after it in ModelConfig starts 48 bytes later.
struct WhisperConfig {
    const char* encoder;
    const char* decoder;
    const char* language;
    const char* task;
    std::int32_t tailPaddings;
    std::int32_t enableTokenTimestamps;
    std::int32_t enableSegmentTimestamps;
};
struct SenseVoiceConfig {
    const char* model;
    const char* language;
    std::int32_t useItn;
};
// An array of pointers has the same layout as that many separate pointer members, so it holds the
// space without naming them.
struct MoonshineConfig {
    const char* paths[5];
};
struct TwoPaths {
    const char* encoder;
    const char* decoder;
};
struct CanaryConfig {
    const char* encoder;
    const char* decoder;
    const char* sourceLanguage;
    const char* targetLanguage;
    std::int32_t usePnc;
};
// On a 64-bit target `language` sits at offset 64, and four bytes of padding after `itn` put
// `hotwords` at 80, for 88 bytes in all.
struct FunASRNanoConfig {
    const char* paths[6];
    std::int32_t maxNewTokens;
    float temperature;
    float topP;
    std::int32_t seed;
    const char* language;
    std::int32_t itn;
    const char* hotwords;
};
struct Qwen3ASRConfig {
    const char* paths[4];
    std::int32_t maxTotalLength;
    std::int32_t maxNewTokens;
    float temperature;
    float topP;
    std::int32_t seed;
    const char* hotwords;
};
struct CohereTranscribeConfig {
    const char* encoder;
    const char* decoder;
    const char* language;
    std::int32_t usePunct;
    std::int32_t useItn;
};
// The families are nested by value, so a wrong size in any of them would move fields that
// loadModels does set, such as `tokens`, `numThreads` and `provider`.
struct ModelConfig {
    TransducerConfig transducer;
    OnePath paraformer;
    OnePath nemoCtc;
    WhisperConfig whisper;
    OnePath tdnn;
    const char* tokens;
    std::int32_t numThreads;
    std::int32_t debug;
    const char* provider;
    const char* modelType;
    const char* modelingUnit;
    const char* bpeVocab;
    const char* telespeechCtc;
    SenseVoiceConfig senseVoice;
    MoonshineConfig moonshine;
    TwoPaths fireRedAsr;
    OnePath dolphin;
    OnePath zipformerCtc;
    CanaryConfig canary;
    OnePath wenetCtc;
    OnePath omnilingual;
    OnePath medAsr;
    FunASRNanoConfig funAsrNano;
    OnePath fireRedAsrCtc;
    Qwen3ASRConfig qwen3Asr;
    CohereTranscribeConfig cohereTranscribe;
};
struct LanguageModelConfig {
    const char* model;
    float scale;
};
struct HomophoneReplacerConfig {
    const char* dictionaryFolder;
    const char* lexicon;
    const char* ruleFsts;
};
struct RecognizerConfig {
    FeatureConfig feature;
    ModelConfig model;
    LanguageModelConfig languageModel;
    const char* decodingMethod;
    std::int32_t maxActivePaths;
    const char* hotwordsFile;
    float hotwordsScore;
    const char* ruleFsts;
    const char* ruleFars;
    float blankPenalty;
    HomophoneReplacerConfig homophoneReplacer;
};
// Room after the configuration in case a later build of the same release reads fields appended
// at its end: they read as zero, which the library takes as "unset".
struct PaddedRecognizerConfig {
    RecognizerConfig config;
    unsigned char spare[256];
};
// Memory of this type belongs to the library and goes back through destroyResult. `timestamps`,
// `tokensArray` and `durations` run in parallel with `count` entries each, and transcribe tests
// each for null before use.
struct RecognitionResult {
    const char* text;
    const float* timestamps;
    std::int32_t count;
    const char* tokens;
    const char* const* tokensArray;
    // The library's further fields (JSON, language, emotion, event) come before the durations.
    const char* json;
    // These members are not read here; they hold their places so that `durations` falls at the
    // right offset.
    const char* language;
    const char* emotion;
    const char* event;
    const float* durations;
};

} // namespace

// Owns the open library together with the entry points found in it. Closing the handle invalidates
// those pointers, so whatever was created through them has to be destroyed first.
struct SherpaRecognizer::Library {
    void* handle = nullptr;
    const char* (*version)() = nullptr;
    const void* (*createRecognizer)(const RecognizerConfig*) = nullptr;
    void (*destroyRecognizer)(const void*) = nullptr;
    const void* (*createStream)(const void*) = nullptr;
    void (*destroyStream)(const void*) = nullptr;
    void (*acceptWaveform)(const void*, std::int32_t, const float*, std::int32_t) = nullptr;
    void (*decodeStream)(const void*, const void*) = nullptr;
    const RecognitionResult* (*streamResult)(const void*) = nullptr;
    void (*destroyResult)(const RecognitionResult*) = nullptr;

    ~Library()
    {
        if (handle)
            ::dlclose(handle);
    }
};

// The feature configuration, media reader, stream and duration all use this one rate; if they
// differed, times and recognition would be wrong.
static constexpr int sampleRate = 16000;

// The pointer type is deduced from the member being filled, so that member's declaration alone
// decides how the symbol is called. A throw here also closes the library, as openLibrary still
// owns it.
template<typename Function>
static void resolve(SherpaRecognizer::Library& library, Function& entry, const char* name)
{
    entry = reinterpret_cast<Function>(::dlsym(library.handle, name));
    if (!entry)
        throw RecognizerError(fmt::format("the speech library has no {}", name));
}

static std::unique_ptr<SherpaRecognizer::Library> openLibrary(const std::vector<fs::path>& candidates)
{
    auto library = std::make_unique<SherpaRecognizer::Library>();
    std::string reason;
    // Absent files are skipped, while one that exists but cannot be loaded leaves its reason and
    // the search goes on. RTLD_NOW makes unresolved symbols fail here and not in the middle of a
    // transcription.
    for (const fs::path& candidate : candidates) {
        std::error_code error;
        if (!fs::exists(candidate, error))
            continue;
        library->handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library->handle)
            break;
        reason = ::dlerror();
    }
    // The system's own library search is used only when no candidate left a reason. A damaged copy
    // beside the helper is therefore reported, not quietly replaced by another installation.
    if (!library->handle && reason.empty()) {
        library->handle = ::dlopen(std::string(SherpaRecognizer::libraryName).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library->handle)
            reason = ::dlerror();
    }
    if (!library->handle)
        throw RecognizerError(fmt::format("the speech library {} could not be loaded: {}", SherpaRecognizer::libraryName, reason));

    resolve(*library, library->version, "SherpaOnnxGetVersionStr");
    // The release is checked before anything takes a struct, because the layouts above fit only
    // the pinned one. The error text copies the version before unwinding closes the library that
    // holds it.
    const std::string_view version = library->version();
    if (version != SherpaRecognizer::libraryVersion) {
        throw RecognizerError(fmt::format("the speech library is release {}, and this helper needs release {}", version,
            SherpaRecognizer::libraryVersion));
    }
    resolve(*library, library->createRecognizer, "SherpaOnnxCreateOfflineRecognizer");
    resolve(*library, library->destroyRecognizer, "SherpaOnnxDestroyOfflineRecognizer");
    resolve(*library, library->createStream, "SherpaOnnxCreateOfflineStream");
    resolve(*library, library->destroyStream, "SherpaOnnxDestroyOfflineStream");
    resolve(*library, library->acceptWaveform, "SherpaOnnxAcceptWaveformOffline");
    resolve(*library, library->decodeStream, "SherpaOnnxDecodeOfflineStream");
    resolve(*library, library->streamResult, "SherpaOnnxGetOfflineStreamResult");
    resolve(*library, library->destroyResult, "SherpaOnnxDestroyOfflineRecognizerResult");
    return library;
}

SherpaRecognizer::SherpaRecognizer(std::vector<fs::path> libraryCandidates) : m_candidates(std::move(libraryCandidates)) {}

// The body runs before the members are destroyed, so the library is still open when its recognizer
// is released.
SherpaRecognizer::~SherpaRecognizer()
{
    if (m_library && m_recognizer)
        m_library->destroyRecognizer(m_recognizer);
}

void SherpaRecognizer::loadModels(const fs::path& folder)
{
    // The old recognizer goes while its library is still open. Its pointer is then cleared, so
    // that a throw from openLibrary does not leave the destructor a recognizer already destroyed.
    if (m_library && m_recognizer)
        m_library->destroyRecognizer(m_recognizer);
    m_recognizer = nullptr;
    m_library = openLibrary(m_candidates);
    // The configuration stores bare pointers into these strings, so they must live until
    // createRecognizer returns. The indexes rely on the order of requiredRelativePaths: encoder,
    // decoder, joiner, tokens.
    const std::string encoder = (folder / ParakeetModelLocator::requiredRelativePaths[0]).string();
    const std::string decoder = (folder / ParakeetModelLocator::requiredRelativePaths[1]).string();
    const std::string joiner = (folder / ParakeetModelLocator::requiredRelativePaths[2]).string();
    const std::string tokens = (folder / ParakeetModelLocator::requiredRelativePaths[3]).string();

    // The empty braces zero the whole block, spare bytes included, so every field not set below
    // reads as null or 0.
    PaddedRecognizerConfig padded {};
    RecognizerConfig& config = padded.config;
    config.feature = {sampleRate, 128};
    config.model.transducer = {encoder.c_str(), decoder.c_str(), joiner.c_str()};
    config.model.tokens = tokens.c_str();
    // hardware_concurrency may return 0 when the count is unknown; the clamp turns 0 into 1 and 16
    // into 4.
    config.model.numThreads = static_cast<std::int32_t>(std::clamp(std::thread::hardware_concurrency(), 1U, 4U));
    config.model.provider = "cpu";
    config.model.modelType = "nemo_transducer";
    config.decodingMethod = "greedy_search";
    config.languageModel.scale = 1.0F;
    m_recognizer = m_library->createRecognizer(&config);
    if (!m_recognizer)
        throw RecognizerError(fmt::format("the speech model in {} could not be loaded", folder.string()));
}

namespace {

// The destroy function is known only at run time, so the deleter carries the library. unique_ptr
// does not call it for a null pointer, which leaves the null checks in transcribe free to throw.
struct StreamCloser {
    const SherpaRecognizer::Library* library;
    void operator()(const void* stream) const { library->destroyStream(stream); }
};
struct ResultCloser {
    const SherpaRecognizer::Library* library;
    void operator()(const RecognitionResult* result) const { library->destroyResult(result); }
};

} // namespace

RecognizerResult SherpaRecognizer::transcribe(const fs::path& media)
{
    if (!m_recognizer)
        throw RecognizerError("the speech model is not loaded");
    std::vector<float> samples;
    // A media error is rethrown as RecognizerError, the type that callers of the interface expect.
    try {
        samples = MonoSampleReader::read(media, sampleRate);
    } catch (const MediaReadError& error) {
        throw RecognizerError(error.what());
    }
    // The library takes the sample count as a 32-bit integer. At 16000 samples a second the limit
    // of 2147483647 is a little over 37 hours.
    if (samples.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw RecognizerError(fmt::format("{} is too long to transcribe in one piece", media.string()));

    RecognizerResult result;
    // 40000 samples give 2.5 seconds. Media without samples returns here with empty text, duration
    // 0 and no timings, before a stream is created.
    result.duration = static_cast<double>(samples.size()) / sampleRate;
    if (samples.empty())
        return result;

    std::unique_ptr<const void, StreamCloser> stream(m_library->createStream(m_recognizer), StreamCloser {m_library.get()});
    if (!stream)
        throw RecognizerError("the speech recognizer could not start a transcription");
    m_library->acceptWaveform(stream.get(), sampleRate, samples.data(), static_cast<std::int32_t>(samples.size()));
    m_library->decodeStream(m_recognizer, stream.get());
    // Declared after the stream, so the result is destroyed before it.
    std::unique_ptr<const RecognitionResult, ResultCloser> recognized(m_library->streamResult(stream.get()),
        ResultCloser {m_library.get()});
    if (!recognized)
        throw RecognizerError("the speech recognizer gave no result");

    // Text and tokens are copied into strings, because the library's memory is released on return.
    result.text = recognized->text ? recognized->text : "";
    if (recognized->timestamps && recognized->tokensArray && recognized->count > 0) {
        auto& tokens = result.tokenTimings.emplace();
        for (std::int32_t i = 0; i < recognized->count; ++i) {
            const double start = recognized->timestamps[i];
            // With a start of 1.2 and a duration of 0.08 the token ends at 1.28. Without durations
            // it ends where the next token starts, and the last one ends with the audio.
            double end = result.duration;
            if (recognized->durations)
                end = start + recognized->durations[i];
            else if (i + 1 < recognized->count)
                end = recognized->timestamps[i + 1];
            tokens.push_back({recognized->tokensArray[i] ? recognized->tokensArray[i] : "", start, end});
        }
    }
    return result;
}

// The folder beside the running program comes first: for /opt/app/helper that is
// /opt/app/sherpa-onnx. If the link cannot be read, that candidate is left out. A folder set at
// build time follows when one is defined.
std::vector<fs::path> SherpaRecognizer::standardLibraryCandidates()
{
    std::vector<fs::path> candidates;
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (!error)
        candidates.push_back(executable.parent_path() / "sherpa-onnx" / libraryName);
#ifdef OSTREL_SHERPA_ONNX_DIR
    candidates.push_back(fs::path(OSTREL_SHERPA_ONNX_DIR) / libraryName);
#endif
    return candidates;
}

std::unique_ptr<Recognizer> Recognizer::standard()
{
    // The lambda is only stored here and runs in the forked worker, so the library is never opened
    // in the calling process.
    return std::make_unique<IsolatedRecognizer>(
        [] { return std::make_unique<SherpaRecognizer>(SherpaRecognizer::standardLibraryCandidates()); });
}

} // namespace ostrel
