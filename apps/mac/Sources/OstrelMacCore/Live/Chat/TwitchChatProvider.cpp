#include "Live/Chat/TwitchChatProvider.hpp"

#include "Support/Log.hpp"

#include "Live/Chat/TwitchHelix.hpp"
#include "Live/Chat/TwitchIRCLine.hpp"
#include "Live/Chat/BeastChatSocket.hpp"
#include "Live/StreamPresetEdit.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/MainExecutor.hpp"
#include "Support/Text.hpp"

#include <algorithm>
#include <random>

namespace ostrel {

namespace {

constexpr int lastBackOffAttempt = 4; // waits of 1, 2, 4, 8 and 16 s, then the budget is spent
constexpr auto budgetRenewal = std::chrono::seconds(60);

// A failure of one connection that is not an error of the socket.
struct ConnectionLost {};

} // namespace

// Everything the reader thread, the main thread and the Helix callers share, under one lock.
struct TwitchChatProvider::Shared {
    Shared(std::string destinationID, std::string channel, std::optional<TwitchModerationCredentials> credentials,
        ChatRedactor redactor, Now now)
        : events(std::move(destinationID), std::move(channel), std::move(credentials), std::move(redactor), std::move(now))
    {
    }

    mutable std::mutex mutex;
    TwitchChatEvents events; // the status and the credentials
    std::int64_t epoch = 0;
    bool running = false; // a read task exists
    ChatEventCallback onEvent;
    std::shared_ptr<WebSocketTransport> socket;
};

// The reading side: a reader thread keeps it alive, so a reader still letting go of its socket
// after the provider has gone touches nothing of the provider's.
struct TwitchChatProvider::Reader {
    std::string channel;
    SocketMaker makeSocket;
    ChatSleep sleep;
    Now now;
    MainExecutor& main;
    std::shared_ptr<Shared> shared;

    void read(std::stop_token stop, std::int64_t epoch) const;
    [[nodiscard]] bool readConnection(std::stop_token stop, std::int64_t epoch,
        const std::shared_ptr<WebSocketTransport>& socket, int& attempt, std::optional<ChatTime>& readingStart) const;
    // Maps one line and posts its events; returns the status after it.
    [[nodiscard]] ChatProviderStatus consume(const TwitchIRCLine& line, std::int64_t epoch) const;
    [[nodiscard]] bool isCurrent(std::int64_t epoch) const;
};

TwitchChatProvider::TwitchChatProvider(std::string destinationID, std::string_view channel,
    std::optional<TwitchModerationCredentials> credentials, std::shared_ptr<HTTPTransport> http, MainExecutor& main,
    SocketMaker makeSocket, ChatSleep sleep, Now now)
    : m_destinationID(std::move(destinationID))
    , m_channel(StreamPresetEdit::asciiLower(trimmed(channel)))
    , m_http(std::move(http))
    , m_redactor(std::vector<std::string>{credentials ? credentials->token : std::string(), credentials ? credentials->clientID : std::string()})
    , m_shared(std::make_shared<Shared>(m_destinationID, m_channel, std::move(credentials), m_redactor, now))
    , m_reader(std::make_shared<const Reader>(
          Reader {m_channel, std::move(makeSocket), std::move(sleep), std::move(now), main, m_shared}))
{
}

TwitchChatProvider::~TwitchChatProvider()
{
    stop();
    if (m_readers.empty())
        return;
    BackgroundTasks::detached().launch(
        [readers = std::make_shared<std::vector<std::jthread>>(std::move(m_readers))] { readers->clear(); });
}

bool TwitchChatProvider::isValidChannel(std::string_view channel)
{
    const auto allowed = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; };
    return !channel.empty() && std::all_of(channel.begin(), channel.end(), allowed);
}

std::shared_ptr<WebSocketTransport> TwitchChatProvider::standardSocket()
{
    return std::make_shared<BeastChatSocket>();
}

ChatTime TwitchChatProvider::systemNow()
{
    return std::chrono::system_clock::now();
}

