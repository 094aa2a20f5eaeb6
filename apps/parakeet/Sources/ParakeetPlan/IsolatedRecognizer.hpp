// Runs a recognizer in a worker process of its own. The transducer library logs on the error
// output and ends the whole process (_Exit) on some damaged models, which would break the helper's
// promise of one message and a known exit status. The worker is a fork of this process: it makes
// the inner recognizer, loads the models, then transcribes the one input it is sent; its standard
// output and error go to an anonymous memory file that is read only to explain a failure.
//
// Throws RecognizerError: the inner recognizer's own description, or, when the worker stopped,
// the last line it logged or its exit status. The worker is killed and reaped by the destructor.
// Fork only from a process that runs a single thread (the helper starts none).
#pragma once

#include "ParakeetPlan/Recognizer.hpp"

#include <sys/types.h>

#include <functional>
#include <memory>

namespace ostrel {

class IsolatedRecognizer final : public Recognizer {
public:
    using Factory = std::function<std::unique_ptr<Recognizer>()>;

    // `makeRecognizer` runs in the worker.
    explicit IsolatedRecognizer(Factory makeRecognizer);
    ~IsolatedRecognizer() override;
    IsolatedRecognizer(const IsolatedRecognizer&) = delete;
    IsolatedRecognizer& operator=(const IsolatedRecognizer&) = delete;

    void loadModels(const std::filesystem::path& folder) override;
    [[nodiscard]] RecognizerResult transcribe(const std::filesystem::path& media) override;

private:
    // Ends the worker and throws: `description` is the worker's own (empty when it stopped
    // without one); `withLog` adds the last line it logged, which explains a failed load.
    [[noreturn]] void failFromWorker(const std::string& description, bool withLog);
    [[nodiscard]] std::string readReply();
    void stopWorker();

    Factory m_makeRecognizer;
    pid_t m_worker = -1;
    int m_requests = -1; // we write one line per request
    int m_replies = -1;  // the worker writes one line per reply
    int m_log = -1;      // the worker's standard output and error
};

} // namespace ostrel
