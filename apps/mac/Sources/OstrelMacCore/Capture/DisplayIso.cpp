/*
 * Builds a picture's id and label from its kind and number; an automatic pick names no particular
 * source, so it leaves the switch and gets no id.
 */
#include "Capture/DisplayIso.hpp"

namespace ostrel {

DisplayIso::Source DisplayIso::source(const CaptureChoice::Picture& picture)
{
    const std::string number = std::to_string(picture.id);
    switch (picture.kind) {
    case CaptureChoice::Picture::Kind::display:
        return {"display-" + number, "Display " + number};
    case CaptureChoice::Picture::Kind::window:
        return {"window-" + number, "Window " + number};
    case CaptureChoice::Picture::Kind::automatic:
        break;
    }
    return {std::nullopt, ""};
}

} // namespace ostrel
