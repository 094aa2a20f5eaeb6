/*
 * Reads a YouTube live chat by polling on a detached thread, while moderation and replies go out
 * from the calling thread. start() launches a ReadRun, whose read() loops over next() and a pause.
 * next() calls poll() and turns what it throws into either a wait or the end of the run. Client
 * and runs share one YouTubeChatState, where the mutex guards status, chat ID and callback. The
 * epoch in it decides whose writes count: start(), stop() and the destructor advance it, so a run
 * stuck in a request finds itself superseded when it returns.
 */
#include "Live/Chat/YouTubeChatProvider.hpp"

#include "Support/Log.hpp"

#include "Live/Chat/YouTubeChatItem.hpp"
#include "Live/Chat/YouTubeChatTarget.hpp"
#include "Live/Publisher.hpp"
#include "Support/MainExecutor.hpp"
#include "Support/Text.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <thread>

namespace ostrel {

using nlohmann::json;
using ReadError = YouTubeChatProvider::ReadError;

namespace detail {

// Everything a client and its read loop share. The first block never changes after construction;
// the second is guarded by `mutex`. A loop holds the state alive until it ends, so a client that
// is gone never leaves a loop writing into freed memory.
struct YouTubeChatState {
    YouTubeChatState(std::string destinationID, std::string target, std::string oauth, std::string apiKey,
        std::shared_ptr<HTTPTransport> http, ChatSleep sleep, std::function<ChatTime()> now,
        std::set<std::string> replyScopes, MainExecutor& mainExecutor, std::string origin)
        : destinationID(std::move(destinationID))
        , target(std::move(target))
        , oauth(std::move(oauth))
        , replyScopes(std::move(replyScopes))
        , apiKey(std::move(apiKey))
        , http(std::move(http))
        , sleep(std::move(sleep))
        , now(std::move(now))
        , redactor({this->oauth, this->apiKey})
        , mainExecutor(mainExecutor)
        , origin(std::move(origin))
    {
    }

    const std::string destinationID;
    const std::string target;
    const std::string oauth;
    const std::set<std::string> replyScopes;
    const std::string apiKey;
    const std::shared_ptr<HTTPTransport> http;
    const ChatSleep sleep;
    const std::function<ChatTime()> now;
    // Must stay declared after oauth and apiKey: members are initialized in declaration order, and
    // this one is built from both. The constructor reads them through this-> because the
    // parameters of the same names have been moved from by then.
    const ChatRedactor redactor;
    // Held by reference, so the executor must outlive this state, which a detached run can keep
    // alive after the client is gone.
    MainExecutor& mainExecutor;
    const std::string origin;

