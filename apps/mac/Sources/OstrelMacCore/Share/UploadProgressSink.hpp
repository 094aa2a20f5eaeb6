// The process-wide box through which a running share reports how far it has come. The step
// machine installs a handler for the row it runs before the share and clears it afterwards; the
// upload exchange reports into the sink under the id of the row it works for and never knows who
// listens. Handlers are kept per row id, so a direct share that runs beside the queue (its own
// row) never writes its progress into the queued row.
//
// The handler is taken under the sink's lock and called outside it, on the reporting thread, so a
// handler may take other locks (UploadFileLock) or replace itself. Any thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace ostrel {

class UploadProgressSink {
public:
    using Handler = std::function<void(double progress)>;

    [[nodiscard]] static UploadProgressSink& shared();

    // Replaces the handler of the row; an empty handler clears it.
    void set(std::string_view jobID, Handler handler);
    // Calls the row's handler with the value; nothing when the row has none.
    void report(std::string_view jobID, double value);

private:
    std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<const Handler>, std::less<>> m_handlers;
};

} // namespace ostrel
