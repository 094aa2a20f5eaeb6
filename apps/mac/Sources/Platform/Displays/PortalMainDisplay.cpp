/*
 * Returns the id of the first stored choice that is a display, skipping other kinds, else the
 * chooser's id.
 */
#include "Platform/Displays/PortalMainDisplay.hpp"

#include "Platform/ScreenCapture/ScreenCastChoices.hpp"

namespace ostrel {

std::uint32_t PortalMainDisplay::id() const
{
    for (const ScreenCastChoice& choice : ScreenCastChoices::load(m_settings)) {
        if (choice.kind == ScreenContentFilter::Kind::display)
            return choice.id;
    }
    return ScreenCastChoices::chooserDisplayID;
}

} // namespace ostrel