    mutable std::mutex mutex;
    ChatProviderStatus status = ChatProviderStatus::idle();
    // Empty until a run has resolved the target. stop() clears it, but a run that ends by itself
    // leaves it, so a later start() polls the same chat without resolving again.
    std::string liveChatID;
    // Advanced by a start() that launches a run, by stop() and by the destructor, and never reset.
    // A run or queued event that carries an older number has lost its right to write or call back.
    std::int64_t epoch = 0;
    // True from start() until the run finishes or stop() is called, including the pauses between
    // retries. While it is set, another start() does nothing.
    bool taskPresent = false;
    std::stop_source stop; // of the current run
    ChatEventCallback onEvent;
};

} // namespace detail

using State = detail::YouTubeChatState;

static constexpr std::string_view refusedAccess = "YouTube refused access to this live chat. Check the API key or sign in again.";
static constexpr std::string_view notAVideo = "Enter a YouTube live video link or ID.";
static constexpr std::string_view chatEnded = "YouTube live chat ended.";
static constexpr std::string_view interrupted = "YouTube chat connection interrupted. Retrying.";
static constexpr std::string_view gaveUp = "YouTube chat could not connect after five retries.";
static constexpr std::string_view signInToModerate = "Sign in with YouTube to moderate";
static constexpr std::string_view waitForChat = "Wait for YouTube chat to connect";
static constexpr std::string_view moderationUnfinished = "YouTube moderation could not finish. Try again.";
static constexpr std::string_view replyUnfinished = "YouTube reply could not finish. Check chat before trying again.";
static constexpr std::string_view replyScope = "youtube.force-ssl";
static constexpr std::string_view replyScopeURL = "https://www.googleapis.com/auth/youtube.force-ssl";
// Looked for only in a 403 answer; they separate a used-up quota, which is waited out, from a
// refusal, which ends the run.
static constexpr std::array<std::string_view, 4> quotaReasons = {
    "quotaExceeded", "dailyLimitExceeded", "rateLimitExceeded", "userRateLimitExceeded"};

YouTubeChatProvider::ReadError::ReadError(Kind kind, const std::string& text)
    : std::runtime_error(text)
    , m_kind(kind)
{
}

static ReadError readError(ReadError::Kind kind)
{
    switch (kind) {
    case ReadError::Kind::rejected: return {kind, "YouTube refused the request."};
    case ReadError::Kind::ended: return {kind, "There is no live chat."};
    case ReadError::Kind::quota: return {kind, "The YouTube quota is exceeded."};
    case ReadError::Kind::badServerResponse: return {kind, "YouTube answered with a server error."};
    case ReadError::Kind::cannotParseResponse: return {kind, "YouTube's answer could not be read."};
    }
    // Reached only by a value outside the enumerators.
    return {kind, {}};
}

static bool isSuccess(int statusCode)
{
    return statusCode >= 200 && statusCode <= 299;
}

// The map sorts the parameters by name, so the URL does not depend on how the caller listed them:
// id=abc and part=snippet with API key K give "?id=abc&key=K&part=snippet". An empty query adds no
// '?'.
static HTTPRequest apiRequest(const State& state, std::string_view path, std::map<std::string, std::string> query,
    std::string_view method)
{
    if (state.oauth.empty())
        query["key"] = state.apiKey;
    HTTPRequest request;
    request.method = std::string(method);
    request.url = state.origin + "/youtube/v3/" + std::string(path);
    char separator = '?';
    for (const auto& [name, value] : query) {
        request.url += separator + Publisher::encodeQuery(name) + "=" + Publisher::encodeQuery(value);
        separator = '&';
    }
    if (!state.oauth.empty())
        request.headers.emplace_back("Authorization", "Bearer " + state.oauth);
    return request;
}

// Collects the reason strings of an error body: {"error":{"errors":[{"reason":"quotaExceeded"}]}}
// gives one, "quotaExceeded". A level that is missing or of another type yields an empty list
// instead of an exception, so apiGet can call this on successful answers too.
static std::vector<std::string> errorReasons(const json& body)
{
    std::vector<std::string> reasons;
    const auto error = body.find("error");
    if (error == body.end() || !error->is_object())
        return reasons;
    const auto errors = error->find("errors");
    if (errors == error->end() || !errors->is_array())
        return reasons;
    for (const auto& entry : *errors) {
        if (!entry.is_object())
            continue;
        const auto reason = entry.find("reason");
        if (reason != entry.end() && reason->is_string())
            reasons.push_back(reason->get<std::string>());
    }
    return reasons;
}

static json apiGet(const State& state, std::string_view path, std::map<std::string, std::string> query)
{
    const HTTPExchange exchange = state.http->send(apiRequest(state, path, std::move(query), "GET"));
    // Parsing must not throw here: an error answer may carry HTML or nothing at all, and its
    // status code still has to be classified below. Whatever is not an object becomes an empty
    // one.
    json body = json::parse(exchange.body, nullptr, /*allow_exceptions=*/false);
    if (!body.is_object())
        body = json::object();
    const auto reasons = errorReasons(body);
    const auto hasReason = [&](std::string_view wanted) { return std::find(reasons.begin(), reasons.end(), wanted) != reasons.end(); };
    const int statusCode = exchange.response.statusCode;

    // The order of these checks matters. An ended chat comes first, whatever the status code,
    // because a 403 with the reason liveChatEnded would otherwise count as a refusal and ask the
    // user for credentials.
    if (statusCode == 404 || hasReason("liveChatEnded"))
        throw readError(ReadError::Kind::ended);
    if (statusCode == 403 && std::any_of(quotaReasons.begin(), quotaReasons.end(), hasReason))
        throw readError(ReadError::Kind::quota);
    // A 429 lands here even when its body names a quota reason, so it gets the short, limited
    // retries of retryWait() and not the long pauses of quotaWait().
    if (statusCode == 429 || statusCode >= 500)
        throw readError(ReadError::Kind::badServerResponse);
    // What is left, such as a 400, a 401 or a 403 without a quota reason, would fail again in the
    // same way, so it is not retried.
    if (!isSuccess(statusCode))
        throw ReadError(ReadError::Kind::rejected, state.redactor.platformReason(exchange.body, std::string(refusedAccess)));
    if (body.empty())
        throw readError(ReadError::Kind::cannotParseResponse);
    return body;
}

// The first element of the answer's "items" when it is an object.
static const json* firstItem(const json& answer)
{
    // The result points into `answer`, which must stay alive while it is used. Callers here pass
    // it straight to textAt, which copies the string out.
    const auto items = answer.find("items");
    if (items == answer.end() || !items->is_array() || items->empty() || !items->front().is_object())
        return nullptr;
    return &items->front();
}

// The text at the end of a chain of object members; none when a link is missing or of another type.
static std::optional<std::string> textAt(const json* value, std::initializer_list<std::string_view> names)
{
    // Accepts a null start, so the result of firstItem can be passed unchecked. With the names
    // "id" and "videoId", {"id":{"videoId":"abc"}} gives "abc", while {"id":"abc"} gives none
    // because the second step needs an object.
    for (const auto name : names) {
        if (!value || !value->is_object())
            return std::nullopt;
        const auto found = value->find(name);
        value = found == value->end() ? nullptr : &*found;
    }
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

// Asks for one current live broadcast of the channel. A channel that is not live gives an empty
// list, which is reported as ended and so is not retried.
static std::string liveVideo(const State& state, const std::string& channelID)
{
    const json answer = apiGet(state, "search",
        {{"part", "id"}, {"channelId", channelID}, {"eventType", "live"}, {"type", "video"}, {"maxResults", "1"}});
    auto videoID = textAt(firstItem(answer), {"id", "videoId"});
    if (!videoID)
        throw readError(ReadError::Kind::ended);
    return std::move(*videoID);
}

// Reduces the target to a video ID and then asks for that video's active chat. A video costs one
// request, a channel two and a handle three. It blocks on the network, so it must not be called
// with the state's mutex held.
static std::string resolveChatOf(const State& state)
{
    const YouTubeChatTarget target = YouTubeChatTarget::parse(state.target);
    std::string candidate;
    switch (target.kind) {
    case YouTubeChatTarget::Kind::refused: throw ReadError(ReadError::Kind::rejected, target.value);
    case YouTubeChatTarget::Kind::video: candidate = target.value; break;
    case YouTubeChatTarget::Kind::channel: candidate = liveVideo(state, target.value); break;
    case YouTubeChatTarget::Kind::handle: {
        const json answer = apiGet(state, "channels", {{"part", "id"}, {"forHandle", target.value}});
        const auto channelID = textAt(firstItem(answer), {"id"});
        if (!channelID)
            throw readError(ReadError::Kind::ended);
        candidate = liveVideo(state, *channelID);
        break;
    }
    }
    // YouTubeChatTarget::parse passes text without a host on as a video candidate unchecked, so
    // this is where mistyped text is refused before a request is spent on it.
    if (!YouTubeChatTarget::isValidVideoID(candidate))
        throw ReadError(ReadError::Kind::rejected, std::string(notAVideo));
    const json answer = apiGet(state, "videos", {{"part", "liveStreamingDetails"}, {"id", candidate}});
    auto chatID = textAt(firstItem(answer), {"liveStreamingDetails", "activeLiveChatId"});
    // An empty ID has to count as no chat, since an empty liveChatID in the state means "not
    // resolved yet".
    if (!chatID || chatID->empty())
        throw readError(ReadError::Kind::ended);
    return std::move(*chatID);
}

// One run of the read loop: its epoch and stop token decide whether it may still write.
class ReadRun {
public:
    ReadRun(std::shared_ptr<State> state, std::int64_t epoch, std::stop_token stop)
        : m_state(std::move(state))
        , m_epoch(epoch)
        , m_stop(std::move(stop))
    {
    }

    void read();

private:
    // Each gives the seconds to wait before the next pass, or none when the run ends.
    std::optional<double> next();
    std::optional<double> poll();
    std::optional<double> quotaWait();
    std::optional<double> retryWait();
    void deliver(ChatEvent event) const;
    // The caller must hold the state's mutex, because the epoch is guarded by it.
    [[nodiscard]] bool isCurrent() const { return m_state->epoch == m_epoch && !m_stop.stop_requested(); }
    // Takes the mutex itself, which is not recursive, so code that already holds it must call
    // isCurrent() instead.
    [[nodiscard]] bool stillCurrent() const
    {
        std::lock_guard lock(m_state->mutex);
        return isCurrent();
    }
    // Writes the status of a run that continues; false when the run was superseded.
    bool show(ChatProviderStatus status);
    // Ends the run with this status unless a newer start or a stop has taken over.
    void finish(ChatProviderStatus status);

    std::shared_ptr<State> m_state;
    std::int64_t m_epoch;
    std::stop_token m_stop;
    // Failures other than quota since the last complete poll. A quota failure in between does not
    // reset it.
    int m_retries = 0;
    int m_quotaRetries = 0;
    // Belongs to the run and not to the state, so a new start() begins without a page token. Empty
    // means none is sent.
    std::string m_pageToken;
};

// Check and write happen under one lock. Otherwise a stop() in between could set idle and have it
// overwritten by a run that is already over.
bool ReadRun::show(ChatProviderStatus status)
{
    std::lock_guard lock(m_state->mutex);
    if (!isCurrent())
        return false;
    m_state->status = std::move(status);
    return true;
}

// The epoch check alone is enough, because stop() and the destructor advance it as well. Without
// it, an old run returning late would clear taskPresent for its successor, and a further start()
// would launch a second loop beside it.
void ReadRun::finish(ChatProviderStatus status)
{
    std::lock_guard lock(m_state->mutex);
    if (m_state->epoch != m_epoch)
        return;
    m_state->status = std::move(status);
    m_state->taskPresent = false;
}

// The epoch is compared again on the executor, as a stop() may come between posting and running.
// The callback is copied under the lock but called after its release, so that it can call stop()
// or status() without deadlock. A run that finishes by itself keeps its epoch, so events it has
// already queued still arrive.
void ReadRun::deliver(ChatEvent event) const
{
    m_state->mainExecutor.post([state = m_state, epoch = m_epoch, event = std::move(event)] {
        ChatEventCallback onEvent;
        {
            std::lock_guard lock(state->mutex);
            if (state->epoch != epoch)
                return;
            onEvent = state->onEvent;
        }
        if (onEvent)
            onEvent(event);
    });
}

// Does one full pass: resolve the chat if needed, fetch a page, queue its events, keep the next
// token and work out the pause. The mutex is never held across a request, so the run checks that
// it is still current after each blocking step.
std::optional<double> ReadRun::poll()
{
    std::string chatID;
    {
        std::lock_guard lock(m_state->mutex);
        chatID = m_state->liveChatID;
    }
    if (chatID.empty()) {
        chatID = resolveChatOf(*m_state);
        std::lock_guard lock(m_state->mutex);
        // Checked under the same lock as the write, so that a chat ID cleared by stop() is not put
        // back.
        if (!isCurrent())
            return std::nullopt;
        m_state->liveChatID = chatID;
    }

    std::map<std::string, std::string> query = {{"part", "snippet,authorDetails"}, {"liveChatId", chatID}, {"maxResults", "200"}};
    if (!m_pageToken.empty())
        query["pageToken"] = m_pageToken;
    const json answer = apiGet(*m_state, "liveChat/messages", std::move(query));
    if (!stillCurrent())
        return std::nullopt;
    // An answer with a non-empty offlineAt ends the run before its items are looked at.
    if (const auto offline = answer.find("offlineAt"); offline != answer.end() && offline->is_string() && !offline->get<std::string>().empty())
        throw readError(ReadError::Kind::ended);

    if (const auto items = answer.find("items"); items != answer.end() && items->is_array()) {
        // Taken once, so all messages of one answer carry the same receive time.
        const ChatTime receivedAt = m_state->now();
        for (const auto& item : *items)
            if (auto event = YouTubeChatItem::event(item, m_state->destinationID, m_state->redactor, receivedAt))
                deliver(std::move(*event));
    }
    // Replaced only after the items are queued: a request that failed above leaves the old token
    // in place, and the retry asks for the same page. An answer without a token clears it.
    const auto next = answer.find("nextPageToken");
    m_pageToken = next != answer.end() && next->is_string() ? next->get<std::string>() : std::string();

    // The status turns to reading only after a complete pass, so an earlier connecting or failed
    // status stays visible until then.
    if (!show(ChatProviderStatus::reading()))
        return std::nullopt;
    m_retries = 0;
    m_quotaRetries = 0;

    const auto interval = answer.find("pollingIntervalMillis");
    // A missing or non-numeric interval counts as 5000. The floor of two seconds keeps a tiny or
    // zero value from turning the loop into a flood of requests: 3500 gives 3.5 seconds, 500 gives
    // 2.
    const double millis = interval != answer.end() && interval->is_number() ? interval->get<double>() : 5000.0;
    const double seconds = std::isfinite(millis / 1000.0) ? millis / 1000.0 : 5.0;
    return std::max(seconds, 2.0);
}

std::optional<double> ReadRun::quotaWait()
{
    // Gives 30, 60, 120 and 240 seconds, then 300 from the fifth time on, where 30 << 4 = 480 is
    // cut down. Capping the shift keeps it from overflowing, since quota retries have no limit.
    const int seconds = std::min(30 << std::min(m_quotaRetries, 4), 300);
    if (!show(ChatProviderStatus::failed("YouTube chat quota exceeded. Retrying in " + std::to_string(seconds) + " seconds.")))
        return std::nullopt;
    ++m_quotaRetries;
    return seconds;
}

std::optional<double> ReadRun::retryWait()
{
    // Waits 1, 2, 4, 8 and 16 seconds after the first five failures; the sixth finds m_retries at
    // 5 and ends the run. A complete poll sets the count back to 0.
    if (m_retries > 4) {
        Log::write("Live chat: " + std::string(gaveUp));
        finish(ChatProviderStatus::failed(std::string(gaveUp)));
        return std::nullopt;
    }
    if (!show(ChatProviderStatus::failed(std::string(interrupted))))
        return std::nullopt;
    return static_cast<double>(1 << m_retries++);
}

// No exception derived from std::exception leaves poll() through here. ReadError is itself one, so
// its handler must stand before the general one, or every failure would be retried.
std::optional<double> ReadRun::next()
{
    try {
        return poll();
    } catch (const ReadError& error) {
        Log::write(std::string("Live chat: YouTube chat refused a read: ") + error.what());
        switch (error.kind()) {
        case ReadError::Kind::ended: finish(ChatProviderStatus::unavailable(std::string(chatEnded))); return std::nullopt;
        // Also the end for a target that cannot be used; the sentence explaining it travels in
        // what().
        case ReadError::Kind::rejected: finish(ChatProviderStatus::needsCredentials(error.what())); return std::nullopt;
        case ReadError::Kind::quota: return quotaWait();
        case ReadError::Kind::badServerResponse:
        case ReadError::Kind::cannotParseResponse: return retryWait();
        }
        return std::nullopt;
    } catch (const std::exception& error) {
        // Transport failures and anything else a poll may throw are worth another try.
        Log::write(std::string("Live chat: the YouTube chat connection failed: ") + error.what());
        return retryWait();
    }
}

// The stop token goes to the sleep function so that it can cut a pause short. A false answer from
// it ends the loop without another poll.
void ReadRun::read()
{
    while (stillCurrent()) {
        const auto wait = next();
        if (!wait || !m_state->sleep(*wait, m_stop))
            return;
    }
}

YouTubeChatProvider::YouTubeChatProvider(std::string destinationID, std::string_view target, std::string oauth,
    std::string apiKey, std::shared_ptr<HTTPTransport> http, ChatSleep sleep, std::function<ChatTime()> now,
    std::set<std::string> replyScopes, MainExecutor& mainExecutor, std::string origin)
    : m_state(std::make_shared<State>(std::move(destinationID), trimmed(target), std::move(oauth), std::move(apiKey),
          std::move(http), std::move(sleep),
          now ? std::move(now) : std::function<ChatTime()>([] { return std::chrono::system_clock::now(); }),
          std::move(replyScopes), mainExecutor, std::move(origin)))
{
}

// Does not wait for the thread. A run caught in a request keeps the state alive, sees the new
// epoch when it returns and leaves without writing; events still queued are dropped for the same
// reason.
YouTubeChatProvider::~YouTubeChatProvider()
{
    std::lock_guard lock(m_state->mutex);
    ++m_state->epoch;
    m_state->stop.request_stop();
    m_state->onEvent = nullptr;
}

void YouTubeChatProvider::start(ChatEventCallback onEvent)
{
    std::lock_guard lock(m_state->mutex);
    if (m_state->taskPresent)
        return;
    // Leaves taskPresent and the epoch untouched: no run exists, and start() can be called again.
    if (m_state->oauth.empty() && m_state->apiKey.empty()) {
        m_state->status = ChatProviderStatus::needsCredentials("Add a YouTube API key or sign in to read chat");
        return;
    }
    m_state->onEvent = std::move(onEvent);
    const std::int64_t epoch = ++m_state->epoch;
    m_state->status = ChatProviderStatus::connecting();
    // A stop request cannot be withdrawn, so each run needs a source of its own; with the old one
    // it would end at once.
    m_state->stop = std::stop_source();
    m_state->taskPresent = true;
    // Detached: a request in flight cannot be interrupted, and the main thread must not wait for
    // it. The run holds the state only once it begins, and stops writing once superseded.
    std::thread([weak = std::weak_ptr<State>(m_state), epoch, stop = m_state->stop.get_token()] {
        const auto state = weak.lock();
        if (!state)
            return;
        ReadRun run(state, epoch, stop);
        try {
            run.read();
        } catch (const std::exception&) {
            // Only the pause itself can throw here; give the run up so the session may restart it.
            std::lock_guard lock(state->mutex);
            if (state->epoch == epoch) {
                state->status = ChatProviderStatus::failed(std::string(gaveUp));
                state->taskPresent = false;
            }
        }
    }).detach();
}

// Returns at once, even if the thread is still in a request. A start() may follow immediately,
// because the old run no longer matches the epoch. Clearing the chat ID makes moderate() and
// send() refuse until a new run has connected.
void YouTubeChatProvider::stop()
{
    std::lock_guard lock(m_state->mutex);
    ++m_state->epoch;
    if (m_state->taskPresent)
        m_state->stop.request_stop();
    m_state->taskPresent = false;
    m_state->onEvent = nullptr;
    m_state->liveChatID.clear();
    m_state->status = ChatProviderStatus::idle();
}

ChatProviderStatus YouTubeChatProvider::status() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->status;
}

std::string YouTubeChatProvider::liveChatID() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->liveChatID;
}