void TwitchChatProvider::start(ChatEventCallback onEvent)
{
    std::int64_t epoch = 0;
    {
        const std::lock_guard lock(m_shared->mutex);
        if (m_shared->running)
            return;
        if (!isValidChannel(m_channel)) {
            m_shared->events.status = ChatProviderStatus::failed("Enter a Twitch channel name to read chat.");
            return;
        }
        m_shared->onEvent = std::move(onEvent);
        epoch = ++m_shared->epoch;
        m_shared->events.status = ChatProviderStatus::connecting();
        m_shared->running = true;
    }
    // Readers of earlier starts have been told to stop; their threads end as soon as their socket
    // lets go, and are joined here or when the provider goes.
    m_readers.emplace_back([reader = m_reader, epoch](std::stop_token stop) { reader->read(stop, epoch); });
}

void TwitchChatProvider::stop()
{
    std::shared_ptr<WebSocketTransport> socket;
    {
        const std::lock_guard lock(m_shared->mutex);
        ++m_shared->epoch;
        m_shared->running = false;
        m_shared->onEvent = nullptr;
        socket = std::exchange(m_shared->socket, nullptr);
        m_shared->events.status = ChatProviderStatus::idle();
    }
    for (auto& reader : m_readers)
        reader.request_stop();
    if (socket)
        socket->close();
}

ChatProviderStatus TwitchChatProvider::status() const
{
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->events.status;
}

std::optional<TwitchModerationCredentials> TwitchChatProvider::credentials() const
{
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->events.credentials;
}

bool TwitchChatProvider::Reader::isCurrent(std::int64_t epoch) const
{
    const std::lock_guard lock(shared->mutex);
    return shared->epoch == epoch;
}

void TwitchChatProvider::Reader::read(std::stop_token stop, std::int64_t epoch) const
{
    try {
        int attempt = 0;
        std::optional<ChatTime> readingStart;
        for (;;) {
            if (!isCurrent(epoch) || stop.stop_requested())
                return;
            const std::shared_ptr<WebSocketTransport> socket = makeSocket();
            {
                const std::lock_guard lock(shared->mutex);
                if (shared->epoch != epoch) {
                    socket->close();
                    return;
                }
                shared->socket = socket;
                shared->events.status = ChatProviderStatus::connecting();
            }
            readingStart.reset();
            if (!readConnection(stop, epoch, socket, attempt, readingStart))
                return;

            if (!isCurrent(epoch) || stop.stop_requested())
                return;
            if (readingStart && now() - *readingStart >= budgetRenewal)
                attempt = 0;
            {
                const std::lock_guard lock(shared->mutex);
                if (shared->epoch != epoch)
                    return;
                if (attempt > lastBackOffAttempt) {
                    Log::write("Live chat: Twitch chat of #" + channel + " stopped after five retries.");
                    shared->events.status = ChatProviderStatus::failed("Twitch chat stopped after five retries.");
                    shared->running = false;
                    return;
                }
                shared->events.status = ChatProviderStatus::connecting();
            }
            if (!sleep(static_cast<double>(1 << attempt), stop) || !isCurrent(epoch))
                return;
            ++attempt;
        }
    } catch (const std::exception&) {
        // Only a fault outside the network gets here (no memory, a socket maker that threw).
        const std::lock_guard lock(shared->mutex);
        if (shared->epoch == epoch) {
            shared->events.status = ChatProviderStatus::failed("Twitch chat stopped unexpectedly.");
            shared->running = false;
        }
    }
}

