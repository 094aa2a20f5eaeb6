// Fakes around the YouTube chat client: a scripted transport, a pause that records its waits, and
// a harness that owns a client and makes sure its read loop is gone before the test ends.
#pragma once

#include "Live/Chat/YouTubeChatProvider.hpp"
#include "Live/Publisher.hpp"
#include "Support/FakeMainExecutor.hpp"

#include "Wait.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ostrel::testing {

struct SplitURL {
    std::string path; // after the origin
    std::map<std::string, std::string> query;
};

inline SplitURL splitURL(const std::string& url, const std::string& origin)
{
    SplitURL split;
    std::string rest = url.starts_with(origin) ? url.substr(origin.size()) : url;
    const auto question = rest.find('?');
    split.path = rest.substr(0, question);
    if (question == std::string::npos)
        return split;
    std::string query = rest.substr(question + 1);
    std::size_t start = 0;
    while (start <= query.size()) {
        const auto amp = std::min(query.find('&', start), query.size());
        const std::string item = query.substr(start, amp - start);
        const auto equals = item.find('=');
        split.query[Publisher::percentDecode(item.substr(0, equals))]
            = equals == std::string::npos ? "" : Publisher::percentDecode(item.substr(equals + 1));
        start = amp + 1;
    }
    return split;
}

// Answers requests from a script, in order; an exhausted script fails like a lost connection.
class FakeYouTubeHTTP final : public HTTPTransport {
public:
    struct Answer {
        int status = 200;
        std::string body;
        bool lost = false; // no HTTP answer at all
    };

    static Answer ok(const std::string& body) { return {200, body, false}; }
    static Answer status(int code, const std::string& body = "{}") { return {code, body, false}; }
    static Answer lostConnection() { return {0, {}, true}; }

    void script(std::vector<Answer> answers)
    {
        std::lock_guard lock(m_mutex);
        m_answers.insert(m_answers.end(), answers.begin(), answers.end());
    }

    HTTPExchange send(const HTTPRequest& request) override
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
        if (m_answers.empty())
            throw HTTPTransportError("nothing scripted");
        const Answer answer = m_answers.front();
        m_answers.pop_front();
        if (answer.lost)
            throw HTTPTransportError("connection lost");
        return {answer.body, HTTPResponse{answer.status, request.url, {}}};
    }

    [[nodiscard]] std::vector<HTTPRequest> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    // The paths after "/youtube/v3/", in request order.
    [[nodiscard]] std::vector<std::string> paths() const
    {
        std::vector<std::string> paths;
        for (const auto& request : requests())
            paths.push_back(splitURL(request.url, "https://www.googleapis.com/youtube/v3/").path);
        return paths;
    }

private:
    mutable std::mutex m_mutex;
    std::deque<Answer> m_answers;
    std::vector<HTTPRequest> m_requests;
};

// The read loop's pause: records each wait and what the client showed while it began. The first
// `passes` waits return at once; later ones block until the run is stopped.
class RecordingSleep {
public:
    explicit RecordingSleep(int passes)
        : m_passes(passes)
    {
    }

    bool pause(double seconds, const std::stop_token& stop)
    {
        std::unique_lock lock(m_mutex);
        m_waits.push_back(seconds);
        if (m_observe)
            m_observed.push_back(m_observe());
        if (static_cast<int>(m_waits.size()) <= m_passes)
            return true;
        std::condition_variable_any wake;
        wake.wait(lock, stop, [] { return false; });
        ++m_returned;
        return false;
    }

    // Called at each wait, on the loop's thread.
    void observe(std::function<std::string()> observe)
    {
        std::lock_guard lock(m_mutex);
        m_observe = std::move(observe);
    }

    [[nodiscard]] std::vector<double> waits() const
    {
        std::lock_guard lock(m_mutex);
        return m_waits;
    }
    [[nodiscard]] std::vector<std::string> observed() const
    {
        std::lock_guard lock(m_mutex);
        return m_observed;
    }
    // Whether the loop is parked in a wait that only a stop ends.
    [[nodiscard]] bool parked() const
    {
        std::lock_guard lock(m_mutex);
        return static_cast<int>(m_waits.size()) > m_passes;
    }
    [[nodiscard]] int returned() const
    {
        std::lock_guard lock(m_mutex);
        return m_returned;
    }

private:
    mutable std::mutex m_mutex;
    int m_passes;
    int m_returned = 0;
    std::vector<double> m_waits;
    std::vector<std::string> m_observed;
    std::function<std::string()> m_observe;
};

struct YouTubeSecrets {
    std::string oauth;
    std::string apiKey;
};

// One client over the fakes. On destruction it waits until the read loop has let go of the
// transport, so no loop outlives the test's fakes.
class YouTubeHarness {
public:
    YouTubeHarness(std::string target, YouTubeSecrets secrets, int passes,
        std::set<std::string> replyScopes = {"youtube.force-ssl"}, std::shared_ptr<HTTPTransport> transport = {},
        std::string origin = std::string(YouTubeChatProvider::apiOrigin))
        : http(std::make_shared<FakeYouTubeHTTP>())
        , sleep(std::make_shared<RecordingSleep>(passes))
        , m_transport(transport ? std::move(transport) : http)
    {
        m_owners = m_transport.use_count();
        provider = std::make_unique<YouTubeChatProvider>("d1", target, secrets.oauth, secrets.apiKey, m_transport,
            [sleep = sleep](double seconds, std::stop_token stop) { return sleep->pause(seconds, stop); },
            [] { return receivedAt(); }, std::move(replyScopes), executor, std::move(origin));
    }

    ~YouTubeHarness()
    {
        provider.reset();
        // Queued deliveries hold the client's state too; they are dropped unseen.
        EXPECT_TRUE(testing::until([&] {
            executor.drain();
            return m_transport.use_count() == m_owners;
        }, std::chrono::seconds(5)));
    }

    static ChatTime receivedAt() { return ChatTime(std::chrono::seconds(1'800'000'000)); }

    void start()
    {
        provider->start([this](const ChatEvent& event) { events.push_back(event); });
    }

    // Starts and waits until the loop rests after its first poll.
    void connect()
    {
        start();
        EXPECT_TRUE(testing::until([&] { return sleep->parked(); }, std::chrono::seconds(5)));
    }

    std::vector<ChatEvent> drainEvents()
    {
        executor.drain();
        return std::exchange(events, {});
    }

    FakeMainExecutor executor;
    std::shared_ptr<FakeYouTubeHTTP> http;
    std::shared_ptr<RecordingSleep> sleep;
    std::unique_ptr<YouTubeChatProvider> provider;
    std::vector<ChatEvent> events;

private:
    std::shared_ptr<HTTPTransport> m_transport;
    long m_owners = 0; // holders of the transport besides the client
};

} // namespace ostrel::testing