// No lock is needed, as the field never changes. The reference is good only while the client
// lives.
const std::string& YouTubeChatProvider::destinationID() const
{
    return m_state->destinationID;
}

const std::string& YouTubeChatProvider::target() const
{
    return m_state->target;
}

// An empty result means moderation is possible. It takes the mutex through liveChatID(), so it
// must not be called with the mutex held.
std::string YouTubeChatProvider::moderationReason() const
{
    if (m_state->oauth.empty())
        return std::string(signInToModerate);
    if (liveChatID().empty())
        return std::string(waitForChat);
    return {};
}

// The failed status is also shown during quota and retry pauses; taskPresent tells those apart
// from a run that has given up.
bool YouTubeChatProvider::canRestartAfterFailure() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->status.kind == ChatProviderStatus::Kind::failed && !m_state->taskPresent;
}

HTTPRequest YouTubeChatProvider::request(std::string_view path, std::map<std::string, std::string> query,
    std::string_view method) const
{
    return apiRequest(*m_state, path, std::move(query), method);
}

json YouTubeChatProvider::get(std::string_view path, std::map<std::string, std::string> query) const
{
    return apiGet(*m_state, path, std::move(query));
}

std::string YouTubeChatProvider::resolveChat() const
{
    return resolveChatOf(*m_state);
}

