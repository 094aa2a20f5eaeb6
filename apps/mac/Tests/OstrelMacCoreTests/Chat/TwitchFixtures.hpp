// Scripted doubles for the Twitch client tests: a socket that plays a list of steps, an HTTP
// transport that answers from a list and records every request, and a harness that runs a
// provider over them with a manual main executor, a recorded back-off and a settable clock.
#pragma once

#include "ChatFixtures.hpp"
#include "Wait.hpp"
#include "Live/Chat/TwitchChatProvider.hpp"
#include "Support/FakeMainExecutor.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <ostream>
#include <thread>

namespace ostrel {

inline void PrintTo(const ModerationResult& result, std::ostream* out)
{
    *out << (result.refusal ? "refused(\"" + *result.refusal + "\")" : std::string("ok"));
}

inline void PrintTo(const ChatProviderStatus& status, std::ostream* out)
{
    *out << status.label() << " \"" << status.reason << "\"";
}

} // namespace ostrel

namespace ostrel::testing {

// Each step returns the next received text or throws. With no step left, receive() waits until
// the socket is closed (5 s at most) and then fails.
class ScriptedSocket final : public WebSocketTransport {
public:
    using Step = std::function<std::string()>;

    explicit ScriptedSocket(std::deque<Step> steps, bool refuseConnect = false)
        : m_steps(std::move(steps))
        , m_refuseConnect(refuseConnect)
    {
    }

    void connect() override
    {
        if (m_refuseConnect)
            throw WebSocketTransportError(WebSocketTransportError::Kind::failed, "refused");
    }
    void send(const std::string& text) override
    {
        const std::lock_guard lock(m_mutex);
        if (m_closed)
            throw WebSocketTransportError(WebSocketTransportError::Kind::notConnected, "closed");
        m_sent.push_back(text);
    }
    std::string receive() override
    {
        Step step;
        {
            std::unique_lock lock(m_mutex);
            if (m_steps.empty()) {
                m_changed.wait_for(lock, std::chrono::seconds(5), [this] { return m_closed; });
                throw WebSocketTransportError(WebSocketTransportError::Kind::failed, "closed while waiting");
            }
            step = std::move(m_steps.front());
            m_steps.pop_front();
        }
        return step();
    }
    void close() override
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
        m_changed.notify_all();
    }

    [[nodiscard]] std::vector<std::string> sent() const
    {
        const std::lock_guard lock(m_mutex);
        return m_sent;
    }
    [[nodiscard]] bool closed() const
    {
        const std::lock_guard lock(m_mutex);
        return m_closed;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Step> m_steps;
    bool m_refuseConnect;
    std::vector<std::string> m_sent;
    bool m_closed = false;
};

inline ScriptedSocket::Step frame(std::string text)
{
    return [text] { return text; };
}

inline ScriptedSocket::Step broken()
{
    return [] () -> std::string { throw WebSocketTransportError(WebSocketTransportError::Kind::failed, "broken"); };
}

// Answers requests in order; with no answer left, fails like a dead network.
class ScriptedHTTP final : public HTTPTransport {
public:
    struct Answer {
        int status = 200;
        std::string body;
        bool transportError = false;
    };

    explicit ScriptedHTTP(std::deque<Answer> answers = {}) : m_answers(std::move(answers)) {}

    HTTPExchange send(const HTTPRequest& request) override
    {
        const std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
        if (m_answers.empty() || m_answers.front().transportError) {
            if (!m_answers.empty())
                m_answers.pop_front();
            throw HTTPTransportError("no connection");
        }
        Answer answer = std::move(m_answers.front());
        m_answers.pop_front();
        return {answer.body, HTTPResponse{answer.status, request.url, {}}};
    }

    void answer(Answer next)
    {
        const std::lock_guard lock(m_mutex);
        m_answers.push_back(std::move(next));
    }
    [[nodiscard]] std::vector<HTTPRequest> requests() const
    {
        const std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    mutable std::mutex m_mutex;
    std::deque<Answer> m_answers;
    std::vector<HTTPRequest> m_requests;
};

inline TwitchModerationCredentials signedIn(std::set<std::string> scopes = {"moderator:manage:chat_messages",
                                                "moderator:manage:banned_users", "user:write:chat"})
{
    return TwitchModerationCredentials{"oauthTok42", "CLIENT", "", "", std::move(scopes)};
}

// A provider over scripted sockets (one script per connection attempt; a refused connection once
// the scripts run out), with the back-off waits recorded and the clock at `seconds`.
struct TwitchHarness {
    explicit TwitchHarness(std::string channel = "mychan",
        std::optional<TwitchModerationCredentials> credentials = signedIn(), std::shared_ptr<ScriptedHTTP> transport = nullptr)
        : http(transport ? std::move(transport) : std::make_shared<ScriptedHTTP>())
        , provider(
              "d1", channel, std::move(credentials), http, main,
              [this] {
                  const std::lock_guard lock(mutex);
                  auto socket = scripts.empty() ? std::make_shared<ScriptedSocket>(std::deque<ScriptedSocket::Step>{}, true)
                                                : std::make_shared<ScriptedSocket>(std::move(scripts.front()));
                  if (!scripts.empty())
                      scripts.pop_front();
                  sockets.push_back(socket);
                  return socket;
              },
              [this](double wait, std::stop_token stop) {
                  {
                      const std::lock_guard lock(mutex);
                      waits.push_back(wait);
                  }
                  if (!holdWaits)
                      return true;
                  std::mutex sleeping;
                  std::condition_variable_any wake;
                  std::unique_lock lock(sleeping);
                  wake.wait_for(lock, stop, std::chrono::seconds(5), [] { return false; });
                  return false;
              },
              [this] { return at(seconds.load()); })
    {
    }

    void script(std::deque<ScriptedSocket::Step> steps)
    {
        const std::lock_guard lock(mutex);
        scripts.push_back(std::move(steps));
    }
    void start()
    {
        provider.start([this](const ChatEvent& event) { events.push_back(event); });
    }
    // Drains the main executor (unless told not to) until `done` holds; false after 5 s.
    bool waitUntil(const std::function<bool()>& done, bool drainMain = true)
    {
        return testing::until(done, std::chrono::seconds(5), drainMain ? &main : nullptr);
    }
    bool waitForStatus(const ChatProviderStatus& status)
    {
        return waitUntil([&] { return provider.status() == status; });
    }
    std::vector<double> recordedWaits()
    {
        const std::lock_guard lock(mutex);
        return waits;
    }
    std::vector<std::shared_ptr<ScriptedSocket>> madeSockets()
    {
        const std::lock_guard lock(mutex);
        return sockets;
    }

    std::mutex mutex;
    std::deque<std::deque<ScriptedSocket::Step>> scripts;
    std::vector<std::shared_ptr<ScriptedSocket>> sockets;
    std::vector<double> waits;
    std::atomic<bool> holdWaits = false;
    std::atomic<double> seconds = 0;
    std::vector<ChatEvent> events; // main thread
    FakeMainExecutor main;
    std::shared_ptr<ScriptedHTTP> http;
    TwitchChatProvider provider; // last: stopped and joined before the rest goes
};

} // namespace ostrel::testing
