// A live frame sink for tests: keeps the size of every frame it takes, counts starts and stops,
// and can refuse frames or report that it stopped running by itself.
#pragma once

#include "Composite/LiveFrameSink.hpp"

#include <mutex>
#include <utility>
#include <vector>

namespace ostrel {

class FakeLiveFrameSink final : public LiveFrameSink {
public:
    void start() override;
    void stop() override;
    bool append(std::string_view bgra, int width, int height) override;
    bool isRunning() const override;
    bool ready() const override { return isRunning(); }
    std::string label() const override { return isRunning() ? "Live" : "Stopped"; }
    std::string message() const override;
    std::string failure() const override { return message(); }
    std::int64_t frames() const override;

    // Ends running by itself with `message`.
    void fail(std::string message);
    void refuseFrames(bool refuse);
    [[nodiscard]] std::vector<std::pair<int, int>> sizes() const;
    [[nodiscard]] std::vector<std::string> bytes() const;
    [[nodiscard]] int starts() const;
    [[nodiscard]] int stops() const;

private:
    mutable std::mutex m_lock;
    bool m_running = false;
    bool m_refuses = false;
    std::string m_message;
    int m_starts = 0;
    int m_stops = 0;
    std::vector<std::pair<int, int>> m_sizes;
    std::vector<std::string> m_bytes;
};

} // namespace ostrel