// A POST of a JSON body; throws json::type_error when the body holds text that is not UTF-8.
static HTTPRequest postRequest(const State& state, std::string_view path, const json& body)
{
    HTTPRequest request = apiRequest(state, path, {{"part", "snippet"}}, "POST");
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = body.dump();
    return request;
}

static HTTPRequest banRequest(const State& state, const std::string& chatID, const std::string& authorID,
    std::optional<int> seconds)
{
    // The doubled braces make bannedUserDetails an object with one member; {"channelId", authorID}
    // alone would become an array of two strings. A duration of 300 gives type "temporary" with
    // banDurationSeconds 300, and no duration gives "permanent".
    json snippet = {{"liveChatId", chatID}, {"type", seconds ? "temporary" : "permanent"},
        {"bannedUserDetails", {{"channelId", authorID}}}};
    if (seconds)
        snippet["banDurationSeconds"] = *seconds;
    return postRequest(state, "liveChat/bans", {{"snippet", snippet}});
}

// Building and sending have separate try blocks, and both turn an exception into a refusal, such
// as the one the JSON library throws for an author ID that is not UTF-8. Nothing is retried.
ModerationResult YouTubeChatProvider::moderate(const ModerationAction& action)
{
    if (const std::string reason = moderationReason(); !reason.empty())
        return ModerationResult::refused(reason);
    const std::string chatID = liveChatID();
    const State& state = *m_state;
    HTTPRequest request;
    try {
        switch (action.kind) {
        case ModerationAction::Kind::remove: {
            // "youtube:" alone names no message (its native id would be the prefix itself).
            constexpr std::string_view prefix = "youtube:";
            if (!action.messageID.starts_with(prefix) || action.messageID.size() == prefix.size())
                return ModerationResult::refused("Choose a YouTube message.");
            // A deletion names the message alone; chatID is used for bans only, although
            // moderationReason() demands a connected chat for all of them.
            request = apiRequest(state, "liveChat/messages", {{"id", action.nativeMessageID().value_or(std::string())}},
                "DELETE");
            break;
        }
        case ModerationAction::Kind::timeout:
            if (action.authorID.empty() || action.seconds <= 0)
                return ModerationResult::refused("Choose a user and a positive timeout.");
            request = banRequest(state, chatID, action.authorID, action.seconds);
            break;
        case ModerationAction::Kind::ban:
            if (action.authorID.empty())
                return ModerationResult::refused("Choose a user to ban.");
            request = banRequest(state, chatID, action.authorID, std::nullopt);
            break;
        }
    } catch (const json::exception&) {
        return ModerationResult::refused(std::string(moderationUnfinished));
    }

    HTTPExchange exchange;
    try {
        exchange = state.http->send(request);
    } catch (const std::exception&) {
        return ModerationResult::refused(std::string(moderationUnfinished));
    }
    // Only the status code counts on success, so an answer with an empty body is fine, unlike in
    // apiGet.
    if (!isSuccess(exchange.response.statusCode))
        return ModerationResult::refused(state.redactor.platformReason(exchange.body, "YouTube refused this moderation action."));
    return ModerationResult::ok();
}