// One connection: log in, join, and hand over lines until it fails. False when the loop must end
// (superseded, stopped, or the channel is unavailable); true to decide on a retry. The socket is
// closed on every path.
bool TwitchChatProvider::Reader::readConnection(std::stop_token stop, std::int64_t epoch,
    const std::shared_ptr<WebSocketTransport>& socket, int& attempt, std::optional<ChatTime>& readingStart) const
{
    static thread_local std::mt19937 random{std::random_device{}()};
    const auto ended = [&] { return !isCurrent(epoch) || stop.stop_requested(); };
    bool connected = false;
    try {
        socket->connect();
        connected = true;
        if (ended()) {
            socket->close();
            return false;
        }
        // Anonymous, read-only login: no PASS line, whatever credentials exist.
        socket->send("NICK justinfan" + std::to_string(std::uniform_int_distribution<int>(10000, 999999)(random)) + "\r\n");
        socket->send("CAP REQ :twitch.tv/tags twitch.tv/commands\r\n");
        socket->send("JOIN #" + channel + "\r\n");

        std::string buffer;
        for (;;) {
            if (ended()) {
                socket->close();
                return false;
            }
            buffer += socket->receive();
            if (buffer.size() > lineBufferLimit)
                throw ConnectionLost{};
            // One pass over the frame: the lines read are cut off the buffer once, at the end, so a
            // frame of very many short lines costs no more than one long line.
            std::size_t start = 0;
            for (auto end = buffer.find("\r\n"); end != std::string::npos; end = buffer.find("\r\n", start)) {
                const TwitchIRCLine line(std::string_view(buffer).substr(start, end - start));
                start = end + 2;
                if (ended()) {
                    socket->close();
                    return false;
                }
                if (line.command == "RECONNECT")
                    throw ConnectionLost{};
                if (line.command == "PING") {
                    socket->send("PONG :" + line.trailing + "\r\n");
                    continue;
                }
                const ChatProviderStatus status = consume(line, epoch);
                const auto tag = line.tags.find("id");
                if (line.command == "PRIVMSG" && !line.parameters.empty()
                    && StreamPresetEdit::asciiLower(line.parameters[0]) == "#" + channel && tag != line.tags.end()
                    && !tag->second.empty())
                    attempt = 0;
                if (status.kind == ChatProviderStatus::Kind::reading && !readingStart)
                    readingStart = now();
                if (status.kind == ChatProviderStatus::Kind::failed) {
                    // The channel is suspended or gone: retrying would give the same answer.
                    socket->close();
                    return false;
                }
            }
            buffer.erase(0, start);
        }
    } catch (const WebSocketTransportError& error) {
        // Every network failure is handled alike; the statuses show it, the log says what it was.
        // A connection the studio closed itself fails its read as well: nothing was lost then.
        if (!ended())
            Log::write("Live chat: the Twitch connection for #" + channel + (connected ? " was lost: " : " was refused: ")
                + error.what());
    } catch (const ConnectionLost&) {
        // The server asked for a new connection: the caller connects again, as after a failure.
        Log::write("Live chat: the Twitch connection for #" + channel + " was lost; connecting again.");
    }
    socket->close();
    return true;
}

ChatProviderStatus TwitchChatProvider::Reader::consume(const TwitchIRCLine& line, std::int64_t epoch) const
{
    std::vector<ChatEvent> produced;
    ChatProviderStatus status;
    {
        const std::lock_guard lock(shared->mutex);
        if (shared->epoch != epoch)
            return shared->events.status;
        ChatEventCallback collect;
        if (shared->onEvent)
            collect = [&produced](const ChatEvent& event) { produced.push_back(event); };
        shared->events.consume(line, collect);
        status = shared->events.status;
        if (status.kind == ChatProviderStatus::Kind::failed) {
            // The read task ends with this status, so a start seeing it may begin a new one.
            shared->running = false;
            shared->socket = nullptr;
        }
    }
    for (auto& event : produced) {
        main.post([weak = std::weak_ptr<Shared>(shared), epoch, event = std::move(event)] {
            const auto shared = weak.lock();
            if (!shared)
                return;
            ChatEventCallback deliver;
            {
                const std::lock_guard lock(shared->mutex);
                if (shared->epoch != epoch)
                    return;
                deliver = shared->onEvent;
            }
            if (deliver)
                deliver(event);
        });
    }
    return status;
}

std::string TwitchChatProvider::moderationReason() const
{
    return TwitchHelix::moderationReason(credentials());
}

ModerationResult TwitchChatProvider::moderate(const ModerationAction& action)
{
    auto outcome = TwitchHelix::moderate(*m_http, credentials(), m_channel, m_redactor, action);
    if (outcome.learned) {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->events.credentials = std::move(outcome.learned);
    }
    return outcome.result;
}

ModerationResult TwitchChatProvider::send(const std::string& text)
{
    auto outcome = TwitchHelix::send(*m_http, credentials(), m_channel, m_redactor, text);
    if (outcome.learned) {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->events.credentials = std::move(outcome.learned);
    }
    return outcome.result;
}

} // namespace ostrel
