/*
 * Hands out one ProgramClipboard for the whole process, built on first use.
 */
#include "Platform/Clipboard/Clipboard.hpp"

#include "Platform/Clipboard/ProgramClipboard.hpp"

namespace ostrel {

Clipboard::~Clipboard() = default;

Clipboard& Clipboard::standard()
{
    static ProgramClipboard clipboard;
    return clipboard;
}

} // namespace ostrel
