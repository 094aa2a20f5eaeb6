#include "Platform/Media/MediaLog.hpp"

#include "Support/Log.hpp"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdarg>
#include <string>

namespace ostrel {

// A message may come in pieces; each thread gathers its own until the line ends.
static void toLog(void* context, int level, const char* format, va_list arguments)
{
    if (level > AV_LOG_ERROR)
        return;
    thread_local std::string pending;
    thread_local int prefix = 1;
    char line[1024];
    va_list copy;
    va_copy(copy, arguments);
    av_log_format_line2(context, level, format, copy, line, sizeof line, &prefix);
    va_end(copy);
    pending += line;
    if (pending.empty() || pending.back() != '\n')
        return;
    pending.pop_back();
    Log::write("media: " + pending);
    pending.clear();
}

void MediaLog::routeToLog()
{
    av_log_set_level(AV_LOG_ERROR);
    av_log_set_callback(toLog);
}

} // namespace ostrel
