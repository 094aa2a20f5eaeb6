#include "Share/SignInLink.hpp"

#include "Share/ShareDeskSession.hpp"
#include "Share/ShareDeskSignIn.hpp"
#include "Share/ShareError.hpp"
#include "Share/UploadService.hpp"
#include "Support/Clock.hpp"

#include <system_error>

namespace ostrel {

SignInLink::SignInLink(Clock* clock, StateMaker makeState)
    : m_clock(clock ? *clock : Clock::system()), m_makeState(makeState ? std::move(makeState) : StateMaker(ShareDesk::authState))
{
}

SignInLink& SignInLink::shared()
{
    static SignInLink link;
    return link;
}

std::optional<std::string> SignInLink::begin(std::string_view base)
{
    const auto state = m_makeState();
    if (!state)
        return std::nullopt;
    auto address = ShareDesk::loginURL(base, *state);
    if (!address)
        return std::nullopt;
    const std::scoped_lock lock(m_mutex);
    m_pending = Pending {*state, std::string(base), m_clock.steadyNow()};
    return address;
}

std::optional<SignInLink::Accepted> SignInLink::accept(std::string_view url)
{
    const std::scoped_lock lock(m_mutex);
    if (!m_pending)
        return std::nullopt;
    if (m_clock.steadyNow() - m_pending->started > lifetime) {
        m_pending.reset();
        return std::nullopt;
    }
    auto token = ShareDesk::authToken(url, m_pending->state);
    if (!token)
        return std::nullopt;
    Accepted accepted {std::move(m_pending->base), std::move(*token)};
    m_pending.reset();
    return accepted;
}

std::string SignInLink::remember(const Accepted& accepted, const LegacyPaths& paths, ShareTransport& transport,
    FileManager& fileManager, std::function<void(const LegacyPaths&)> resume)
{
    try {
        ShareDesk::rememberLogin(accepted.base, accepted.desktopToken, paths, transport, fileManager, /*confirm=*/true);
    } catch (const ShareError& error) {
        return error.message();
    } catch (const std::system_error& error) {
        return error.code().message();
    } catch (const std::exception& error) {
        return error.what();
    }
    if (resume)
        resume(paths);
    else
        UploadService::shared().resume(paths);
    const auto label = ShareDesk::accountLabel(paths, fileManager);
    if (!label.empty())
        return "Signed in as " + label + ".";
    return "Signed in to " + accepted.base + ".";
}

} // namespace ostrel
