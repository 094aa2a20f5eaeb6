/*
 * Builds both lists anew on each call from the saved choices, split by kind into screens and
 * windows, and puts the chooser's entry last. Sizes the desktop did not tell come from
 * `defaultFrame`. The one thing remembered between calls is the portal's answer in `m_types`,
 * which `m_mutex` guards.
 */
#include "Platform/ShareableContent/PortalShareableContent.hpp"

#include "Platform/Portal/PortalProperties.hpp"
#include "Platform/ScreenCapture/ScreenCastChoices.hpp"

#include <unistd.h>

namespace ostrel {

namespace {

using Kind = ScreenContentFilter::Kind;

constexpr std::uint32_t windowSources = 2;

// Size and position are replaced separately, each only as a complete pair: a choice with a size
// but no `y` gets its own size at the fallback's corner. A size that is not positive is ignored.
ShareableRect frameOf(const ScreenCastChoice& choice, const ShareableRect& fallback)
{
    ShareableRect frame = fallback;
    if (choice.width && choice.height && *choice.width > 0 && *choice.height > 0) {
        frame.width = *choice.width;
        frame.height = *choice.height;
    }
    if (choice.x && choice.y) {
        frame.x = *choice.x;
        frame.y = *choice.y;
    }
    return frame;
}

} // namespace

PortalShareableContent::PortalShareableContent(UserDefaults& settings,
    std::function<std::optional<ShareableRect>()> outputFrame, std::function<std::optional<std::uint32_t>()> sourceTypes)
    : m_settings(settings), m_outputFrame(std::move(outputFrame)), m_sourceTypes(std::move(sourceTypes))
{
}

ShareableRect PortalShareableContent::defaultFrame() const
{
    if (m_outputFrame) {
        if (const std::optional<ShareableRect> frame = m_outputFrame(); frame && frame->width > 0 && frame->height > 0)
            return *frame;
    }
    return {0, 0, 1920, 1080};
}

bool PortalShareableContent::offersWindows()
{
    const std::lock_guard lock(m_mutex);
    // The outer optional tells whether the portal was asked, the inner one whether it answered, so
    // a missing answer is remembered too. The lock is held during the question, which makes a
    // second thread wait for the answer instead of asking again.
    if (!m_types)
        m_types = m_sourceTypes ? m_sourceTypes() : std::nullopt;
    // No answer counts as yes. Otherwise the bit decides: 3 & 2 is 2 and offers windows, 1 & 2 is
    // 0 and does not.
    return !*m_types || (**m_types & windowSources) != 0;
}

std::vector<ShareableScreen> PortalShareableContent::screens()
{
    const ShareableRect fallback = defaultFrame();
    std::vector<ShareableScreen> screens;
    for (const ScreenCastChoice& choice : ScreenCastChoices::load(m_settings)) {
        if (choice.kind == Kind::display)
            screens.push_back({choice.id, frameOf(choice, fallback), choice.name, "desktop:" + choice.name});
    }
    screens.push_back({ScreenCastChoices::chooserDisplayID, {0, 0, fallback.width, fallback.height},
        ScreenCastChoices::chooserDisplayName, "desktop-chooser"});
    return screens;
}

ShareableSnapshot PortalShareableContent::snapshot()
{
    const ShareableRect fallback = defaultFrame();
    ShareableSnapshot snapshot;
    // Enters the id in both lists, so that a window listed here also counts as existing.
    const auto add = [&](std::uint32_t id, const std::string& name, ShareableRect frame) {
        ShareableWindow window;
        window.windowID = id;
        window.title = name;
        window.frame = frame;
        snapshot.windows.push_back(std::move(window));
        snapshot.existingWindowIDs.push_back(id);
    };
    for (const ScreenCastChoice& choice : ScreenCastChoices::load(m_settings)) {
        if (choice.kind == Kind::window)
            add(choice.id, choice.name, frameOf(choice, {0, 0, fallback.width, fallback.height}));
    }
    if (offersWindows())
        add(ScreenCastChoices::chooserWindowID, ScreenCastChoices::chooserWindowName,
            {0, 0, fallback.width, fallback.height});
    return snapshot;
}

std::int32_t PortalShareableContent::selfProcessID()
{
    return static_cast<std::int32_t>(::getpid());
}

std::optional<std::uint32_t> PortalShareableContent::portalSourceTypes()
{
    // Asked as the window's sources are first listed, on its thread: a desktop that does not
    // answer within a moment (a running one answers within milliseconds) counts as one that does
    // not say.
    static const PortalProperties asked(std::nullopt, {{"org.freedesktop.portal.ScreenCast", "AvailableSourceTypes"}});
    const PortalProperties::Answer answer = asked.get(std::chrono::milliseconds(250));
    // One property was asked for, so its value is the first; it may itself be none.
    return answer.answered ? answer.values[0] : std::nullopt;
}

} // namespace ostrel