ModerationResult YouTubeChatProvider::send(const std::string& text)
{
    const State& state = *m_state;
    if (state.oauth.empty())
        return ModerationResult::refused("Sign in with YouTube to reply");
    // The granted scope may be listed by its short name or its full URL; either is enough.
    if (!state.replyScopes.contains(std::string(replyScope)) && !state.replyScopes.contains(std::string(replyScopeURL)))
        return ModerationResult::refused("Sign in with YouTube and allow youtube.force-ssl to reply");
    const std::string chatID = liveChatID();
    if (chatID.empty())
        return ModerationResult::refused(std::string(waitForChat));
    // The limit counts graphemes and not bytes, so an emoji made of several code points uses up
    // one of the 200.
    if (isBlank(text) || graphemeCount(text) > 200)
        return ModerationResult::refused("Write a YouTube reply between 1 and 200 characters.");

    HTTPExchange exchange;
    try {
        const json body = {{"snippet", {{"liveChatId", chatID}, {"type", "textMessageEvent"},
                                           {"textMessageDetails", {{"messageText", text}}}}}};
        // Building the request belongs inside the try as well, because dumping text that is not
        // UTF-8 throws.
        exchange = state.http->send(postRequest(state, "liveChat/messages", body));
    } catch (const std::exception&) {
        return ModerationResult::refused(std::string(replyUnfinished));
    }
    if (!isSuccess(exchange.response.statusCode)) {
        const std::string reason = state.redactor.platformReason(exchange.body, "YouTube refused this reply.");
        // YouTube's reason may quote the reply, so it passes through a second redactor built over
        // the reply text.
        return ModerationResult::refused(ChatRedactor({text}).text(reason));
    }
    return ModerationResult::ok();
}

} // namespace ostrel
